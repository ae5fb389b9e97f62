#include "data/frmBankOtherInput.h"

#include "base/OpenEngagement.h"
#include "base/Units.h"
#include "base/WindowHost.h"
#include "data/Database.h"
#include "data/Recordset.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "grid/SheetNotifier.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>

#include <cmath>

namespace {

// The banks of the engagement, by name.
const char SelectBanks[] = "SELECT ClientID, ClientName FROM Client WHERE Type=1 ORDER BY ClientName, ClientID";

constexpr int GapTwips = 60;
constexpr int BankListTwips = 2800;    // the bank list's width, grown to the longest name
constexpr int BankListMaxTwips = 4200;
constexpr int NumberColumnTwips = 1300; // amounts and dates before they grow to their values

// Text fields whose width from their size would be far off what they hold:
// short codes and rates narrower, the free text of item 14 wider.
const QList<QPair<QLatin1String, int>> &fieldWidths()
{
    static const QList<QPair<QLatin1String, int>> widths = {
        {QLatin1String("CurrencyName"), 870},  {QLatin1String("Rate"), 1000},
        {QLatin1String("DiscountRate"), 1000}, {QLatin1String("ExchangeRate"), 1000},
        {QLatin1String("Category"), 1000},     {QLatin1String("Quantity"), 1200},
        {QLatin1String("Shares"), 1200},       {QLatin1String("NetValue"), 1000},
        {QLatin1String("ProductType"), 1300},  {QLatin1String("GuaranteeForm"), 1500},
        {QLatin1String("Matter"), 9000},
    };
    return widths;
}

RecordGridWindow::Design otherDesign()
{
    RecordGridWindow::Design d;
    d.tableName = QString::fromLatin1(BankItemTables::all().front().name);
    d.caption = QStringLiteral("银行其他事项");
    d.bannerTitle = QStringLiteral("银行其他事项");
    d.marks = RecordMarkStore::RowHeader;
    // BankID and BankName are hidden and written from the cell: the line's bank.
    d.hiddenColumns = RecordSaveRules::HiddenColumns::AlwaysFromCell;
    d.values = RecordSaveRules::Values::Typed;
    // Numbers that differ only at the end look alike when cut.
    d.wholeTextFields = {QStringLiteral("BankAccount"), QStringLiteral("SettleAccount"), QStringLiteral("BillNo"),
                         QStringLiteral("CreditNo"),    QStringLiteral("ContractNo"),    QStringLiteral("SecurityCode")};
    return d;
}

} // namespace

const QString frmBankOtherInput::NoBusinessText = QStringLiteral("本公司无此项业务");
const QString frmBankOtherInput::NoTablesText =
    QStringLiteral("帐套中没有银行询证函其他事项的表，而且无法添加（帐套是以只读方式打开的，或帐套文件不能写入），"
                   "其他事项不能输入。帐套能够写入时重新打开它，这些表即会添加。");

frmBankOtherInput::frmBankOtherInput(QWidget *parent) : RecordGridWindow(otherDesign(), parent)
{
    setObjectName(QStringLiteral("frmBankOtherInput"));

    addNextButton(QStringLiteral("下一步：打印银行询证函"), 2460, 405);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"), 945, 405);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), 945, 405);
    cmdAdd = addButton(QStringLiteral("cmdAdd"), QStringLiteral("插入(&A)"), 945, 405);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBankOtherInput::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBankOtherInput::deleteActiveRow);
    connect(cmdSave, &QPushButton::clicked, this, [this] { Execute(QStringLiteral("Save")); });

    lstBank = new QListWidget(this);
    lstBank->setObjectName(QStringLiteral("lstBank"));
    lstBank->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstBank, &QListWidget::currentRowChanged, this, &frmBankOtherInput::bankChosen);

    tabItem = new QTabBar(this);
    tabItem->setObjectName(QStringLiteral("tabItem"));
    tabItem->setExpanding(false);
    tabItem->setUsesScrollButtons(true);
    for (const BankItemTables::Table &t : BankItemTables::all())
        tabItem->addTab(QStringLiteral("%1 %2").arg(QLatin1String(t.number), QString::fromUtf16(t.tab)));
    m_itemIndex = tabItem->currentIndex();
    connect(tabItem, &QTabBar::currentChanged, this, &frmBankOtherInput::itemChosen);

    lblItem = new QLabel(this);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    lblNone = new QLabel(this);
    lblNone->setObjectName(QStringLiteral("lblNone"));

    Sheet &sheet = spdData->sheet();
    // The row headers would show the rows' "1"/"0" marks instead of numbers.
    SheetDisplaySettings display = sheet.displaySettings();
    display.showRowHeaders = false;
    sheet.setDisplaySettings(display);
    useChineseCalendar();

    // Whatever adds, hides or brings back a line (insert, delete, undo, a
    // refill) changes what the letter will say.
    SheetNotifier *notifier = sheet.notifier();
    connect(notifier, &SheetNotifier::rowsChanged, this, &frmBankOtherInput::showWhatTheLetterSays);
    connect(notifier, &SheetNotifier::rowsInserted, this, &frmBankOtherInput::showWhatTheLetterSays);
    connect(notifier, &SheetNotifier::rowsRemoved, this, &frmBankOtherInput::showWhatTheLetterSays);
    connect(notifier, &SheetNotifier::reset, this, &frmBankOtherInput::showWhatTheLetterSays);

    FillData();
}

frmBankOtherInput::~frmBankOtherInput()
{
    // The grid goes after this part of the window: nothing it tells on the
    // way may reach the labels.
    spdData->sheet().notifier()->disconnect(this);
}

qint64 frmBankOtherInput::bankId() const
{
    const QListWidgetItem *bank = lstBank->currentItem();
    return bank ? bank->data(Qt::UserRole).toLongLong() : 0;
}

const BankItemTables::Table *frmBankOtherInput::item() const
{
    const int index = tabItem->currentIndex();
    const auto &tables = BankItemTables::all();
    return index >= 0 && index < int(tables.size()) ? &tables.at(size_t(index)) : nullptr;
}

void frmBankOtherInput::loadBanks()
{
    const qint64 chosen = bankId();
    QSignalBlocker blocker(lstBank);
    lstBank->clear();
    if (gDatabase) {
        Recordset rs = gDatabase->openRecordset(QString::fromLatin1(SelectBanks));
        for (; rs.isOpen() && !rs.eof(); rs.moveNext()) {
            auto *bank = new QListWidgetItem(rs.text(1), lstBank);
            bank->setData(Qt::UserRole, rs.value(0).toLongLong());
        }
    }
    int row = lstBank->count() > 0 ? 0 : -1;
    for (int r = 0; r < lstBank->count(); ++r)
        if (lstBank->item(r)->data(Qt::UserRole).toLongLong() == chosen)
            row = r;
    lstBank->setCurrentRow(row);
    m_bankRow = row;
}

void frmBankOtherInput::FillData()
{
    m_hasTables = gDatabase && BankItemTables::present(*gDatabase).size() == BankItemTables::all().size();
    loadBanks();
    fillLines();
}

void frmBankOtherInput::fillLines()
{
    const BankItemTables::Table *table = item();
    const bool usable = m_hasTables && table;
    tabItem->setEnabled(m_hasTables);
    spdData->setVisible(m_hasTables);
    cmdAdd->setEnabled(usable && bankId() != 0);
    cmdDelete->setEnabled(usable);
    cmdSave->setEnabled(usable);
    if (!usable) {
        Modified = false;
        showWhatTheLetterSays();
        applyLayout();
        return;
    }
    m_design.tableName = QString::fromLatin1(table->name);
    lblItem->setText(QStringLiteral("%1 %2：").arg(QLatin1String(table->number), QString::fromUtf16(table->title)));
    // Without a bank the grid shows the item's columns and no line.
    fillGrid(BankItemTables::linesStatement(*table), 0, {bankId()});
    Sheet &sheet = spdData->sheet();
    sheet.setColumnHidden(ColBankID, true);
    sheet.setColumnHidden(ColBankName, true);
    sizeColumns();
    showWhatTheLetterSays();
    applyLayout(); // the item's heading has its own width
}

void frmBankOtherInput::sizeColumns()
{
    // The columns of the previous item stay with the grid: each column gets
    // its width from this item's field anew. Text columns got theirs from the
    // field's size in fillGrid, a few a width of their own; amounts and dates
    // start narrow and grow to their values; every caption shows whole.
    Sheet &sheet = spdData->sheet();
    const double dpi = spdData->logicalDpiX();
    for (int c = ColFirstValue; c <= sheet.columnCount(); ++c) {
        const CellType type = sheet.style(sheet.columnStyleIndex(c)).type;
        if (type != CellType::Edit)
            sheet.setColumnWidth(c, NumberColumnTwips);
        for (const auto &[field, twips] : fieldWidths())
            if (sheet.columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
                sheet.setColumnWidth(c, twips);
        const QFontMetrics header(sheet.cellStyle(c, 0).font());
        const int captionTwips =
            int(std::lround(Units::pixelsToTwips(header.horizontalAdvance(sheet.columnHeaderText(c)) + 16, dpi)));
        if (captionTwips > sheet.columnWidth(c))
            sheet.setColumnWidth(c, captionTwips);
    }
    widenNumberColumnsToFit();
}

bool frmBankOtherInput::SaveData()
{
    if (!m_hasTables) {
        Modified = false;
        return true;
    }
    return RecordGridWindow::SaveData();
}

void frmBankOtherInput::showWhatTheLetterSays()
{
    if (!m_hasTables) {
        lblItem->hide();
        lblNone->setText(NoTablesText);
        lblNone->setPalette(palette());
        lblNone->setWordWrap(true);
        lblNone->show();
        return;
    }
    const Sheet &sheet = spdData->sheet();
    bool anyLine = false;
    for (int r = 1; r <= sheet.rowCount() && !anyLine; ++r)
        anyLine = !sheet.isRowHidden(r);
    lblItem->show();
    lblNone->setText(NoBusinessText);
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblNone->setPalette(grey);
    lblNone->setWordWrap(false);
    lblNone->setVisible(!anyLine && bankId() != 0);
}

void frmBankOtherInput::bankChosen(int row)
{
    if (row == m_bankRow)
        return;
    if (!mayReplaceChanges()) {
        // The changes stay, and so does the bank they belong to: chosen
        // again now, and once more after the click that chose another has
        // been handled to its end (the list selects the clicked row after
        // it made it current).
        const auto chooseAgain = [this] {
            const QSignalBlocker blocker(lstBank);
            lstBank->setCurrentRow(m_bankRow, QItemSelectionModel::ClearAndSelect);
        };
        chooseAgain();
        QTimer::singleShot(0, this, chooseAgain);
        return;
    }
    m_bankRow = row;
    fillLines();
}

void frmBankOtherInput::itemChosen(int index)
{
    if (index == m_itemIndex)
        return;
    if (!mayReplaceChanges()) {
        const QSignalBlocker blocker(tabItem);
        tabItem->setCurrentIndex(m_itemIndex);
        return;
    }
    m_itemIndex = index;
    fillLines();
}

void frmBankOtherInput::cmdAdd_Click()
{
    const QListWidgetItem *bank = lstBank->currentItem();
    if (!m_hasTables || !bank)
        return;
    endEditBeforeSave();
    Sheet &sheet = spdData->sheet();
    const int row = sheet.rowCount() + 1;
    sheet.setRowCount(row);
    sheet.setCellText(ColBankID, row, QString::number(bank->data(Qt::UserRole).toLongLong()));
    sheet.setCellText(ColBankName, row, bank->text());
    setRowModified(row);
    Modified = true;
    int col = ColFirstValue;
    while (col < sheet.columnCount() && sheet.isColumnHidden(col))
        ++col;
    spdData->setActiveCell(col, row);
    spdData->scrollToCell(col, row);
    spdData->setFocus(Qt::OtherFocusReason);
}

void frmBankOtherInput::placeContent(const QRect &area)
{
    const int gap = px(GapTwips);
    int listWidth = px(BankListTwips);
    const QFontMetrics metrics(lstBank->font());
    for (int r = 0; r < lstBank->count(); ++r)
        listWidth = qMax(listWidth, metrics.horizontalAdvance(lstBank->item(r)->text()) + 3 * gap);
    listWidth = qMin(listWidth, px(BankListMaxTwips));
    lstBank->setGeometry(area.left() + gap, area.top() + gap, listWidth, qMax(0, area.height() - gap));

    const int left = lstBank->geometry().right() + 1 + gap;
    const int width = qMax(0, area.right() + 1 - gap - left);
    int y = area.top() + gap;
    tabItem->setGeometry(left, y, width, tabItem->sizeHint().height());
    y += tabItem->height() + gap;

    if (!m_hasTables) {
        lblNone->setGeometry(left, y, width, lblNone->heightForWidth(width));
        spdData->setGeometry(left, y, 0, 0);
        return;
    }
    const int labelHeight = qMax(lblItem->sizeHint().height(), lblNone->sizeHint().height());
    const int itemWidth = qMin(lblItem->sizeHint().width(), width);
    lblItem->setGeometry(left, y, itemWidth, labelHeight);
    lblNone->setGeometry(left + itemWidth, y, qMax(0, width - itemWidth), labelHeight);
    y += labelHeight + gap;
    spdData->setGeometry(left, y, width, qMax(0, area.bottom() + 1 - y));
}

void frmBankOtherInput::nextStep()
{
    if (WindowHost *host = WindowHost::current())
        host->toolBankPrintLetter();
}
