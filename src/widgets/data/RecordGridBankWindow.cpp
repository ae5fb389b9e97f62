/*
 * Gives the deposit and loan windows their shared grid behaviour. The constructor adds the banner
 * buttons. FillData runs the placeholder statement and fills the grid from the record source. It
 * then hides and merges the bank columns, applies the design's widths and calls afterFill for the
 * window's own settings. cmdAdd_Click adds an unsaved row for the active row's bank.
 */
#include "data/RecordGridBankWindow.h"

#include "base/OpenEngagement.h"
#include "data/Database.h"
#include "grid/GridView.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/Sheet.h"

#include <QPushButton>

// A starting design for subclasses: marks in the row header, hidden columns always saved from
// their cells, and typed values.
RecordGridWindow::Design RecordGridBankWindow::bankLinesDesign()
{
    Design d;
    d.marks = RecordMarkStore::RowHeader;
    d.hiddenColumns = RecordSaveRules::HiddenColumns::AlwaysFromCell;
    d.values = RecordSaveRules::Values::Typed;
    return d;
}

RecordGridBankWindow::RecordGridBankWindow(const BankDesign &design, QWidget *parent)
    : RecordGridWindow(design.base, parent), m_bank(design)
{
    // applyLayout places the buttons from the right in the order added: next, delete, insert,
    // import.
    addNextButton(design.nextButtonText, 2460, 405);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), 945, 405);
    cmdAdd = addButton(QStringLiteral("cmdAdd"), QStringLiteral("插入(&A)"), 945, 405);
    addImportButton([this] {
        // The kind is read at each click: "BankLoan" in any letter case gives "loans", and every
        // other table gives "deposits".
        return tableName().compare(QStringLiteral("BankLoan"), Qt::CaseInsensitive) == 0 ? QStringLiteral("loans")
                                                                                          : QStringLiteral("deposits");
    });
    connect(cmdDelete, &QPushButton::clicked, this, &RecordGridBankWindow::deleteActiveRow);
    connect(cmdAdd, &QPushButton::clicked, this, &RecordGridBankWindow::cmdAdd_Click);

    // The row headers would show the rows' "1"/"0" marks instead of numbers.
    Sheet &sheet = spdData->sheet();
    SheetDisplaySettings display = sheet.displaySettings();
    display.showRowHeaders = false;
    sheet.setDisplaySettings(display);
}

RecordGridBankWindow::~RecordGridBankWindow() = default;

void RecordGridBankWindow::FillData()
{
    if (gDatabase)
        gDatabase->execute(m_bank.placeholderStatement); // its failure is no reason not to show
    fillGrid(m_bank.recordSource);
    Sheet &sheet = spdData->sheet();
    // With fewer than four columns, for example after a failed query, the bank settings and
    // afterFill are skipped.
    if (sheet.columnCount() < ColFirstValue)
        return;
    sheet.setColumnHidden(ColBankID, true);
    mdlSpreadHelper::SetColumnMerge(*spdData, true, ColBankID, ColBankName);
    for (const auto &[col, twips] : std::as_const(m_bank.columnWidths))
        sheet.setColumnWidth(col, twips);
    sheet.setLocked({ColBankName, -1}, true);
    // Comes after the fixed widths, so numbers can only widen those widths, never narrow them.
    widenNumberColumnsToFit();
    afterFill();
}

void RecordGridBankWindow::cmdAdd_Click()
{
    Sheet &sheet = spdData->sheet();
    const int row = spdData->activeRow();
    // An active row outside 1..rowCount adds nothing.
    if (row < 1 || row > sheet.rowCount())
        return;
    const QString bankId = sheet.cellText(ColBankID, row);
    const QString bankName = sheet.cellText(ColBankName, row);
    sheet.setRowCount(sheet.rowCount() + 1);
    sheet.insertRows(row, 1);
    // Only the bank columns are filled; the key in column 1 stays empty, so the save treats the
    // row as new.
    sheet.setCellText(ColBankID, row, bankId);
    sheet.setCellText(ColBankName, row, bankName);
    // The mark and Modified together make the save write the row and the close question ask about
    // it.
    setRowModified(row);
    Modified = true;
}
