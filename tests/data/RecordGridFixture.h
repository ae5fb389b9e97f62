#pragma once

// Shared by the tests of the input windows: a real program (Application with
// its main window) on a real account set, and the ways a user acts on a grid.

#include "AccountSetFixture.h"
#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/Database.h"
#include "data/RecordGridWindow.h"
#include "data/Recordset.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include <sqlite3.h>

// The program as it runs, noting the operations that lead out of the input
// windows (the letter windows and the next steps).
class EntryApplication : public Application
{
public:
    QStringList calls;

    ~EntryApplication() override
    {
        if (gApplication == this)
            gApplication = nullptr;
    }
    void SetCustomerData() override { calls << "SetCustomerData"; Application::SetCustomerData(); }
    void SetBankData() override { calls << "SetBankData"; Application::SetBankData(); }
    void SetBankInputLoan() override { calls << "SetBankInputLoan"; Application::SetBankInputLoan(); }
    void SetBankInputOther() override { calls << "SetBankInputOther"; Application::SetBankInputOther(); }
    void WLPrintLetter() override { calls << "WLPrintLetter"; }
    void BankPrintLetter() override { calls << "BankPrintLetter"; }
    void toolBankPrintLetter() override { calls << "toolBankPrintLetter"; }
};

// One running program with one account set open.
class RecordGridFixture
{
public:
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    std::unique_ptr<EntryApplication> app;
    QString path;

    // Builds an account set from the named fixtures (or copies the demo
    // engagement when fixtures is {"demo"}), opens it and starts the program.
    bool start(const QStringList &fixtures)
    {
        TestSupport::makeProgramFolder(programDir);
        {
            QSettings settings;
            settings.clear();
        }
        static int counter = 0;
        path = dataDir.filePath(QStringLiteral("set%1.cfz").arg(++counter));
        if (fixtures == QStringList{"demo"}) {
            if (!QFile::copy(programDir.filePath("demo.cfz"), path))
                return false;
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        } else if (!AccountSetFixture::build(path, fixtures)) {
            return false;
        }
        Result<std::shared_ptr<Database>> r = Database::open(path);
        gDatabase = r.valueOr(nullptr);
        if (!gDatabase) {
            qWarning("%s", qPrintable(r.errorText()));
            return false;
        }
        app = std::make_unique<EntryApplication>();
        gApplication = app.get();
        app->StartUp();
        return QTest::qWaitForWindowExposed(app->mainWindow());
    }

    ~RecordGridFixture() { stop(); }

    void stop()
    {
        if (app) {
            // Nothing may ask on the way out.
            for (QWidget *w : app->mainWindow()->childWindows())
                if (auto *g = dynamic_cast<RecordGridWindow *>(w))
                    g->Modified = false;
            app.reset();
        }
        gDatabase.reset();
    }

    frmMain *main() const { return app->mainWindow(); }

    template<class T>
    T *window() const
    {
        return main()->findChildWindow<T>();
    }

    // Rows of a query, fields joined by "|".
    QStringList rows(const QString &sql) const { return AccountSetFixture::rows(*gDatabase, sql); }

    // How many rows the connection has written so far.
    static qint64 changes() { return sqlite3_total_changes64(gDatabase->handle()); }
};

namespace GridUser {

// The first row whose column col shows text; 0 when none.
inline int rowOf(const Sheet &s, int col, const QString &text)
{
    for (int r = 1; r <= s.rowCount(); ++r)
        if (s.cellText(col, r) == text)
            return r;
    return 0;
}

// Types text into a cell as a user does: the cell becomes active, the first
// key opens the editor, Enter closes it.
inline bool type(GridView *grid, int col, int row, const QString &text)
{
    if (!grid->setActiveCell(col, row)) {
        qWarning("type: cell %d,%d not active", col, row);
        return false;
    }
    grid->setFocus();
    QTableView *table = grid->tableView();
    QTest::keyClick(table, Qt::Key_F2);
    if (!grid->editMode()) {
        qWarning("type: no editor at %d,%d", col, row);
        return false;
    }
    QWidget *editor = QApplication::focusWidget();
    if (!editor) {
        qWarning("type: no focus");
        return false;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    // Chinese comes from an input method as committed text; the rest is keyed.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(editor, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(editor, &commit);
        }
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Whether it closed in time is what the lines below report.
    static_cast<void>(QTest::qWaitFor([grid] { return !grid->editMode(); }));
    if (grid->editMode())
        qWarning("type: editor %s still open", editor->metaObject()->className());
    return !grid->editMode();
}

// The cases of the closing question every input window asks: whether the
// grid holds changes, the answer given, and whether the question was asked,
// the window closed and the changes written.
inline void addClosingCases()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing changed") << false << 0 << false << true << false;
    QTest::newRow("Yes") << true << int(QMessageBox::Yes) << true << true << true;
    QTest::newRow("No") << true << int(QMessageBox::No) << true << true << false;
    QTest::newRow("Cancel") << true << int(QMessageBox::Cancel) << true << false << false;
}

// Presses a key on the grid (not in an editor).
inline void press(GridView *grid, Qt::Key key)
{
    grid->setFocus();
    QTest::keyClick(grid->tableView(), key);
}

// The ways a user starts an edit command on the active cell of a grid: its
// key on the widget that has the focus (Key), the other key of paste
// (Shift+Insert, OtherKey), the main window's 编辑 menu (Menu), the grid's
// pop-up menu after a right click on the active cell (PopUp).
enum class Way { Key, OtherKey, Menu, PopUp };

inline QAction *actionByText(const QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The entry of the menu bar's 编辑 menu with that caption.
inline QAction *editMenuAction(frmMain *main, const QString &caption)
{
    BarTool *edit = main->AB()->band(QStringLiteral("mnuMenuBar"))->tool(QStringLiteral("toolEdit"));
    return edit && edit->action() && edit->action()->menu() ? actionByText(edit->action()->menu(), caption) : nullptr;
}

// Runs the edit command with caption ("粘贴(&P)", "撤消(&U)", "清除(&A)", ...)
// the given way; false when that way does not exist or did not open.
inline bool runEdit(frmMain *main, GridView *grid, const QString &caption, Way way)
{
    grid->setFocus();
    QWidget *focus = QApplication::focusWidget();
    switch (way) {
    case Way::Key:
    case Way::OtherKey: {
        if (!focus)
            return false;
        if (caption == QStringLiteral("粘贴(&P)"))
            way == Way::Key ? QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier)
                            : QTest::keyClick(focus, Qt::Key_Insert, Qt::ShiftModifier);
        else if (caption == QStringLiteral("复制(&C)"))
            way == Way::Key ? QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier)
                            : QTest::keyClick(focus, Qt::Key_Insert, Qt::ControlModifier);
        else if (caption == QStringLiteral("剪切(&T)"))
            QTest::keyClick(focus, Qt::Key_X, Qt::ControlModifier);
        else if (caption == QStringLiteral("撤消(&U)"))
            QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        else
            return false;
        return true;
    }
    case Way::Menu: {
        QAction *action = editMenuAction(main, caption);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    case Way::PopUp: {
        QTableView *table = grid->tableView();
        const QModelIndex cell = table->currentIndex();
        const QPoint at = table->visualRect(cell).center();
        QTest::mouseClick(table->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QMenu *menu = main->AB()->band(QStringLiteral("PopEdit"))->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        QAction *action = actionByText(menu, caption);
        const bool ok = action && action->isEnabled();
        if (ok)
            action->trigger();
        menu->hide();
        return ok;
    }
    }
    return false;
}

// Saves the active window with the tool bar's 保存 button.
inline void saveWithToolBar(frmMain *main)
{
    main->AB()->band(QStringLiteral("barStandard"))->tool(QStringLiteral("toolSave"))->action()->trigger();
}

} // namespace GridUser
