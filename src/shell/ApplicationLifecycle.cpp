// Account-set lifecycle: new, open, close and compact an account set.

#include "shell/Application.h"

#include "data/AccountSetFiles.h"
#include "data/AccountSetSchema.h"
#include "data/Database.h"
#include "shell/AccountSetFolder.h"
#include "shell/Dialogs.h"
#include "shell/cMRUFileList.h"
#include "shell/frmMain.h"
#include "shell/mdlCommon.h"
#include "shell/mdlGlobalHZ.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <exception>

namespace {

// Both file dialogs offer account sets first, then all files.
const QString AccountSetFilter = QStringLiteral("卓衡审计函证帐套(*.cfz);;所有文件 (*.*)");
const QString AccountSetEntry = QStringLiteral("卓衡审计函证帐套(*.cfz)");
const QString AccountSetSuffix = QStringLiteral("cfz");

// Runs one step whose failure must not stop the steps after it.
template <class Step>
void tolerant(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    } catch (...) {
    }
}

// The path of the account set that is open now, or "".
QString openAccountSetPath()
{
    return gDatabase && gDatabase->isOpen() ? gDatabase->name() : QString();
}

// Releases the freeze of the main window's drawing however the steps end.
class DrawingFreeze
{
public:
    explicit DrawingFreeze(QWidget *w) : m_w(w)
    {
        if (m_w)
            m_w->setUpdatesEnabled(false);
    }
    ~DrawingFreeze()
    {
        if (m_w)
            m_w->setUpdatesEnabled(true);
    }
    DrawingFreeze(const DrawingFreeze &) = delete;
    DrawingFreeze &operator=(const DrawingFreeze &) = delete;

private:
    QPointer<QWidget> m_w;
};

// The hourglass for the length of a long step.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void Application::NewAccount()
{
    NewBlankAccount();
}

void Application::NewBlankAccount()
{
    frmMain *main = mainWindow();
    QString entry = AccountSetEntry;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("新建");
    request.filter = AccountSetFilter;
    request.defaultSuffix = AccountSetSuffix;
    request.confirmOverwrite = true;
    request.selectedFilter = &entry;
    request.directory = AccountSetFolder::last();
    const QString chosen = Dialogs::instance().saveFile(main, request);
    if (chosen.isEmpty())
        return;
    AccountSetFolder::remember(mdlCommon::TrimAtNull(chosen));

    const QString target = mdlCommon::TrimAtNull(chosen);
    const QString openSet = openAccountSetPath();
    // The copy goes to a temporary file renamed over the target, and plain
    // permissions replace the template's, so the new set is always writable.
    const DbResult copied = AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(), target, openSet);
    if (!copied) {
        if (AccountSetFiles::isSameFile(target, openSet)) {
            // The open account set is not overwritten under its own connection.
            Dialogs::show(main, copied.errorText, Dialogs::Icon::Information);
        } else {
            QString text = QStringLiteral("复制文件失败!");
            if (!copied.errorText.isEmpty())
                text += QLatin1Char('\n') + copied.errorText;
            Dialogs::show(main, text, Dialogs::Icon::Error);
        }
        return;
    }
    DoOpenDB(target);
}

void Application::DoOpenDBDlg()
{
    QString entry = AccountSetEntry;
    Dialogs::FileRequest request;
    request.filter = AccountSetFilter;
    request.defaultSuffix = AccountSetSuffix;
    request.confirmOverwrite = false;
    request.selectedFilter = &entry;
    // Both dialogs start where the user last chose an account set.
    request.directory = AccountSetFolder::last();
    const QString chosen = Dialogs::instance().openFile(mainWindow(), request);
    if (chosen.isEmpty())
        return;
    AccountSetFolder::remember(chosen);
    DoOpenDB(chosen);
}

void Application::DoOpenDB(const QString &sFileName)
{
    frmMain *main = mainWindow();

    // 1. A window that refuses to close stops the open without a word.
    if (!CloseWindows())
        return;

    // 2, 3. The previous account set stays when the new one cannot be opened.
    DbResult opened;
    std::shared_ptr<Database> db = Database::open(sFileName, &opened);
    if (!db) {
        Dialogs::show(main, QStringLiteral("打开帐套数据库出错!") + opened.errorText, Dialogs::Icon::Error);
        return;
    }

    // 4. The previous account set is let go, not compacted.
    gDatabase = std::move(db);

    // An account set from an older blank template gets the reply table; one
    // that cannot be written works on without it (the reply windows say so).
    tolerant([&] { AccountSetSchema::ensureReplyTable(*gDatabase); });

    // From here on each step runs even when one before it failed.
    tolerant([&] { LoadProjectInfo(); });
    {
        DrawingFreeze freeze(main);
        tolerant([&] { main->RefreshUI(); });
        tolerant([&] { SetCustomer(); });
        tolerant([&] { SetBank(); });
        // The counterparty editor ends up in front with the focus.
        tolerant([&] { SetCustomer(); });
    }
    tolerant([&] {
        cMRUFileList mru;
        mru.setMaxFileCount(8);
        mru.Load();
        mru.AddFile(sFileName);
        mru.Save();
    });
}

void Application::LoadProjectInfo()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db)
        return;
    QWidget *owner = mainWindow();
    ProjectInfo info;
    DbResult read = AccountSetFiles::loadProjectInfo(*db, &info);
    if (!read) {
        Dialogs::show(owner, read.errorText, Dialogs::Icon::Information);
        return;
    }
    if (!info.hasRow) {
        // A new account set: the user enters the engagement first.
        SetBaseInfHZ();
        // Read again, so the status bar shows what was just entered and not
        // the engagement of an account set opened before.
        read = AccountSetFiles::loadProjectInfo(*db, &info);
        if (!read) {
            Dialogs::show(owner, read.errorText, Dialogs::Icon::Information);
            return;
        }
        if (!info.hasRow) {
            info.businessYear = 0;
            info.clientName.clear();
        }
    }
    gBusinessYear = info.businessYear;
    gClientName = info.clientName;
}

bool Application::CloseDatabase()
{
    if (!CloseAllWindows(false))
        return false;

    frmMain *main = mainWindow();
    if (gDatabase) {
        QString path;
        tolerant([&] {
            path = gDatabase->name();
            gDatabase->close();
        });
        gDatabase.reset();
        {
            WaitCursor hourglass;
            tolerant([&] { main->SetMessage(QStringLiteral("正在压缩数据....")); });
            tolerant([&] { PackDB(path); });
        }
        tolerant([&] { main->SetMessage(QString()); });
    }
    main->RefreshUI();
    return true;
}

bool Application::PackDB(const QString &DatabaseName)
{
    const DbResult packed = AccountSetFiles::packDatabase(DatabaseName);
    if (packed)
        return true;
    // A file that is not there is simply not compacted.
    if (packed.errorText.isEmpty())
        return false;
    Dialogs::show(isMainWindowLoaded() ? mainWindow() : nullptr,
                  packed.errorText + QStringLiteral("(%1)").arg(packed.errorNumber), Dialogs::Icon::Error,
                  QMessageBox::Ok, QStringLiteral("错误"));
    return false;
}
