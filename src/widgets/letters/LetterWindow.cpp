/*
 * Lets the user edit a letter template and an envelope template in two grids and see the letters
 * and envelopes generated from them for the open account set. SpdData holds the letter sheet and
 * SpdData2 the envelope sheet; they lie on top of each other, and the four tabs show one or the
 * other and switch between editing a template and viewing its generated content, which is made
 * anew each time a content tab is selected. Grid edits, formatting and Delete set Modified, and
 * edits on a content tab also set m_editedOutput; closing then asks whether to save, and saving
 * writes both templates back from their template tabs. Menu commands arrive through Execute. A
 * format painter is attached to the visible grid on each tab switch and on each activation of the
 * window's sub-window.
 */
#include "letters/LetterWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/Units.h"
#include "base/WaitCursor.h"
#include "base/WindowHost.h"
#include "data/Database.h"
#include "grid/BannerWidget.h"
#include "grid/cSpreadPainter.h"
#include "grid/GridView.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "grid/SheetPrinter.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

namespace {

// Positions of the design, in twips.
constexpr int TabGap = 45;          // between banner and tabs
// Positions are in twips; px turns them into pixels for the window's logical DPI, so the layout
// keeps its proportions on any screen.
constexpr int SheetLeft = 60;       // the sheets' left edge
constexpr int SheetGap = 30;        // between tabs and sheets
constexpr int BottomGap = 60;       // below the sheets
constexpr int NextRightGap = 60;    // cmdNext from the right edge
constexpr int NextWidth = 1500;
constexpr int NextHeight = 390;
constexpr int CheckGap = 60;        // between cmdCheck and cmdNext
constexpr int CheckWidth = 1500;
constexpr int SplitGap = 60;        // between cmdSplit and cmdCheck
constexpr int SplitWidth = 2200;

// Shown for six seconds when the window loads; SavedHint shows for three seconds after a save.
const QString OpeningHint = QStringLiteral("如果必要，你可以先修改信件模版和信封模版，以符合您的要求");
const QString SavedHint = QStringLiteral("模版修改已经保存");
// Added to the closing question only when generated letters or envelopes were edited.
const QString OutputNotKeptNote = QStringLiteral(
    "(“是”只保存信件模版和信封模版，生成的信件内容和信封内容中的修改不会保存；要留下它们，请先用“另存/导出”存成文件。)");



} // namespace

LetterWindow::LetterWindow(const Design &design, QWidget *parent) : QWidget(parent), m_design(design)
{
    setWindowTitle(design.caption);
    setAttribute(Qt::WA_DeleteOnClose);

    picBanner = new BannerWidget(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    picBanner->setTitle(design.caption);

    // The three buttons are children of the banner and are placed over it by layoutControls.
    cmdNext = new QPushButton(QStringLiteral("打印预览(&P)"), picBanner);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    connect(cmdNext, &QPushButton::clicked, this, &LetterWindow::cmdNext_Click);
    cmdCheck = new QPushButton(QStringLiteral("发函前检查"), picBanner);
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    connect(cmdCheck, &QPushButton::clicked, this, &LetterWindow::cmdCheck_Click);
    cmdSplit = new QPushButton(QStringLiteral("每封一个PDF文件(&M)…"), picBanner);
    cmdSplit->setObjectName(QStringLiteral("cmdSplit"));
    connect(cmdSplit, &QPushButton::clicked, this, &LetterWindow::cmdSplit_Click);

    // Only bank letters have a form chooser; the form chosen (m_bankForm) picks the letter
    // template file.
    if (design.kind == LetterKind::Bank)
        createFormChooser();

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(true);
    // selectedTab numbers these tabs from 1 in this order, and noteChange and spd_KeyDown treat
    // every tab from LetterContentTab on as output, so the two template tabs must come first.
    for (const char *caption : {"信件模版", "信封模版", "信件内容", "信封内容"})
        TabStrip1->addTab(QString::fromUtf8(caption));

    SpdData = new GridView(this);
    SpdData->setObjectName(QStringLiteral("SpdData"));
    SpdData2 = new GridView(this);
    SpdData2->setObjectName(QStringLiteral("SpdData2"));
    SpdData2->hide();

    // An edit of either sheet, on any tab, is a change the closing question
    // must know about (see Modified and editedOutput).
    for (GridView *spread : {SpdData, SpdData2}) {
        connect(spread, &GridView::cellChanged, this, [this](int, int) { noteChange(); });
        connect(spread, &GridView::editModeChanged, this, [this](int, int, bool mode, bool changeMade) {
            // Only leaving edit mode with a change counts; merely entering or leaving a cell does
            // not.
            if (!mode && changeMade)
                noteChange();
        });
    }
    for (GridView *spread : {SpdData, SpdData2}) {
        connect(spread, &GridView::keyDown, this,
                [this, spread](int key, Qt::KeyboardModifiers, bool &handled) { spd_KeyDown(spread, key, handled); });
        connect(spread, &GridView::mouseDown, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &, const QPoint &globalPos) {
                    spd_MouseDown(button, globalPos);
                });
        // The grid's clipboard and undo keys are the window's commands, as the edit menu sends them.
        connect(spread, &GridView::commandRequested, this, [this, spread](const QString &command, bool &handled) {
            // Both grids send commands, but only the visible one's run; a request from the hidden
            // grid is left unhandled.
            if (spread != visibleSpread())
                return;
            handled = true;
            Execute(command);
        });
    }

    resize(px(design.sizeTwips.width()), px(design.sizeTwips.height()));
    connectActivation();
    // Form_Load runs before the tabs' signal is connected, and it selects the first tab itself.
    Form_Load();
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
}

LetterWindow::~LetterWindow() = default;

// ---- loading ----------------------------------------------------------------------

void LetterWindow::Form_Load()
{
    const auto defaults = [](Sheet &sheet) { mdlSpreadHelper::InitSpreadDefaults(sheet); };
    // A missing or unreadable template leaves its sheet one empty row high;
    // the user can still lay out a new one and save it.
    MaxRowLetter = LetterTemplates::loadTemplate(letterSheet(), letterTemplatePath(), defaults).rows;
    // The envelope template is read from the open path, which can differ from the path it is saved
    // to.
    MaxRowEnv = LetterTemplates::loadTemplate(envelopeSheet(), envelopeOpenPath(), defaults).rows;
    // The maps are emptied here and filled again by each generation.
    m_maps.clear();
    // LastTab 0 matches no tab, so the TabStrip1_Click below is not skipped as a switch to the tab
    // already shown.
    LastTab = 0;
    TabStrip1_Click(); // the first tab is selected: the letter template shows
    FillData();
    if (WindowHost *host = WindowHost::current())
        host->WaitWindow(OpeningHint, 6000);
}

void LetterWindow::FillData()
{
}

QString LetterWindow::letterTemplatePath() const
{
    // A bank letter's template file depends on the chosen form; every other kind has one template
    // for its kind, with separate open and save paths.
    if (m_design.kind == LetterKind::Bank)
        return LetterTemplates::templatePath(LetterTemplates::bankLetterFileName(m_bankForm));
    return LetterTemplates::letterTemplatePath(m_design.kind);
}

QString LetterWindow::letterTemplateSavePath() const
{
    if (m_design.kind == LetterKind::Bank)
        return LetterTemplates::templateSavePath(LetterTemplates::bankLetterFileName(m_bankForm));
    return LetterTemplates::letterTemplateSavePath(m_design.kind);
}

QString LetterWindow::envelopeOpenPath() const
{
    // Every kind shares one envelope template.
    return LetterTemplates::envelopeOpenPath();
}

QString LetterWindow::envelopeSavePath() const
{
    return LetterTemplates::envelopeSavePath();
}

Sheet &LetterWindow::letterSheet()
{
    return SpdData->sheet();
}

Sheet &LetterWindow::envelopeSheet()
{
    return SpdData2->sheet();
}

cSpreadPainter *LetterWindow::painter() const
{
    return m_painter;
}

GridView *LetterWindow::visibleSpread() const
{
    // The grid that is not hidden: SpdData2 whenever SpdData is hidden.
    return SpdData->isHidden() ? SpdData2 : SpdData;
}

// ---- tabs -------------------------------------------------------------------------

int LetterWindow::selectedTab() const
{
    // Tabs are numbered from 1, so no selection (index -1) gives 0.
    return TabStrip1->currentIndex() + 1;
}

void LetterWindow::selectTab(int k)
{
    // Numbers outside the tabs present are ignored.
    if (k < 1 || k > TabStrip1->count())
        return;
    // No signal comes when the tab is already current, so the switch is run directly; it does
    // nothing if LastTab already equals k.
    if (TabStrip1->currentIndex() != k - 1)
        TabStrip1->setCurrentIndex(k - 1); // runs the tab switch
    else
        TabStrip1_Click();
}

void LetterWindow::TabStrip1_Click()
{
    const int k = selectedTab();
    // m_switching stops a second switch from starting while one is still running.
    if (k == LastTab || m_switching)
        return;
    m_switching = true;

    // Leaving a template tab fixes the template height: rows the user
    // inserted or deleted while editing count from now on.
    if (LastTab == LetterTemplateTab)
        MaxRowLetter = letterSheet().rowCount();
    else if (LastTab == EnvelopeTemplateTab)
        MaxRowEnv = envelopeSheet().rowCount();

    if (k == LetterTemplateTab || k == LetterContentTab) {
        SpdData2->hide();
        SpdData->show();
    } else {
        // The envelope sheet is cut back to its template height before either envelope tab shows,
        // dropping generated rows below it.
        envelopeSheet().setRowCount(MaxRowEnv);
        SpdData->hide();
        SpdData2->show();
    }

    switch (k) {
    case LetterTemplateTab:
        LetterTemplates::showTemplate(letterSheet(), MaxRowLetter);
        break;
    case EnvelopeTemplateTab:
        LetterTemplates::showTemplate(envelopeSheet(), MaxRowEnv);
        break;
    case LetterContentTab:
        // Content is shown without grid lines and is generated from the template rows each time
        // this tab is chosen.
        LetterTemplates::setGridLines(letterSheet(), false);
        Generate1();
        break;
    case EnvelopeContentTab:
        LetterTemplates::setGridLines(envelopeSheet(), false);
        Generate2();
        break;
    default:
        break;
    }

    // LastTab is only set at the end; the tab-leaving step above needs the tab that was shown.
    LastTab = qint16(k);
    m_switching = false;
    // Attached after the grids are switched, so the painter works on the grid now visible.
    AttachPainter();
}

// ---- generation -------------------------------------------------------------------

void LetterWindow::Generate1()
{
    // The shared pointer keeps the account set open for the whole generation even if gDatabase
    // changes meanwhile.
    const std::shared_ptr<Database> db = gDatabase;
    if (!db) {
        Dialogs::show(this, QStringLiteral("没有打开的帐套，无法生成信函。"), Dialogs::Icon::Information);
        return;
    }
    const RunResult result = [&] {
        const WaitCursor hourglass;
        return LetterRun::Generate1(m_design.kind, letterSheet(), MaxRowLetter, *db, m_maps, m_letters);
    }();
    // Set on every run, so a failed generation clears an earlier success.
    m_lettersMade = result.ok();
    if (!result)
        Dialogs::show(this, result.errorText(), Dialogs::Icon::Information);
}

void LetterWindow::Generate2()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db) {
        Dialogs::show(this, QStringLiteral("没有打开的帐套，无法生成信封。"), Dialogs::Icon::Information);
        return;
    }
    // Envelopes are broken into pages as the printer in use lays them out
    // (on envelope paper the run puts one envelope on each page).
    const PageLengthRows pageLength = [](const Sheet &sheet) {
        return PageLayout(sheet, SheetPrinter::paperFor(sheet.printSettings())).pageLengthInRows();
    };
    const RunResult result = [&] {
        const WaitCursor hourglass;
        return EnvelopeRun::Generate2(m_design.kind, envelopeSheet(), MaxRowEnv, *db, m_maps, pageLength);
    }();
    if (!result)
        Dialogs::show(this, result.errorText(), Dialogs::Icon::Information);
}

// ---- saving -----------------------------------------------------------------------

bool LetterWindow::saveSheet(const Sheet &sheet, const QString &path)
{
    const Result<> saved = SheetFile::save(sheet, path);
    if (!saved)
        Dialogs::show(this, QStringLiteral("模版没有保存：") + saved.errorText(), Dialogs::Icon::Error);
    return saved.ok();
}

void LetterWindow::noteChange()
{
    Modified = true;
    // Edits on a content tab are also marked, so the closing question can warn that they are not
    // kept.
    if (selectedTab() >= LetterContentTab)
        m_editedOutput = true;
}

bool LetterWindow::SaveTemplates()
{
    // Each template is written as a whole or not at all; a file that cannot
    // be written keeps its old content and the changes stay in the window.
    selectTab(LetterTemplateTab);
    if (!saveSheet(letterSheet(), letterTemplateSavePath()))
        return false;
    selectTab(EnvelopeTemplateTab);
    if (!saveSheet(envelopeSheet(), envelopeSavePath()))
        return false;
    // Both flags are cleared only after both templates were written.
    Modified = false;
    m_editedOutput = false;
    if (WindowHost *host = WindowHost::current())
        host->WaitWindow(SavedHint, 3000);
    return true;
}

QString LetterWindow::saveQuestion() const
{
    return windowTitle() + QStringLiteral(":已经改变,保存修改吗?");
}

QString LetterWindow::closingQuestion() const
{
    if (!m_editedOutput)
        return saveQuestion();
    // Saving puts the sheets back to their templates first, so what was
    // changed in the generated letters and envelopes cannot be kept: "是"
    // must not look as if it kept them.
    return saveQuestion() + QLatin1Char('\n') + OutputNotKeptNote;
}

// ---- commands ---------------------------------------------------------------------

bool LetterWindow::Execute(const QString &sCmd, const QVariant &sPara)
{
    // Print and preview are taken over only on the letter content tab; on any other tab they go to
    // the grid like any other command. The result is false for every command.
    if (sCmd == QLatin1String("Save")) {
        SaveTemplates();
    } else if (selectedTab() == LetterContentTab
               && (sCmd == QLatin1String("Print") || sCmd == QLatin1String("PrintPreview"))) {
        printLetters(sCmd == QLatin1String("PrintPreview"));
    } else if (sCmd == QLatin1String("ExportPdf")) {
        exportPdf();
    } else if (GridView *spread = visibleSpread()) {
        bool readOnly = false;
        // readOnly is false: the visible grid can be edited on every tab.
        mdlSpreadHelper::SpreadExecute(*spread, readOnly, sCmd, sPara);
    }
    return false;
}

void LetterWindow::cmdNext_Click()
{
    Execute(QStringLiteral("PrintPreview"));
}

void LetterWindow::spd_KeyDown(GridView *spread, int key, bool &handled)
{
    // On content tabs Delete is left to the grid's own handling.
    if (key != Qt::Key_Delete || selectedTab() >= LetterContentTab)
        return;
    // Delete empties the selected cells of a template; their formats stay.
    const SheetRange block = spread->selection();
    spread->sheet().clearRange(block, true);
    noteChange();
    handled = true;
}

void LetterWindow::spd_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button != Qt::RightButton)
        return;
    // A right click shows the host's PopEdit band at the mouse position.
    if (WindowHost *host = WindowHost::current())
        host->popupBand(QStringLiteral("PopEdit"), globalPos);
}

// ---- format tool bar --------------------------------------------------------------

void LetterWindow::AttachPainter()
{
    // The old painter is deleted before a new one is made, so only one painter follows this
    // window's grids.
    delete m_painter.data();
    auto *painter = new cSpreadPainter(this);
    painter->setSpreadControl(visibleSpread());
    // Several letter windows can be open; a painter acts only while its own window is the active
    // document.
    painter->setActsWhen([this] { return isActiveLetterWindow(); });
    if (WindowHost *host = WindowHost::current(); host && host->menuBar())
        painter->setAB(host->menuBar());
    // Formatting a sheet, or inserting and deleting its rows and columns,
    // changes it as much as typing does.
    connect(painter, &cSpreadPainter::sheetChanged, this, [this] { noteChange(); });
    // Filling the font boxes only when active keeps them showing another active window's cell.
    if (isActiveLetterWindow())
        painter->FillFont();
    m_painter = painter;
}

void LetterWindow::ShowFormatBar(bool on)
{
    if (WindowHost *host = WindowHost::current())
        host->showFormatBar(on);
}

bool LetterWindow::isActiveLetterWindow() const
{
    // Without a host no window counts as active.
    WindowHost *host = WindowHost::current();
    return host && host->activeDocument() == this;
}

void LetterWindow::connectActivation()
{
    // Without a host window area, activation is never tracked here, so Form_Activate is not run by
    // this path.
    if (WindowHost *host = WindowHost::current(); host && host->windowArea())
        connect(host->windowArea(), &QMdiArea::subWindowActivated, this, &LetterWindow::onSubWindowActivated);
}

void LetterWindow::onSubWindowActivated(QMdiSubWindow *sub)
{
    // Only a window that sits in an MDI sub-window reacts to activation.
    auto *mine = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!mine)
        return;
    if (sub == mine) {
        // m_activeChild makes Form_Activate run once per activation, not for each repeated signal.
        if (!m_activeChild) {
            m_activeChild = true;
            Form_Activate();
        }
        return;
    }
    // The program lost the focus to another program or a dialog: this stays
    // the window the user works in.
    if (!sub && mine->mdiArea() && mine->mdiArea()->currentSubWindow() == mine)
        return;
    if (m_activeChild) {
        m_activeChild = false;
        // Another letter window shows the bar again itself.
        if (!(sub && qobject_cast<LetterWindow *>(sub->widget())))
            ShowFormatBar(false);
    }
}

void LetterWindow::Form_Activate()
{
    // Laid out again on activation, then the format bar is shown and a painter attached to the
    // visible grid.
    layoutControls();
    ShowFormatBar(true);
    AttachPainter();
}

// ---- closing ----------------------------------------------------------------------

void LetterWindow::closeEvent(QCloseEvent *event)
{
    // A cell still being typed in is a change like any other.
    for (GridView *spread : {SpdData, SpdData2})
        if (spread->editMode())
            spread->setEditMode(false);
    if (Modified) {
        const auto answer = Dialogs::show(this, closingQuestion(), Dialogs::Icon::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or the question closed any other way, keeps the window open and puts the focus
        // back on the letter grid.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            event->ignore();
            if (isVisible())
                SpdData->setFocus();
            return;
        }
        // A failed save keeps the window open so the changes are not lost.
        if (answer == QMessageBox::Yes && !SaveTemplates()) {
            event->ignore();
            return;
        }
    }
    m_maps.clear();
    delete m_painter.data();
    // The format bar is hidden only if this window was the one using it.
    if (m_activeChild || isActiveLetterWindow())
        ShowFormatBar(false);
    m_activeChild = false;
    event->accept();
}

// ---- layout -----------------------------------------------------------------------

int LetterWindow::px(int twips) const
{
    // The vertical DPI is used for both axes; at 96 dpi, 15 twips make one pixel.
    return qRound(Units::twipsToPixels(twips, logicalDpiY()));
}

void LetterWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hidden windows are not laid out; showEvent lays them out when they appear.
    if (isVisible())
        layoutControls();
}

void LetterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutControls();
}

void LetterWindow::layoutControls()
{
    if (!isVisible())
        return;
    const int w = width();
    const int h = height();
    const int bannerHeight = px(BannerWidget::HeightTwips);
    picBanner->setGeometry(0, 0, w, bannerHeight);
    // At 96 dpi in a window 1000 pixels wide, the 60-twip gap is 4 pixels and the 1500-twip width
    // 100, so cmdNext starts at x 896, centred in the banner's height.
    cmdNext->setGeometry(w - px(NextRightGap) - px(NextWidth), (bannerHeight - px(NextHeight)) / 2,
                         px(NextWidth), px(NextHeight));
    // cmdCheck and then cmdSplit are placed leftwards from cmdNext, on its top and with its
    // height.
    cmdCheck->setGeometry(cmdNext->x() - px(CheckGap) - px(CheckWidth), cmdNext->y(), px(CheckWidth),
                          px(NextHeight));
    cmdSplit->setGeometry(cmdCheck->x() - px(SplitGap) - px(SplitWidth), cmdNext->y(), px(SplitWidth),
                          px(NextHeight));
    layoutFormChooser();
    const int tabTop = bannerHeight + px(TabGap);
    const int tabHeight = TabStrip1->sizeHint().height();
    TabStrip1->setGeometry(0, tabTop, w, tabHeight);
    const int left = px(SheetLeft);
    const int top = tabTop + tabHeight + px(SheetGap);
    // Clamped at 0 so a very small window gives the grids no negative size.
    const int sheetWidth = std::max(0, w - 2 * left);
    const int sheetHeight = std::max(0, h - top - px(BottomGap));
    SpdData->setGeometry(left, top, sheetWidth, sheetHeight);
    // Both grids get the same place; the tab switch shows one and hides the other.
    SpdData2->setGeometry(left, top, sheetWidth, sheetHeight);
}
