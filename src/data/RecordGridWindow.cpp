/*
 * An MDI child window that shows a table's records in a GridView below a banner with buttons, all
 * shaped by a Design. Grid signals mark rows through RecordMarks and set Modified. Delete hides a
 * row rather than removing it. fillGrid loads through the DataControl Data1 and RecordGridFill,
 * and SaveData passes the sheet and saveRules to RecordSaver. Closing the window, or cmdNext, asks
 * to save while Modified is set. cmdNext runs nextStep only once the frame has really closed.
 */
#include "data/RecordGridWindow.h"

#include "data/Database.h"
#include "data/RecordGridFill.h"
#include "data/RecordMarks.h"
#include "grid/BannerWidget.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "grid/mdlSpreadHelper.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Units.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPushButton>

#include <cmath>

namespace {

// Gaps in twips, turned into pixels at the window's DPI by px.
constexpr int ButtonGapTwips = 60;
constexpr int BottomGapTwips = 60;

// Copies name, type, size, caption and description of each field, in order, for SetColumnCaptions.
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
    if (gApplication && gApplication->isMainWindowLoaded())
        setWindowIcon(gApplication->mainWindow()->windowIcon());

    picBanner = new BannerWidget(this, design.bannerPicture);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    picBanner->setTitlePositions(design.label1Twips, QPoint(120, 45));
    picBanner->setTitle(design.bannerTitle);

    spdData = new GridView(this);
    spdData->setObjectName(QStringLiteral("spdData"));
    // The grid starts at x 0 directly below the banner. applyLayout uses its x as the margin on
    // both sides.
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

    resize(sizeHint());
}

QSize RecordGridWindow::sizeHint() const
{
    // At 96 dpi, a design of 9600 by 7200 twips gives 640 by 480 pixels.
    return QSize(px(m_design.sizeTwips.width()), px(m_design.sizeTwips.height()));
}

RecordGridWindow::~RecordGridWindow() = default;

int RecordGridWindow::px(int twips) const
{
    // Twips are 1/1440 inch, so 60 twips at 96 dpi give 4 pixels.
    return qRound(Units::twipsToPixels(twips, logicalDpiX()));
}

// ---------------------------------------------------------------------------
// Buttons and layout

QPushButton *RecordGridWindow::addButton(const QString &objectName, const QString &text, int widthTwips,
                                         int heightTwips)
{
    // The button sits on the banner. Its size is kept in twips so applyLayout can recompute pixels
    // at the current DPI.
    auto *button = new QPushButton(text, picBanner);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->resize(px(widthTwips), px(heightTwips));
    m_buttons.append({button, QSize(widthTwips, heightTwips)});
    return button;
}

QPushButton *RecordGridWindow::addNextButton(const QString &text, int widthTwips, int heightTwips)
{
    cmdNext = addButton(QStringLiteral("cmdNext"), text, widthTwips, heightTwips);
    connect(cmdNext, &QPushButton::clicked, this, &RecordGridWindow::cmdNext_Click);
    return cmdNext;
}

void RecordGridWindow::setBannerTitle(const QString &title)
{
    picBanner->setTitle(title);
}

// Runs on resize, on show and when the window becomes active. A hidden window is skipped unless
// the design asks for layout while hidden.
void RecordGridWindow::applyLayout()
{
    if (!isVisible() && !m_design.layoutWhileHidden)
        return;
    const int w = width();
    const int h = height();
    picBanner->setGeometry(0, 0, w, picBanner->height());
    const int left = spdData->x();
    const int top = picBanner->height();
    // qMax keeps the sizes from going negative when the window is smaller than the banner plus the
    // bottom gap.
    spdData->setGeometry(left, top, qMax(0, w - 2 * left), qMax(0, h - top - px(BottomGapTwips)));
    int right = w - px(m_design.nextButtonMarginTwips);
    // Buttons go right to left in the order they were added, so the first added is rightmost. At
    // 800 px width, a 4 px margin and an 80 px button give x 716, and the next button ends at 712.
    for (const BannerButton &b : std::as_const(m_buttons)) {
        const QSize size(px(b.twips.width()), px(b.twips.height()));
        const int x = right - size.width();
        // Each button is centred vertically in the banner, and its top is never above 0.
        b.button->setGeometry(x, qMax(0, (picBanner->height() - size.height()) / 2), size.width(), size.height());
        right = x - px(ButtonGapTwips);
    }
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

// Any cell change marks its row and the window as modified.
void RecordGridWindow::spdData_Change(int col, int row)
{
    Q_UNUSED(col);
    setRowModified(row);
    Modified = true;
}

void RecordGridWindow::spdData_EditMode(int col, int row, bool mode, bool changeMade)
{
    Q_UNUSED(col);
    Q_UNUSED(mode);
    // Leaving edit mode without a change marks nothing.
    if (!changeMade)
        return;
    setRowModified(row);
    Modified = true;
    // Typing into the entry row makes it a record; a new entry row appears below.
    Sheet &sheet = spdData->sheet();
    // With an entry row, it is the sheet's last row (rows count from 1). Typing there turns it
    // into a record, and the added row becomes the new entry row.
    if (m_design.entryRow && row == sheet.rowCount())
        sheet.setRowCount(sheet.rowCount() + 1);
}

void RecordGridWindow::spdData_KeyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled)
{
    Q_UNUSED(modifiers);
    // Delete acts only outside edit mode, so while typing it still edits the cell text.
    if (key != Qt::Key_Delete || spdData->editMode())
        return;
    handled = true;
    deleteActiveRow();
}

void RecordGridWindow::spdData_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton && gApplication && gApplication->isMainWindowLoaded())
        gApplication->mainWindow()->popupBand(QStringLiteral("PopEdit"), globalPos);
}

bool RecordGridWindow::isRecordRow(int row) const
{
    const Sheet &sheet = spdData->sheet();
    // Record rows are 1 to rowCount, minus the trailing entry row when the design has one. Hidden
    // rows, which were deleted, do not count.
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
    // The row stays in the sheet, hidden and marked modified, rather than being removed.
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

// ---------------------------------------------------------------------------
// Filling and saving

void RecordGridWindow::fillGrid(const QString &recordSource, int extraRows)
{
    // Without a global database the name is empty, so refresh fails. Its message is shown only
    // after the grid has been filled.
    Data1.setDatabaseName(gDatabase ? gDatabase->name() : QString());
    Data1.setRecordSource(recordSource);
    const DbResult refreshed = Data1.refresh();
    Sheet &sheet = spdData->sheet();
    // Filled even after a failed refresh: Data1 then holds no columns or rows, and the grid shows
    // only the extra rows.
    RecordGridFill::fill(sheet, Data1, extraRows);
    // Column 1 is always hidden.
    sheet.setColumnHidden(1, true);
    mdlSpreadHelper::SetColumnCaptions(columnInfos(Data1.columns()), *spdData);
    // A fresh fill counts as unchanged.
    Modified = false;
    if (!refreshed)
        Dialogs::show(this, refreshed.errorText, Dialogs::Icon::Information);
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

// Only widens, never narrows. The cell type and font come from row 1 of each column. The widest
// displayed text plus 8 pixels is converted to twips, the unit the column width is compared in.
void RecordGridWindow::widenNumberColumnsToFit()
{
    Sheet &sheet = spdData->sheet();
    constexpr int PaddingPixels = 8;
    for (int c = 1; c <= sheet.columnCount(); ++c) {
        if (sheet.isColumnHidden(c) || sheet.rowCount() < 1)
            continue;
        const CellType type = sheet.cellType(c, 1);
        if (type != CellType::Number && type != CellType::Date)
            continue;
        const QFontMetrics metrics(sheet.cellStyle(c, 1).font());
        int widest = 0;
        for (int r = 1; r <= sheet.rowCount(); ++r)
            widest = qMax(widest, metrics.horizontalAdvance(sheet.displayText(c, r)));
        const int twips = int(std::lround(Units::pixelsToTwips(widest + PaddingPixels, spdData->logicalDpiX())));
        if (widest > 0 && twips > sheet.columnWidth(c))
            sheet.setColumnWidth(c, twips);
    }
}

void RecordGridWindow::endEditBeforeSave()
{
    // Ends the cell edit so the typed text is in the sheet before it is saved or asked about.
    if (spdData->editMode())
        spdData->setEditMode(false);
}

// On failure the message is shown, and the cursor goes to the failing cell when both col and row
// are positive. Only success clears Modified.
bool RecordGridWindow::finishSave(bool ok, const QString &errorText, int col, int row)
{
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
    // The sheet is saved with the design's marks, hidden columns and values, the last record row
    // and RequiredFields.
    const RecordSaveResult result = RecordSaver(gDatabase, tableName()).save(spdData->sheet(), saveRules());
    return finishSave(result.ok(), result.errorText(), result.col, result.row);
}

// ---------------------------------------------------------------------------
// Commands

bool RecordGridWindow::Execute(const QString &sCmd, const QVariant &sPara)
{
    // Every command returns false. Commands other than Paste and Save go to SpreadExecute.
    if (sCmd == QLatin1String("Paste")) {
        if (!spdData->editMode())
            spdData->paste();
    } else if (sCmd == QLatin1String("Save")) {
        // After a successful save the grid is reloaded through FillData.
        if (SaveData())
            FillData();
    } else {
        mdlSpreadHelper::SpreadExecute(*spdData, sCmd, sPara);
    }
    return false;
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
    // A failed save counts as Stay, so closing stops and the changes remain.
    if (answer == QMessageBox::Yes)
        return SaveData() ? SaveAnswer::Saved : SaveAnswer::Stay;
    // Discard leaves Modified set. closeEvent still closes, but cmdNext does not go on.
    if (answer == QMessageBox::No)
        return SaveAnswer::Discard;
    if (isVisible())
        spdData->setFocus(Qt::OtherFocusReason);
    return SaveAnswer::Stay;
}

void RecordGridWindow::closeEvent(QCloseEvent *event)
{
    // Whatever way the window is closed (its close box, the menus, another
    // account set, the end of the program), a cell still being typed in is a
    // change like any other: it goes into the grid before the question.
    endEditBeforeSave();
    // The close goes ahead when nothing changed, after a save, or after No. Cancel or a failed
    // save keeps the window open.
    if (!Modified || askToSave() != SaveAnswer::Stay)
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
    // Inside an MDI area the subwindow frame is closed rather than only this widget. It is closed
    // through the main window's unloadWindow when one is loaded, or with a plain close otherwise.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    const bool closed = gApplication && gApplication->isMainWindowLoaded()
                            ? gApplication->mainWindow()->unloadWindow(frame)
                            : frame->close();
    // nextStep runs only when the close was accepted.
    if (closed)
        nextStep();
}
