#include "replies/ReplyControlWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "data/Database.h"
#include "grid/BannerWidget.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "grid/SheetNotifier.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummary.h"
#include "replies/ControlSummaryPanel.h"
#include "replies/ReplySaver.h"
#include "replies/ReplyTable.h"

#include <QPushButton>

using namespace ControlSheetLayout;

namespace {

constexpr int BottomGapTwips = 60;

RecordGridWindow::Design controlDesign(LetterKind kind)
{
    RecordGridWindow::Design d;
    d.tableName = QString::fromLatin1(ReplyTable::Name);
    d.caption = ControlSheet::title(kind);
    d.bannerTitle = ControlSheet::title(kind);
    d.marks = RecordMarkStore::RowHeader;
    d.deleteQuestion = QStringLiteral("确认删除这封询证函的回函记录吗?");
    d.layoutWhileHidden = true;
    d.sizeTwips = QSize(13200, 7800);
    return d;
}


} // namespace

ReplyControlWindow::ReplyControlWindow(LetterKind kind, QWidget *parent)
    : RecordGridWindow(controlDesign(kind), parent), m_kind(kind)
{
    cmdPreview = addButton(QStringLiteral("cmdPreview"), QStringLiteral("打印预览(&V)"), 1300, 405);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), 945, 405);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { Execute(QStringLiteral("PrintPreview")); });
    cmdSecond = addButton(QStringLiteral("cmdSecond"), QStringLiteral("第二次询证(&2)..."), 1700, 405);
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteActiveRow(); });
    connect(cmdSecond, &QPushButton::clicked, this, [this] { cmdSecond_Click(); });

    m_summary = new ControlSummaryPanel(kind, this);

    Sheet &sheet = spdData->sheet();
    setUp(sheet, kind);
    // The row headers carry the rows' "1"/"0" marks, not numbers worth showing.
    SheetDisplaySettings display = sheet.displaySettings();
    display.showRowHeaders = false;
    sheet.setDisplaySettings(display);
    // Rows hidden by a deletion, and anything that refills the grid, change the figures.
    connect(sheet.notifier(), &SheetNotifier::rowsChanged, this, [this] { scheduleSummary(); });
    connect(sheet.notifier(), &SheetNotifier::reset, this, [this] { scheduleSummary(); });
}

ReplyControlWindow::~ReplyControlWindow() = default;

// ---------------------------------------------------------------------------
// Filling and the figures

void ReplyControlWindow::FillData()
{
    Result<QList<ControlRow>> loaded = Failure{QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed};
    if (gDatabase && gDatabase->isOpen())
        loaded = ControlSheet::load(*gDatabase, m_kind);
    fill(spdData->sheet(), loaded.valueOr({}));
    Modified = false;
    refreshSummary();
    if (!loaded)
        Dialogs::show(this, loaded.errorText(), Dialogs::Icon::Information);
}

void ReplyControlWindow::refreshSummary()
{
    m_summaryPending = false;
    m_summary->setSummary(ControlSummary::of(readRows(spdData->sheet())));
}

void ReplyControlWindow::scheduleSummary()
{
    // A paste or a refill reports many changes in a row: one recount after them.
    if (m_summaryPending)
        return;
    m_summaryPending = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (m_summaryPending)
                refreshSummary();
        },
        Qt::QueuedConnection);
}

void ReplyControlWindow::spdData_Change(int col, int row)
{
    RecordGridWindow::spdData_Change(col, row);
    if (row >= 1 && row <= spdData->sheet().rowCount())
        updateComputed(spdData->sheet(), row);
    scheduleSummary();
}

void ReplyControlWindow::spdData_EditMode(int col, int row, bool mode, bool changeMade)
{
    RecordGridWindow::spdData_EditMode(col, row, mode, changeMade);
    if (!changeMade)
        return;
    if (row >= 1 && row <= spdData->sheet().rowCount())
        updateComputed(spdData->sheet(), row);
    scheduleSummary();
}

// ---------------------------------------------------------------------------
// Saving and commands

bool ReplyControlWindow::SaveData()
{
    endEditBeforeSave();
    const GridSaveResult result = ReplySaver(gDatabase, m_kind).save(spdData->sheet());
    return finishSave(bool(result), result.errorText(), result.col, result.row);
}

Sheet &ReplyControlWindow::reportSheet()
{
    if (spdData->editMode())
        spdData->setEditMode(false);
    ControlSheet::Engagement engagement;
    if (gDatabase && gDatabase->isOpen())
        engagement = ControlSheet::loadEngagement(*gDatabase).valueOr({});
    ControlReport::build(m_report, m_kind, readRows(spdData->sheet()), engagement);
    return m_report;
}

bool ReplyControlWindow::Execute(const QString &sCmd, const QVariant &sPara)
{
    if (sCmd == QLatin1String("Print")) {
        GridCommands::Print(reportSheet(), this);
    } else if (sCmd == QLatin1String("PrintPreview")) {
        GridCommands::PrintPreview(reportSheet(), this);
    } else if (sCmd == QLatin1String("SaveAs")) {
        GridCommands::SaveAs(reportSheet(), this);
    } else if (sCmd == QLatin1String("ExportPdf")) {
        GridCommands::ExportPdf(reportSheet(), this);
    } else {
        RecordGridWindow::Execute(sCmd, sPara);
    }
    return false;
}


// ---------------------------------------------------------------------------
// Layout: the figures between the banner and the grid

void ReplyControlWindow::layoutSummary()
{
    const int top = picBanner->height();
    const int h = m_summary->sizeHint().height();
    m_summary->setGeometry(0, top, width(), h);
    const int left = spdData->x();
    spdData->setGeometry(left, top + h, qMax(0, width() - 2 * left),
                         qMax(0, height() - top - h - px(BottomGapTwips)));
}

void ReplyControlWindow::resizeEvent(QResizeEvent *event)
{
    RecordGridWindow::resizeEvent(event);
    layoutSummary();
}

void ReplyControlWindow::showEvent(QShowEvent *event)
{
    RecordGridWindow::showEvent(event);
    layoutSummary();
}

void ReplyControlWindow::changeEvent(QEvent *event)
{
    RecordGridWindow::changeEvent(event);
    layoutSummary();
}
