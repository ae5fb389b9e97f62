// Account-set lifecycle: new, open, close and compact an account set.

#include "shell/Application.h"

#include "base/Dialogs.h"
#include "base/WaitCursor.h"
#include "data/AccountSetFiles.h"
#include "data/AccountSetLock.h"
#include "data/Database.h"
#include "replies/AccountSetSchema.h"
#include "replies/CarryForward.h"
#include "shell/AccountSetFolder.h"
#include "shell/cMRUFileList.h"
#include "shell/frmMain.h"
#include "shell/mdlCommon.h"
#include "shell/mdlGlobalHZ.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <exception>
#include <utility>

namespace {

// Both file dialogs offer account sets first, then all files.
const QString AccountSetFilter = QStringLiteral("卓衡审计函证帐套(*.cfz);;所有文件 (*.*)");
const QString AccountSetEntry = QStringLiteral("卓衡审计函证帐套(*.cfz)");
const QString AccountSetSuffix = QStringLiteral("cfz");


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
    const Result<> copied = AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(), target, openSet);
    if (!copied) {
        if (AccountSetFiles::isSameFile(target, openSet)) {
            // The open account set is not overwritten under its own connection.
            Dialogs::show(main, copied.errorText(), Dialogs::Icon::Information);
        } else {
            QString text = QStringLiteral("复制文件失败!");
            if (!copied.errorText().isEmpty())
                text += QLatin1Char('\n') + copied.errorText();
            Dialogs::show(main, text, Dialogs::Icon::Error);
        }
        return;
    }
    DoOpenDB(target);
}

void Application::CarryForwardAccount()
{
    frmMain *main = mainWindow();
    const QString openSet = openAccountSetPath();

    // 1. Last year's account set: the open one is offered.
    QString entry = AccountSetEntry;
    Dialogs::FileRequest from;
    from.title = QStringLiteral("选择上年帐套");
    from.filter = AccountSetFilter;
    from.defaultSuffix = AccountSetSuffix;
    from.confirmOverwrite = false;
    from.selectedFilter = &entry;
    from.directory = openSet.isEmpty() ? AccountSetFolder::last() : openSet;
    const QString oldPath = mdlCommon::TrimAtNull(Dialogs::instance().openFile(main, from));
    if (oldPath.isEmpty())
        return;
    AccountSetFolder::remember(oldPath);

    // 2. The new file, named after the old one with next year's number.
    int year = 0;
    if (AccountSetFiles::isSameFile(oldPath, openSet)) {
        year = gBusinessYear;
    } else if (Result<std::shared_ptr<Database>> old = Database::open(oldPath, Database::OpenMode::ReadOnly); old) {
        year = AccountSetFiles::loadProjectInfo(**old).valueOr(ProjectInfo{}).businessYear;
    }
    entry = AccountSetEntry;
    Dialogs::FileRequest to;
    to.title = QStringLiteral("结转下年帐套");
    to.filter = AccountSetFilter;
    to.defaultSuffix = AccountSetSuffix;
    to.confirmOverwrite = true;
    to.selectedFilter = &entry;
    to.directory = CarryForward::proposedName(oldPath, year);
    const QString target = mdlCommon::TrimAtNull(Dialogs::instance().saveFile(main, to));
    if (target.isEmpty())
        return;
    if (!AccountSetFiles::isSameFile(target, oldPath) && AccountSetFiles::isSameFile(target, openSet)) {
        // Replacing the open account set under its own connection would damage it.
        Dialogs::show(main,
                      QStringLiteral("'%1' 是当前打开的帐套，不能用新帐套覆盖它。请先关闭该帐套，或另选文件名。")
                          .arg(target),
                      Dialogs::Icon::Information);
        return;
    }

    // 3. What the windows of the open account set hold unsaved goes into the
    // file first (each window asks), so that the carry-forward reads it; a
    // window that refuses to close stops here without a word.
    const bool fromOpenSet = AccountSetFiles::isSameFile(oldPath, openSet);
    if (fromOpenSet && !CloseWindows())
        return;

    Result<CarryForwardReport> done = [&] {
        WaitCursor hourglass;
        main->SetMessage(QStringLiteral("正在结转下年帐套...."));
        return CarryForward::run(oldPath, target, AccountSetFiles::blankTemplatePath());
    }();
    main->SetMessage(QString());
    if (!done) {
        Dialogs::show(main, done.errorText(), Dialogs::Icon::Error);
        if (fromOpenSet && gDatabase) {
            // The open account set's editors come back as they were opened.
            SetCustomer();
            SetBank();
            SetCustomer();
        }
        return;
    }
    AccountSetFolder::remember(target);
    Dialogs::show(main, CarryForward::summary(*done), Dialogs::Icon::Information);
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

    // Another copy of the program has it open: the user decides, as office
    // programs ask, between reading it and leaving it alone. Two programs
    // writing one account set would each overwrite the other's work.
    Database::OpenMode mode = Database::OpenMode::ReadWrite;
    std::unique_ptr<AccountSetLock> lock;
    if (AccountSetFiles::isSameFile(sFileName, openAccountSetPath())) {
        lock = std::move(m_lock); // opened again here: the mark is ours already
    } else {
        lock = std::make_unique<AccountSetLock>();
        if (const Result<> locked = lock->acquire(sFileName); !locked) {
            lock.reset();
            // A folder that takes no mark (read-only) leaves nothing to ask.
            if (locked.errorCode() == DbError::Busy) {
                const QString holder = locked.errorText();
                const auto answer = Dialogs::show(
                    main,
                    QStringLiteral("帐套“%1”正被另一个程序使用（%2）。\n\n要以只读方式打开吗？选“否”则不打开。")
                        .arg(QFileInfo(sFileName).fileName(), holder),
                    Dialogs::Icon::Question, QMessageBox::Yes | QMessageBox::No);
                if (answer != QMessageBox::Yes)
                    return;
                mode = Database::OpenMode::ReadOnly;
            }
        }
    }

    // 2, 3. The previous account set stays when the new one cannot be opened.
    Result<std::shared_ptr<Database>> opened = Database::open(sFileName, mode);
    if (!opened) {
        if (lock && AccountSetFiles::isSameFile(sFileName, openAccountSetPath()))
            m_lock = std::move(lock);
        lock.reset();
        if (opened.errorCode() == DbError::Damaged)
            offerRepair(sFileName, opened.errorText());
        else
            Dialogs::show(main, QStringLiteral("打开帐套数据库出错!") + opened.errorText(), Dialogs::Icon::Error);
        return;
    }

    // 4. The previous account set is let go, not compacted.
    gDatabase = std::move(*opened);
    m_lock = std::move(lock);
    m_openedBesideOther = mode == Database::OpenMode::ReadOnly;

    // An account set from an older blank template gets the tables it lacks; one
    // that cannot be written works on without it (the reply windows say so).
    AccountSetSchema::bringUpToDate(*gDatabase);

    // From here on each step runs even when one before it failed.
    LoadProjectInfo();
    {
        DrawingFreeze freeze(main);
        main->RefreshUI();
        SetCustomer();
        SetBank();
        // The counterparty editor ends up in front with the focus.
        SetCustomer();
    }
    cMRUFileList mru;
    mru.setMaxFileCount(8);
    mru.Load();
    mru.AddFile(sFileName);
    mru.Save();
}

void Application::offerRepair(const QString &fileName, const QString &errorText)
{
    frmMain *main = mainWindow();
    const auto answer = Dialogs::show(
        main,
        QStringLiteral("打开帐套数据库出错!") + errorText
            + QStringLiteral("\n\n要在一个副本上尝试修复吗？原来的文件保持不变。"),
        Dialogs::Icon::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const Result<QString> copy = AccountSetFiles::repairCopy(fileName);
    if (!copy) {
        Dialogs::show(main, copy.errorText(), Dialogs::Icon::Error);
        return;
    }
    Dialogs::show(main,
                  QStringLiteral("已在副本上修复：%1\n现在打开这个副本；请核对其中的数据。").arg(*copy),
                  Dialogs::Icon::Information);
    DoOpenDB(*copy);
}

void Application::LoadProjectInfo()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db)
        return;
    QWidget *owner = mainWindow();
    Result<ProjectInfo> read = AccountSetFiles::loadProjectInfo(*db);
    if (read && !read->hasRow) {
        // A new account set: the user enters the engagement first.
        SetBaseInfHZ();
        // Read again, so the status bar shows what was just entered and not
        // the engagement of an account set opened before.
        read = AccountSetFiles::loadProjectInfo(*db);
    }
    if (!read) {
        Dialogs::show(owner, read.errorText(), Dialogs::Icon::Information);
        return;
    }
    gBusinessYear = read->businessYear;
    gClientName = read->clientName;
}

bool Application::CloseDatabase()
{
    if (!CloseAllWindows(false))
        return false;

    frmMain *main = mainWindow();
    if (gDatabase) {
        QString path;
        path = gDatabase->name();
        gDatabase->close();
        // Opened read-only beside another program: not ours to compact.
        const bool readOnly = std::exchange(m_openedBesideOther, false);
        gDatabase.reset();
        m_lock.reset();
        m_packNotice.clear();
        if (!readOnly) {
            WaitCursor hourglass;
            main->SetMessage(QStringLiteral("正在压缩数据...."));
            PackDB(path);
        }
        main->SetMessage(QString());
    }
    main->RefreshUI();
    // A compaction skipped (the file busy or read-only) is said where the
    // user looks, without a dialog: nothing went wrong.
    if (!m_packNotice.isEmpty())
        main->SetMessage(m_packNotice);
    return true;
}

bool Application::PackDB(const QString &DatabaseName)
{
    const Result<> packed = AccountSetFiles::packDatabase(DatabaseName);
    if (packed)
        return true;
    // A file that is not there is simply not compacted.
    if (packed.errorText().isEmpty())
        return false;
    if (packed.errorCode() == DbError::Busy || packed.errorCode() == EACCES) {
        m_packNotice = packed.errorText();
        return false;
    }
    Dialogs::show(isMainWindowLoaded() ? mainWindow() : nullptr,
                  packed.errorText() + QStringLiteral("(%1)").arg(packed.errorCode()), Dialogs::Icon::Error,
                  QMessageBox::Ok, QStringLiteral("错误"));
    return false;
}
