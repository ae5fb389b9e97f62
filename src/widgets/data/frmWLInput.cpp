#include "data/frmWLInput.h"

#include "base/OpenEngagement.h"
#include "base/WindowHost.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

#include <QPushButton>

namespace {

RecordGridWindow::Design balancesDesign()
{
    RecordGridWindow::Design d;
    d.tableName = QString::fromLatin1(Statements::TableARAP);
    d.caption = QStringLiteral("往来函证输入");
    d.bannerTitle = QStringLiteral("往来明细表");
    d.marks = RecordMarkStore::RowHeader;
    d.hiddenColumns = RecordSaveRules::HiddenColumns::NewRecordsFromItemData;
    d.values = RecordSaveRules::Values::Typed;
    d.sizeTwips = QSize(10200, 6600);
    return d;
}

} // namespace

frmWLInput::frmWLInput(QWidget *parent) : RecordGridWindow(balancesDesign(), parent)
{
    setObjectName(QStringLiteral("frmWLInput"));
    addNextButton(QStringLiteral("下一步：生成信函和信封"), 2460, 405);
    cmdNumber = addButton(QStringLiteral("cmdNumber"), QStringLiteral("编号(&N)"), 945, 405);
    cmdSelect = addButton(QStringLiteral("cmdSelect"), QStringLiteral("选择(&S)"), 945, 405);
    addImportButton([] { return QStringLiteral("receivable"); });
    connect(cmdNumber, &QPushButton::clicked, this, &frmWLInput::cmdNumber_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmWLInput::cmdSelect_Click);

    // The row headers would show the rows' "1"/"0" marks instead of numbers.
    Sheet &sheet = spdData->sheet();
    SheetDisplaySettings display = sheet.displaySettings();
    display.showRowHeaders = false;
    sheet.setDisplaySettings(display);
    FillData();
}

frmWLInput::~frmWLInput() = default;

QString frmWLInput::letterNumber(int n)
{
    return NumberFormat::format(n, QStringLiteral("0000"));
}

void frmWLInput::FillData()
{
    if (gDatabase)
        gDatabase->execute(QString::fromLatin1(Statements::FillARAP)); // its failure is no reason not to show
    fillGrid(QString::fromLatin1(Statements::SelectARAP));
    Sheet &sheet = spdData->sheet();
    if (sheet.columnCount() < ColNote)
        return;
    sheet.setColumnHidden(ColClientID, true);
    sheet.setColumnWidth(ColSelected, 590);
    sheet.setColumnWidth(ColNo, 780);
    sheet.setColumnWidth(ColClientName, 2370);
    sheet.setColumnWidth(ColMoney1, 1270);
    sheet.setColumnWidth(ColMoney2, 1270);
    sheet.setColumnWidth(ColNote, 1580);
    sheet.setLocked({ColClientName, -1}, true);
    sheet.setLocked({ColClientID, -1}, true);
    widenNumberColumnsToFit();
}

bool frmWLInput::Execute(const QString &sCmd, const QVariant &sPara)
{
    if (sCmd == QLatin1String("SelectAllCheck")) {
        SelectAllCheck();
        return false;
    }
    if (sCmd == QLatin1String("SelectCheckReverse")) {
        SelectCheckReverse();
        return false;
    }
    return RecordGridWindow::Execute(sCmd, sPara);
}

void frmWLInput::SelectAllCheck()
{
    Sheet &sheet = spdData->sheet();
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        sheet.setCellText(ColSelected, r, QStringLiteral("1"));
        setRowModified(r);
    }
    Modified = true;
}

void frmWLInput::SelectCheckReverse()
{
    Sheet &sheet = spdData->sheet();
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        const QString text = sheet.cellText(ColSelected, r);
        bool isNumber = false;
        const double v = text.isEmpty() ? 0 : text.toDouble(&isNumber);
        if (text.isEmpty() || isNumber)
            sheet.setCellText(ColSelected, r, v != 0 ? QStringLiteral("0") : QStringLiteral("1"));
        setRowModified(r);
    }
    Modified = true;
}

void frmWLInput::cmdNumber_Click()
{
    Sheet &sheet = spdData->sheet();
    int n = 1;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        if (sheet.cellValue(ColSelected, r).value_or(0) != 0)
            sheet.setCellText(ColNo, r, letterNumber(n++));
        else
            sheet.setCellText(ColNo, r, QString());
        setRowModified(r);
    }
    Modified = true;
}

void frmWLInput::cmdSelect_Click()
{
    if (WindowHost *host = WindowHost::current())
        host->popupBand(QStringLiteral("PopSelectCheck"), cmdSelect->mapToGlobal(QPoint(0, cmdSelect->height())));
}

void frmWLInput::nextStep()
{
    if (WindowHost *host = WindowHost::current())
        host->WLPrintLetter();
}
