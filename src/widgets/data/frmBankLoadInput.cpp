/*
 * Sets up the bank loan grid. It hands the base class three things: the shared bank-lines design
 * renamed to the loan table and captions, the loan fill and select statements, and the next-step
 * caption with per-column widths. Then it fills the grid.
 */
#include "data/frmBankLoadInput.h"

#include "base/WindowHost.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

namespace {

RecordGridBankWindow::Design loanDesign(RecordGridWindow::Design d)
{
    d.tableName = QString::fromLatin1(Statements::TableBankLoan);
    d.caption = QStringLiteral("银行借款表");
    d.bannerTitle = QStringLiteral("银行借款明细表");
    return d;
}

} // namespace

// Each pair gives a grid column and its width. Column 10 is not listed, so it keeps the width the
// base class gives it.
frmBankLoadInput::frmBankLoadInput(QWidget *parent)
    : RecordGridBankWindow({loanDesign(bankLinesDesign()), QString::fromLatin1(Statements::FillBankLoan),
                            QString::fromLatin1(Statements::SelectBankLoan), QStringLiteral("下一步：输入银行其他事项"),
                            {{3, 3390}, {4, 1380}, {5, 1000}, {6, 1270}, {7, 870}, {8, 1270}, {9, 1270},
                             {11, 1170}, {12, 870}, {13, 2400}}},
                           parent)
{
    setObjectName(QStringLiteral("frmBankLoadInput"));
    // Set before FillData, so the grid is already using the Chinese calendar when it is filled.
    useChineseCalendar();
    FillData();
}

frmBankLoadInput::~frmBankLoadInput() = default;

void frmBankLoadInput::nextStep()
{
    // Without a current host the next-step click does nothing.
    if (WindowHost *host = WindowHost::current())
        host->SetBankInputOther();
}
