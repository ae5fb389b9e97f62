/*
 * Sets up the bank deposit grid the same way as the loan window, with the deposit table,
 * statements and captions, and its own column widths. Its next step leads to the loan input. The
 * afterFill hook gives the first value column a fixed background after a fill.
 */
#include "data/frmBankSavingInput.h"

#include "base/WindowHost.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

namespace {

RecordGridBankWindow::Design savingDesign(RecordGridWindow::Design d)
{
    d.tableName = QString::fromLatin1(Statements::TableBankSaving);
    d.caption = QStringLiteral("银行存款表");
    d.bannerTitle = QStringLiteral("银行存款明细表");
    return d;
}

} // namespace

// Columns 3 to 13 each get a width here, with no gap, unlike the loan window, which leaves column
// 10 out.
frmBankSavingInput::frmBankSavingInput(QWidget *parent)
    : RecordGridBankWindow({savingDesign(bankLinesDesign()), QString::fromLatin1(Statements::FillBankSaving),
                            QString::fromLatin1(Statements::SelectBankSaving),
                            QStringLiteral("下一步：输入银行借款"),
                            {{3, 3390}, {4, 1080}, {5, 1700}, {6, 1270}, {7, 870}, {8, 1270}, {9, 2570},
                             {10, 1500}, {11, 2400}, {12, 1500}, {13, 1800}}},
                           parent)
{
    setObjectName(QStringLiteral("frmBankSavingInput"));
    FillData();
}

frmBankSavingInput::~frmBankSavingInput() = default;

void frmBankSavingInput::afterFill()
{
    // Column 4 in the grid's locked-cell colour (white), as the window always showed it.
    Sheet &sheet = spdData->sheet();
    // An invalid colour means the display settings hold none, so white is used in its place.
    const QColor locked = sheet.displaySettings().lockedBackColor;
    sheet.setBackColor({ColFirstValue, -1}, locked.isValid() ? locked : QColor(Qt::white));
}

void frmBankSavingInput::nextStep()
{
    // Without a current host the next-step click does nothing.
    if (WindowHost *host = WindowHost::current())
        host->SetBankInputLoan();
}
