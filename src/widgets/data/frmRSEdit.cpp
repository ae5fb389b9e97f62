#include "data/frmRSEdit.h"

#include "base/Units.h"
#include "base/WindowHost.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

#include <QPushButton>

namespace {

RecordGridWindow::Design masterDesign()
{
    RecordGridWindow::Design d;
    d.tableName = QString::fromLatin1(Statements::MasterTable);
    d.caption = QStringLiteral("往来函证输入");
    d.bannerTitle = d.caption;
    d.bannerPicture = QStringLiteral("BANNER2");
    d.label1Twips = QPoint(120, 60);
    d.marks = RecordMarkStore::ItemData;
    d.hiddenColumns = RecordSaveRules::HiddenColumns::NewRecordsFromItemData;
    d.values = RecordSaveRules::Values::Text;
    d.entryRow = true;
    d.deleteQuestion = QStringLiteral("确认删除当前记录吗?");
    d.nextButtonMarginTwips = 100;
    d.layoutWhileHidden = true;
    return d;
}

} // namespace

frmRSEdit::frmRSEdit(QWidget *parent) : RecordGridWindow(masterDesign(), parent)
{
    setObjectName(QStringLiteral("frmRSEdit"));
    addNextButton(QStringLiteral("下一步：输入函证内容"), 2460, 435);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), 1095, 435);
    addImportButton([this] {
        return TableFilter == QLatin1String(Statements::BankFilter) ? QStringLiteral("deposits") : QStringLiteral("receivable");
    });
    connect(cmdDelete, &QPushButton::clicked, this, &frmRSEdit::deleteActiveRow);

    // Rows in two colours: odd rows white, even rows a light yellow.
    Sheet &sheet = spdData->sheet();
    SheetDisplaySettings display = sheet.displaySettings();
    display.alternateRows = true;
    display.oddRowBackColor = Units::colorFromBgr(0xFFFFFF);
    display.oddRowForeColor = Units::colorFromBgr(0x000000);
    display.evenRowBackColor = QColor(255, 255, 239);
    display.evenRowForeColor = Units::colorFromBgr(0x000000);
    sheet.setDisplaySettings(display);
    sheet.setColumnHidden(1, true);
}

frmRSEdit::~frmRSEdit() = default;

void frmRSEdit::FillData()
{
    fillGrid(Statements::masterSource(TableName, TableFilter), 1);
    setWindowTitle(TableFriendName);
    setBannerTitle(TableFriendName);
}

void frmRSEdit::nextStep()
{
    WindowHost *host = WindowHost::current();
    if (!host)
        return;
    if (TableFriendName == CounterpartyTitle)
        host->SetCustomerData();
    else
        host->SetBankData();
}
