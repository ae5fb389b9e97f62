#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <functional>

class Application;
class BarBand;
class BarLayer;
class BarTool;
class QMdiArea;
class QMdiSubWindow;

// The MDI frame of the program: the bar (menu bar, tool bars, quick panel,
// pop-up menus, status bar) and the workspace holding every document window.
// It routes every click of the bar through its dispatcher to the Application
// or to the active document window, and keeps its placement between runs.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Loading the window restores its saved placement (it is not shown yet).
    explicit frmMain(Application *application, QWidget *parent = nullptr);
    ~frmMain() override;

    // The bar ("AB"): find bands and tools by name, listen to their clicks.
    BarLayer *AB() const { return m_bar; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // Brings menus, quick panel and status bar up to the open/closed state of
    // the account set (gDatabase), the engagement globals and the recent files.
    void RefreshUI();
    // Writes the status panel "Msg" and shows it at once; "" shows "就绪".
    void SetMessage(const QString &sMessage);

    // --- Document windows -------------------------------------------------
    // Puts a document window into the workspace and shows it. The window
    // implements ChildWindow to take part in command routing; it may refuse
    // to close by ignoring its close event.
    QMdiSubWindow *addChild(QWidget *child);
    // The document window the user works in (the current one of the
    // workspace even while the program is not the active application).
    QWidget *activeChild() const;
    // Brings a document window to the front and gives it the focus.
    void activateChild(QWidget *child);
    // The document windows in the order they were opened.
    QList<QWidget *> childWindows() const;
    // The first document window of a type (a window class or an interface
    // such as ChildWindow) that satisfies a condition.
    template <class T>
    T *findChildWindow(const std::function<bool(T *)> &match = {}) const
    {
        for (QWidget *w : childWindows())
            if (T *t = dynamic_cast<T *>(w); t && (!match || match(t)))
                return t;
        return nullptr;
    }

    // --- Loaded windows ---------------------------------------------------
    // Windows other than the main window that count as loaded: the
    // workspace's sub-windows and the top-level windows registered here (the
    // wait window), in the order they were loaded.
    QList<QWidget *> loadedWindows() const;
    // Registers a top-level window (owned by this one) so that closing all
    // windows unloads it too; it is deleted when it closes.
    void trackWindow(QWidget *window);
    // Closes one loaded window; false when it refused.
    bool unloadWindow(QWidget *window);

    // --- Bar services for child windows ------------------------------------
    // Opens a pop-up band ("PopEdit", "PopSelectCheck", ...) at a screen point.
    void popupBand(const QString &bandName, const QPoint &globalPos);
    // Shows or hides the format tool bar "barFormat" together with the
    // row/column entry "toolSpreadColRow".
    void ShowFormatBar(bool on);

    // --- Dispatcher ---------------------------------------------------------
    // Acts on a clicked tool by its name (and, for recent files, its tag).
    void dispatchTool(const QString &toolName, const QString &tag = QString());

    // --- Arrangement of the document windows -------------------------------
    void cascade();
    void tileHorizontally(); // one above the other, each the full width
    void tileVertically();   // side by side, each the full height
    void arrangeIcons();     // minimised windows in a row along the bottom

    // Where the window stands, read from and written to the settings.
    void restorePlacement();
    void savePlacement();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    QMenu *createPopupMenu() override;

private:
    void AB_ToolClick(BarTool *tool);
    void AB_BandOpen(BarBand *band);
    void AB_MouseEnter(BarTool *tool);
    void AB_MouseExit(BarTool *tool);
    void fillRecentFiles(BarBand *popMRU);
    void updateWindowListTools();
    bool isAccountSetOpen() const;

    Application *m_app;
    BarLayer *m_bar = nullptr;
    QMdiArea *m_mdi = nullptr;
    QList<QPointer<QWidget>> m_loaded;
    QSize m_pendingOuterSize; // restored outer size, corrected once the frame is known
    QSize m_restoredSize;     // the size set for it: a user's resize meanwhile wins
    int m_frameTries = 0;     // looks at the frame so far
    void takeFrameOffRestoredSize();
};
