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

frmBankLoadInput::frmBankLoadInput(QWidget *parent)
    : RecordGridBankWindow({loanDesign(bankLinesDesign()), QString::fromLatin1(Statements::FillBankLoan),
                            QString::fromLatin1(Statements::SelectBankLoan), QStringLiteral("下一步：产生银行函证"),
                            {{3, 3390}, {4, 1380}, {5, 1000}, {6, 1270}, {7, 870}, {8, 1270}, {9, 1270},
                             {11, 1170}, {12, 870}}},
                           parent)
{
    setObjectName(QStringLiteral("frmBankLoadInput"));
    // The calendar of the date cells speaks Chinese.
    Sheet &sheet = spdData->sheet();
    SheetDisplaySettings display = sheet.displaySettings();
    display.calendarShortDayNames = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                     QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                     QStringLiteral("六")};
    display.calendarOkText = QStringLiteral("确定");
    display.calendarCancelText = QStringLiteral("取消");
    sheet.setDisplaySettings(display);
    FillData();
}

frmBankLoadInput::~frmBankLoadInput() = default;

void frmBankLoadInput::nextStep()
{
    if (WindowHost *host = WindowHost::current())
        host->toolBankPrintLetter();
}
