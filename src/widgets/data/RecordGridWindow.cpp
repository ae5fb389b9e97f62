#include "data/RecordGridWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/Units.h"
#include "base/WindowHost.h"
#include "data/Database.h"
#include "data/GridSavePass.h"
#include "data/RecordGridFill.h"
#include "data/RecordMarks.h"
#include "grid/BannerWidget.h"
#include "grid/GridClipboard.h"
#include "grid/GridView.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/Sheet.h"
#include "grid/WidestText.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ButtonGapTwips = 60;
constexpr int BottomGapTwips = 60;

QList<ColumnInfo> columnInfos(const QList<FieldInfo> &fields)
{
    QList<ColumnInfo> out;
    out.reserve(fields.size());
    for (const FieldInfo &f : fields)
        out.append({f.name, f.type, f.size, f.caption, f.description});
    return out;
}

} // namespace

RecordGridWindow::RecordGridWindow(const Design &design, QWidget *parent) : QWidget(parent), m_design(design)
{
    setWindowTitle(design.caption);
    if (WindowHost *host = WindowHost::current(); host && host->mainFrame())
        setWindowIcon(host->mainFrame()->windowIcon());

    picBanner = new BannerWidget(this, design.bannerPicture);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    picBanner->setTitlePositions(design.label1Twips, QPoint(120, 45));
    picBanner->setTitle(design.bannerTitle);

    spdData = new GridView(this);
    spdData->setObjectName(QStringLiteral("spdData"));
    spdData->move(0, picBanner->height());
    mdlSpreadHelper::InitSpreadDefaults(*spdData);
    setFocusProxy(spdData);

    connect(spdData, &GridView::cellChanged, this, [this](int col, int row) { spdData_Change(col, row); });
    connect(spdData, &GridView::editModeChanged, this,
            [this](int col, int row, bool mode, bool changeMade) { spdData_EditMode(col, row, mode, changeMade); });
    connect(spdData, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers modifiers, bool &handled) {
                spdData_KeyDown(key, modifiers, handled);
            });
    connect(spdData, &GridView::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &, const QPoint &globalPos) {
                spdData_MouseDown(button, globalPos);
            });
    // Ctrl+V, Shift+Insert, Ctrl+C, Ctrl+X and Ctrl+Z on the grid are the
    // window's commands, exactly as the edit menu sends them.
    connect(spdData, &GridView::commandRequested, this, [this](const QString &command, bool &handled) {
        handled = true;
        Execute(command);
    });

    resize(sizeHint());
}

QSize RecordGridWindow::sizeHint() const
{
    return QSize(px(m_design.sizeTwips.width()), px(m_design.sizeTwips.height()));
}

RecordGridWindow::~RecordGridWindow() = default;

int RecordGridWindow::px(int twips) const
{
    return qRound(Units::twipsToPixels(twips, logicalDpiX()));
}

// ---------------------------------------------------------------------------
// Buttons and layout

QPushButton *RecordGridWindow::addButton(const QString &objectName, const QString &text, int widthTwips,
                                         int heightTwips)
{
    auto *button = new QPushButton(text, picBanner);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->resize(px(widthTwips), px(heightTwips));
    m_buttons.append({button, QSize(widthTwips, heightTwips)});
    return button;
}

void RecordGridWindow::addImportButton(std::function<QString()> kind)
{
    cmdImport = addButton(QStringLiteral("cmdImport"), QStringLiteral("导入(&I)..."), 1095, 405);
    connect(cmdImport, &QPushButton::clicked, this, [kind = std::move(kind)] {
        // The import closes this window before it writes: it runs once the
        // click has left the window.
        QTimer::singleShot(0, qApp, [k = kind()] {
            if (WindowHost *host = WindowHost::current())
                host->ImportLedger(k);
        });
    });
}

QPushButton *RecordGridWindow::addNextButton(const QString &text, int widthTwips, int heightTwips)
{
    cmdNext = addButton(QStringLiteral("cmdNext"), text, widthTwips, heightTwips);
    connect(cmdNext, &QPushButton::clicked, this, &RecordGridWindow::cmdNext_Click);
    return cmdNext;
}

void RecordGridWindow::useChineseCalendar()
{
    Sheet &sheet = spdData->sheet();
    SheetDisplaySettings display = sheet.displaySettings();
    display.calendarShortDayNames = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                     QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                     QStringLiteral("六")};
    display.calendarOkText = QStringLiteral("确定");
    display.calendarCancelText = QStringLiteral("取消");
    sheet.setDisplaySettings(display);
}

void RecordGridWindow::setBannerTitle(const QString &title)
{
    picBanner->setTitle(title);
}

void RecordGridWindow::applyLayout()
{
    if (!isVisible() && !m_design.layoutWhileHidden)
        return;
    const int w = width();
    const int h = height();
    picBanner->setGeometry(0, 0, w, picBanner->height());
    const int top = picBanner->height();
    placeContent(QRect(0, top, w, qMax(0, h - top - px(BottomGapTwips))));
    int right = w - px(m_design.nextButtonMarginTwips);
    for (const BannerButton &b : std::as_const(m_buttons)) {
        const QSize size(px(b.twips.width()), px(b.twips.height()));
        const int x = right - size.width();
        b.button->setGeometry(x, qMax(0, (picBanner->height() - size.height()) / 2), size.width(), size.height());
        right = x - px(ButtonGapTwips);
    }
}

void RecordGridWindow::placeContent(const QRect &area)
{
    const int left = spdData->x();
    spdData->setGeometry(left, area.top(), qMax(0, area.width() - 2 * left), area.height());
}

void RecordGridWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void RecordGridWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
}

void RecordGridWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyLayout();
}

// ---------------------------------------------------------------------------
// Marks and grid events

bool RecordGridWindow::isRowModified(int row) const
{
    return RecordMarks::isModified(spdData->sheet(), row, m_design.marks);
}

void RecordGridWindow::setRowModified(int row)
{
    RecordMarks::setModified(spdData->sheet(), row, m_design.marks, true);
}

bool RecordGridWindow::hasModifiedRows() const
{
    for (int r = 1; r <= spdData->sheet().rowCount(); ++r)
        if (isRowModified(r))
            return true;
    return false;
}

void RecordGridWindow::spdData_Change(int col, int row)
{
    setRowModified(row);
    Modified = true;
    widenColumnToFit(col, row);
    // Whatever filled the entry row (a paste, a check box) makes it a record:
    // a new entry row appears below.
    Sheet &sheet = spdData->sheet();
    if (m_design.entryRow && row == sheet.rowCount() && !sheet.cellText(col, row).isEmpty())
        sheet.setRowCount(sheet.rowCount() + 1);
}

void RecordGridWindow::spdData_EditMode(int col, int row, bool mode, bool changeMade)
{
    Q_UNUSED(col);
    Q_UNUSED(mode);
    if (!changeMade)
        return;
    setRowModified(row);
    Modified = true;
    // Typing into the entry row makes it a record; a new entry row appears below.
    Sheet &sheet = spdData->sheet();
    if (m_design.entryRow && row == sheet.rowCount())
        sheet.setRowCount(sheet.rowCount() + 1);
}

void RecordGridWindow::spdData_KeyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled)
{
    Q_UNUSED(modifiers);
    if (key != Qt::Key_Delete || spdData->editMode())
        return;
    handled = true;
    deleteActiveRow();
}

void RecordGridWindow::spdData_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button != Qt::RightButton)
        return;
    if (WindowHost *host = WindowHost::current())
        host->popupBand(QStringLiteral("PopEdit"), globalPos);
}

bool RecordGridWindow::isRecordRow(int row) const
{
    const Sheet &sheet = spdData->sheet();
    const int last = m_design.entryRow ? sheet.rowCount() - 1 : sheet.rowCount();
    return row >= 1 && row <= last && !sheet.isRowHidden(row);
}

void RecordGridWindow::deleteActiveRow()
{
    if (spdData->editMode())
        return;
    const int row = spdData->activeRow();
    if (!isRecordRow(row))
        return;
    if (Dialogs::show(this, m_design.deleteQuestion, Dialogs::Icon::Question, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    Sheet &sheet = spdData->sheet();
    sheet.setRowHidden(row, true);
    setRowModified(row);
    spdData->setFocus(Qt::OtherFocusReason);
    Modified = true;
    // The cursor leaves the hidden row for the nearest row still shown.
    for (int r = row + 1; r <= sheet.rowCount(); ++r)
        if (!sheet.isRowHidden(r))
            return void(spdData->setActiveCell(spdData->activeColumn(), r));
    for (int r = row - 1; r >= 1; --r)
        if (!sheet.isRowHidden(r))
            return void(spdData->setActiveCell(spdData->activeColumn(), r));
}

bool RecordGridWindow::selectRecord(qint64 recordId, const QString &fieldName)
{
    const Sheet &sheet = spdData->sheet();
    int col = 0;
    const QList<FieldInfo> &fields = Data1.columns();
    for (int i = 0; i < fields.size() && !fieldName.isEmpty(); ++i)
        if (fields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            col = i + 1;
    for (int c = 1; c <= sheet.columnCount() && (col < 1 || sheet.isColumnHidden(col)); ++c)
        col = c;
    for (int r = 1; r <= lastRecordRow(); ++r) {
        bool isNumber = false;
        if (sheet.isRowHidden(r) || sheet.cellText(1, r).toLongLong(&isNumber) != recordId || !isNumber)
            continue;
        spdData->setActiveCell(col, r);
        spdData->scrollToCell(col, r);
        spdData->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Filling and saving

void RecordGridWindow::fillGrid(const QString &recordSource, int extraRows, const QVariantList &parameters)
{
    Data1.setDatabaseName(gDatabase ? gDatabase->name() : QString());
    Data1.setRecordSource(recordSource, parameters);
    Sheet &sheet = spdData->sheet();
    // The old rows go before the new ones are read. Freed first, their memory
    // is taken again in order by the rows that replace them; freed after, two
    // generations of 100,000 rows lie interleaved on the heap, and reading
    // and filling took twice as long.
    Result<> refreshed;
    {
        // One change for the view, shown once the rows are in.
        Sheet::UpdateGuard batch(sheet);
        sheet.setRowCount(0);
        refreshed = Data1.refresh();
        // The columns get their style before the rows arrive: set afterwards,
        // it would visit every row.
        RecordGridFill::fillColumns(sheet, Data1.columns());
        sheet.setColumnHidden(1, true);
        // Amounts line up on the right, as in a spreadsheet.
        for (int c = 1; c <= sheet.columnCount(); ++c)
            if (sheet.style(sheet.columnStyleIndex(c)).type == CellType::Number)
                sheet.setHAlign(SheetRange::column(c), HAlign::Right);
        mdlSpreadHelper::SetColumnCaptions(columnInfos(Data1.columns()), *spdData);
        RecordGridFill::fillRows(sheet, Data1.rows(), extraRows);
    }
    Modified = false;
    if (!refreshed)
        Dialogs::show(this, refreshed.errorText(), Dialogs::Icon::Information);
}

int RecordGridWindow::lastRecordRow() const
{
    const int rows = spdData->sheet().rowCount();
    return m_design.entryRow ? rows - 1 : rows;
}

RecordSaveRules RecordGridWindow::saveRules() const
{
    RecordSaveRules rules;
    rules.marks = m_design.marks;
    rules.hiddenColumns = m_design.hiddenColumns;
    rules.values = m_design.values;
    rules.lastRow = lastRecordRow();
    rules.requiredFields = RequiredFields;
    return rules;
}

bool RecordGridWindow::showsWholeText(int col) const
{
    const Sheet &sheet = spdData->sheet();
    if (col < 1 || col > sheet.columnCount() || sheet.isColumnHidden(col))
        return false;
    const CellType type = sheet.style(sheet.columnStyleIndex(col)).type;
    if (type == CellType::Number || type == CellType::Date)
        return true;
    // Account numbers that differ only in their last digits look alike when cut.
    const QString field = sheet.columnFieldName(col);
    return std::any_of(m_design.wholeTextFields.cbegin(), m_design.wholeTextFields.cend(),
                       [&](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
}

void RecordGridWindow::growColumnTo(int col, int textPixels)
{
    constexpr int PaddingPixels = 8; // the text's margins in the cell and a little air
    if (textPixels <= 0)
        return;
    Sheet &sheet = spdData->sheet();
    const int twips = int(std::lround(Units::pixelsToTwips(textPixels + PaddingPixels, spdData->logicalDpiX())));
    if (twips > sheet.columnWidth(col))
        sheet.setColumnWidth(col, twips);
}

void RecordGridWindow::widenNumberColumnsToFit()
{
    Sheet &sheet = spdData->sheet();
    NumberFormat::Text buffer;
    for (int c = 1; c <= sheet.columnCount(); ++c) {
        if (!showsWholeText(c) || sheet.rowCount() < 1)
            continue;
        growColumnTo(c, widestText(sheet.cellStyle(c, 1).font(), [&](const auto &add) {
                         for (int r = 1; r <= sheet.rowCount(); ++r) {
                             prefetchRowsAhead(sheet, r);
                             add(sheet.displayText(c, r, &buffer));
                         }
                     }));
    }
}

void RecordGridWindow::widenColumnToFit(int col, int row)
{
    if (!showsWholeText(col))
        return;
    const Sheet &sheet = spdData->sheet();
    if (row < 1 || row > sheet.rowCount())
        return;
    growColumnTo(col, QFontMetrics(sheet.cellStyle(col, row).font()).horizontalAdvance(sheet.displayText(col, row)));
}

QList<int> RecordGridWindow::columnWidths() const
{
    QList<int> widths;
    const Sheet &sheet = spdData->sheet();
    for (int c = 1; c <= sheet.columnCount(); ++c)
        widths.append(sheet.columnWidth(c));
    return widths;
}

void RecordGridWindow::keepColumnWidths(const QList<int> &widths)
{
    Sheet &sheet = spdData->sheet();
    for (int c = 1; c <= qMin(int(widths.size()), sheet.columnCount()); ++c)
        if (widths.at(c - 1) != sheet.columnWidth(c))
            sheet.setColumnWidth(c, widths.at(c - 1));
    // Values that came back from the table longer than before still show whole.
    widenNumberColumnsToFit();
}

void RecordGridWindow::endEditBeforeSave()
{
    if (spdData->editMode())
        spdData->setEditMode(false);
}

bool RecordGridWindow::finishSave(bool ok, const QString &errorText, int col, int row)
{
    // Rows were written and their marks cleared: an undo could no longer say
    // what the table holds.
    spdData->clearUndoHistory();
    if (!ok) {
        Dialogs::show(this, errorText, Dialogs::Icon::Information);
        if (col > 0 && row > 0) {
            spdData->setActiveCell(col, row);
            spdData->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    Modified = false;
    return true;
}

bool RecordGridWindow::SaveData()
{
    endEditBeforeSave();
    const GridSaveResult result = RecordSaver(gDatabase, tableName()).save(spdData->sheet(), saveRules());
    return finishSave(result.ok(), result.errorText(), result.col, result.row);
}

// ---------------------------------------------------------------------------
// Commands

bool RecordGridWindow::Execute(const QString &sCmd, const QVariant &sPara)
{
    if (sCmd == QLatin1String("Paste")) {
        pasteClipboard();
    } else if (sCmd == QLatin1String("Save")) {
        // The refill sets the columns' widths from the fields again; the
        // widths the user saw (and set) stay.
        const QList<int> widths = columnWidths();
        if (SaveData()) {
            FillData();
            keepColumnWidths(widths);
        }
    } else if (sCmd == QLatin1String("Undo")) {
        const bool fromHistory = !spdData->editMode() && spdData->canUndo();
        mdlSpreadHelper::SpreadExecute(*spdData, sCmd, sPara);
        // The rows' marks are back as they were before the edit: the window
        // holds changes only while a row is still marked.
        if (fromHistory)
            Modified = hasModifiedRows();
    } else {
        mdlSpreadHelper::SpreadExecute(*spdData, sCmd, sPara);
    }
    return false;
}

void RecordGridWindow::pasteClipboard()
{
    if (spdData->editMode())
        return;
    // Growing the grid belongs to the paste: one step for Undo.
    GridView::EditGroup group(*spdData);
    if (m_design.entryRow) {
        // The grid grows so that the pasted lines fit and an entry row stays
        // below them. The clipboard's lines end with a carriage return, or
        // with a bare line feed when another program put them there.
        Sheet &sheet = spdData->sheet();
        const QString text = GridClipboard::systemText();
        const int pieces = int(text.count(QChar(13))) + 1;
        int needed = spdData->activeRow() + pieces - 1;
        if (const int last = spdData->pasteLastRow(); last > 0)
            needed = qMax(needed, last + 1);
        if (sheet.rowCount() < needed)
            sheet.setRowCount(needed);
    }
    spdData->paste();
}

// ---------------------------------------------------------------------------
// Closing and the next step

QString RecordGridWindow::saveQuestion() const
{
    return windowTitle() + QStringLiteral(":已经改变,保存修改吗?");
}

RecordGridWindow::SaveAnswer RecordGridWindow::askToSave()
{
    const auto answer = Dialogs::show(this, saveQuestion(), Dialogs::Icon::Question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return SaveData() ? SaveAnswer::Saved : SaveAnswer::Stay;
    if (answer == QMessageBox::No)
        return SaveAnswer::Discard;
    if (isVisible())
        spdData->setFocus(Qt::OtherFocusReason);
    return SaveAnswer::Stay;
}

bool RecordGridWindow::mayReplaceChanges()
{
    // A cell still being typed in is a change like any other: it goes into
    // the grid before the question.
    endEditBeforeSave();
    return !Modified || askToSave() != SaveAnswer::Stay;
}

void RecordGridWindow::closeEvent(QCloseEvent *event)
{
    // Whatever way the window is closed (its close box, the menus, another
    // account set, the end of the program), the same question.
    if (mayReplaceChanges())
        event->accept();
    else
        event->ignore();
}

void RecordGridWindow::cmdNext_Click()
{
    endEditBeforeSave();
    if (Modified)
        askToSave();
    if (Modified)
        return; // No, Cancel or a failed save: the changes stay with the user
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    WindowHost *host = WindowHost::current();
    const bool closed = host && host->mainFrame() ? host->unloadWindow(frame) : frame->close();
    if (closed)
        nextStep();
}
