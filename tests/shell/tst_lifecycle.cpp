#include "base/AppPaths.h"
#include "base/BarLayer.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "ScriptedDialogs.h"
#include "shell/cMRUFileList.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Runs SQL on an account-set file directly, beside the program's connection.
QString runSql(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        char *msg = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
            error = msg ? QString::fromUtf8(msg) : QStringLiteral("failed");
        sqlite3_free(msg);
    }
    sqlite3_close(db);
    return error;
}

// The first column of the first row of a query, as text.
QString queryText(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tempFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("JS*.tmp")}, QDir::Files | QDir::Hidden);
}

QStringList recentFiles()
{
    cMRUFileList mru;
    mru.setMaxFileCount(8);
    mru.Load();
    QStringList out;
    for (int i = 1; i <= mru.FileCount(); ++i)
        out << mru.file(i);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(AccountSetFiles::PackStep)

// The real account-set lifecycle; the editor windows and the base-information
// dialog, which belong to the data-entry windows, are stood in for: an editor
// is a plain document window with the editor's title, and the dialog runs
// what the test says the user does in it.
class LifecycleApplication : public Application
{
public:
    QStringList calls;
    std::function<void()> baseInfo;   // the user's work in the base-information dialog
    QList<bool> drawingDuringEditors; // the main window's updatesEnabled while editors open
    QString messageDuringPack;
    bool hourglassDuringPack = false;

    ~LifecycleApplication() override
    {
        if (gApplication == this)
            gApplication = nullptr;
    }

    void DoOpenDB(const QString &sFileName) override
    {
        calls << "DoOpenDB:" + sFileName;
        Application::DoOpenDB(sFileName);
    }
    bool CloseWindows() override
    {
        calls << "CloseWindows";
        return Application::CloseWindows();
    }
    void LoadProjectInfo() override
    {
        calls << "LoadProjectInfo";
        Application::LoadProjectInfo();
    }
    bool PackDB(const QString &DatabaseName) override
    {
        calls << "PackDB:" + DatabaseName;
        const QCursor *cursor = QApplication::overrideCursor();
        hourglassDuringPack = cursor && cursor->shape() == Qt::WaitCursor;
        messageDuringPack = mainWindow()->AB()->band("barStatus")->tool("Msg")->caption();
        return Application::PackDB(DatabaseName);
    }
    void SetBaseInfHZ() override
    {
        calls << "SetBaseInfHZ";
        if (baseInfo)
            baseInfo();
    }
    void SetCustomer() override
    {
        calls << "SetCustomer";
        openEditor(QStringLiteral("往来户信息"));
    }
    void SetBank() override
    {
        calls << "SetBank";
        openEditor(QStringLiteral("银行信息"));
    }

    TestChild *editor(const QString &title)
    {
        for (QWidget *w : mainWindow()->childWindows())
            if (w->windowTitle() == title)
                return dynamic_cast<TestChild *>(w);
        return nullptr;
    }

private:
    void openEditor(const QString &title)
    {
        drawingDuringEditors << mainWindow()->updatesEnabled();
        if (TestChild *existing = editor(title)) {
            mainWindow()->activateChild(existing);
            return;
        }
        mainWindow()->addChild(new TestChild(title));
    }
};

class TestLifecycle : public QObject
{
    Q_OBJECT

    QTemporaryDir programDir;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<LifecycleApplication> app;
    std::unique_ptr<ScriptedDialogsGuard> dialogs;
    frmMain *main = nullptr;

    QString status(const char *panel) const { return main->AB()->band("barStatus")->tool(panel)->caption(); }
    QStringList windowTitles() const
    {
        QStringList out;
        for (QWidget *w : main->childWindows())
            out << w->windowTitle();
        return out;
    }
    ScriptedDialogs &script() { return dialogs->dialogs; }

    // A fresh copy of the demo engagement in the test's folder.
    QString demoCopy(const QString &name = QStringLiteral("demo copy.cfz"))
    {
        const QString target = work->filePath(name);
        QFile::remove(target);
        if (!QFile::copy(QDir(AppPaths::programFolder()).filePath("demo.cfz"), target))
            return {};
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // A blank account set with an engagement row made of the given SQL values.
    QString accountSet(const QString &name, const QString &businessYear, const QString &clientName)
    {
        const QString target = work->filePath(name);
        QFile::copy(AccountSetFiles::blankTemplatePath(), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        const QString error = runSql(target, QString("INSERT INTO Project (ClientName, BusinessYear, FirmName) "
                                                     "VALUES (%1, %2, '衡信')")
                                                 .arg(clientName, businessYear));
        return error.isEmpty() ? target : QString();
    }
    // Fills the account set with rows and deletes them again, so compaction has work.
    void bloat()
    {
        QVERIFY(gDatabase);
        const QString filler(400, QChar(u'填'));
        QVERIFY(gDatabase->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                   "INSERT INTO Client (ClientName, Address, Type) SELECT '临时' || i, ?, 0 FROM n",
                                   {filler}));
        QCOMPARE(gDatabase->recordsAffected(), 300);
        QVERIFY(gDatabase->execute("DELETE FROM Client WHERE ClientName LIKE '临时%'"));
    }
    void openDemo(const QString &path)
    {
        app->DoOpenDB(path);
        QVERIFY(gDatabase);
        QCOMPARE(gDatabase->name(), path);
        app->calls.clear();
        script().shown.clear();
        script().fileRequests.clear();
    }

private slots:
    void initTestCase() { TestSupport::makeProgramFolder(programDir); }

    void init()
    {
        clearSettings();
        work = std::make_unique<QTemporaryDir>();
        dialogs = std::make_unique<ScriptedDialogsGuard>();
        app = std::make_unique<LifecycleApplication>();
        gApplication = app.get();
        app->StartUp();
        main = app->mainWindow();
    }
    void cleanup()
    {
        for (QWidget *w : main->childWindows())
            if (auto *child = dynamic_cast<TestChild *>(w))
                child->refuseClose = false;
        app.reset();
        dialogs.reset();
        gDatabase.reset();
        gBusinessYear = 0;
        gClientName.clear();
        AccountSetFiles::setPackFailureForTesting(AccountSetFiles::PackStep::None);
        work.reset();
    }

    // --- Opening ------------------------------------------------------------

    void openRunsEveryStepInOrder()
    {
        const QString demo = demoCopy();
        app->DoOpenDB(demo);
        QCOMPARE(app->calls, QStringList({"DoOpenDB:" + demo, "CloseWindows", "LoadProjectInfo", "SetCustomer",
                                          "SetBank", "SetCustomer"}));
        QVERIFY(script().shown.isEmpty());
        QCOMPARE(gDatabase->name(), demo);
        // The drawing is frozen while the editors open, and free again afterwards.
        QCOMPARE(app->drawingDuringEditors, QList<bool>({false, false, false}));
        QVERIFY(main->updatesEnabled());
        // Both editors, the counterparty editor in front.
        QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
        QCOMPARE(main->activeChild()->windowTitle(), QString("往来户信息"));
        // The open state on the main window and the file on top of the recent files.
        QCOMPARE(status("Date"), QString("2025年度"));
        QCOMPARE(status("CurrentDB"), QString("示范市江南机械制造有限公司"));
        QCOMPARE(status("Msg"), QString("就绪"));
        QVERIFY(main->AB()->tool("toolFile")->isVisible());
        QVERIFY(!main->AB()->tool("toolFileNoOpen")->isVisible());
        QVERIFY(main->AB()->band("QuickPanel")->isVisible());
        QCOMPARE(recentFiles(), QStringList({demo}));
    }

    void engagementOnTheStatusBar_data()
    {
        QTest::addColumn<QString>("businessYear"); // as SQL
        QTest::addColumn<QString>("clientName");   // as SQL
        QTest::addColumn<QString>("yearPanel");
        QTest::addColumn<QString>("companyPanel");
        QTest::newRow("cut-off date") << "'2025年12月31日'" << "'甲公司'" << "2025年度" << "甲公司";
        QTest::newRow("year only") << "'2003'" << "'乙公司'" << "2003年度" << "乙公司";
        QTest::newRow("no year") << "NULL" << "'丙公司'" << "0年度" << "丙公司";
        QTest::newRow("text before the year") << "'年度2003'" << "'丁'" << "0年度" << "丁";
        QTest::newRow("no company") << "'2024'" << "NULL" << "2024年度" << "";
    }
    void engagementOnTheStatusBar()
    {
        QFETCH(QString, businessYear);
        QFETCH(QString, clientName);
        QFETCH(QString, yearPanel);
        QFETCH(QString, companyPanel);
        const QString path = accountSet("a.cfz", businessYear, clientName);
        QVERIFY(!path.isEmpty());
        app->DoOpenDB(path);
        QVERIFY(!app->calls.contains("SetBaseInfHZ"));
        QCOMPARE(status("Date"), yearPanel);
        QCOMPARE(status("CurrentDB"), companyPanel);
    }

    void openFailureKeepsThePreviousSet_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("database without the tables") << "sqlite";
        QTest::newRow("folder") << "folder";
        QTest::newRow("empty name") << "empty";
    }
    void openFailureKeepsThePreviousSet()
    {
        QFETCH(QString, kind);
        const QString demo = demoCopy();
        openDemo(demo);
        const std::shared_ptr<Database> before = gDatabase;

        QString path = work->filePath("other.cfz");
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("这不是帐套，只是一封信。\n");
        } else if (kind == "sqlite") {
            // A real SQLite database, but not an account set.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE Project (x)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else if (kind == "folder") {
            QVERIFY(QDir(work->path()).mkdir("other.cfz"));
        } else if (kind == "empty") {
            path.clear();
        }
        const QByteArray bytes = bytesOf(path);
        const Result<std::shared_ptr<Database>> expected = Database::open(path);
        QVERIFY(!expected);

        app->DoOpenDB(path);

        QCOMPARE(script().shown.size(), 1);
        QCOMPARE(script().shown[0].text, "打开帐套数据库出错!" + expected.errorText());
        QVERIFY(!expected.errorText().isEmpty());
        QCOMPARE(script().shown[0].icon, Dialogs::Icon::Error);
        QCOMPARE(script().shown[0].title, Dialogs::AppTitle);
        // The previous account set stays open, without its windows; the menus stay.
        QCOMPARE(gDatabase, before);
        QVERIFY(gDatabase->isOpen());
        QVERIFY(main->childWindows().isEmpty());
        QCOMPARE(status("CurrentDB"), QString("示范市江南机械制造有限公司"));
        QVERIFY(main->AB()->tool("toolFile")->isVisible());
        QCOMPARE(app->calls, QStringList({"DoOpenDB:" + path, "CloseWindows"}));
        // Nothing was written to the file that was refused.
        QCOMPARE(bytesOf(path), bytes);
        QCOMPARE(recentFiles(), QStringList({demo}));
    }

    void aWindowRefusingToCloseStopsTheOpen()
    {
        const QString demo = demoCopy();
        openDemo(demo);
        app->editor("银行信息")->refuseClose = true;
        const QString other = demoCopy("other.cfz");
        app->DoOpenDB(other);
        QVERIFY(script().shown.isEmpty());
        QCOMPARE(gDatabase->name(), demo);
        // The windows that could close are gone.
        QCOMPARE(windowTitles(), QStringList({"银行信息"}));
        QCOMPARE(recentFiles(), QStringList({demo}));
    }

    void engagementQueryFailureDoesNotStopTheOpen()
    {
        const QString path = accountSet("broken.cfz", "'2003'", "'甲'");
        QVERIFY(!path.isEmpty());
        QVERIFY(runSql(path, "ALTER TABLE Project DROP COLUMN ClientName").isEmpty());
        gBusinessYear = 1999;
        gClientName = "上一个";
        app->DoOpenDB(path);
        QCOMPARE(script().shown.size(), 1);
        QCOMPARE(script().shown[0].icon, Dialogs::Icon::Information);
        QVERIFY(script().shown[0].text.contains("ClientName"));
        QCOMPARE(gDatabase->name(), path);
        QCOMPARE(gBusinessYear, 1999);
        QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
        QCOMPARE(recentFiles(), QStringList({path}));
    }

    void reopeningTheOpenSetMovesItToTheTop()
    {
        const QString a = demoCopy("a.cfz");
        const QString b = demoCopy("b.cfz");
        app->DoOpenDB(a);
        app->DoOpenDB(b);
        QCOMPARE(recentFiles(), QStringList({b, a}));
        app->editor("银行信息")->editor->setText("未保存");
        app->calls.clear();

        app->DoOpenDB(a);
        QCOMPARE(gDatabase->name(), a);
        QCOMPARE(recentFiles(), QStringList({a, b}));
        QCOMPARE(app->calls, QStringList({"DoOpenDB:" + a, "CloseWindows", "LoadProjectInfo", "SetCustomer",
                                          "SetBank", "SetCustomer"}));
        // The windows were closed and opened afresh.
        QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
        QVERIFY(app->editor("银行信息")->editor->text().isEmpty());

        // Reopening the very set that is open works the same.
        app->DoOpenDB(a);
        QCOMPARE(gDatabase->name(), a);
        QVERIFY(gDatabase->isOpen());
        QCOMPARE(recentFiles(), QStringList({a, b}));
        QVERIFY(script().shown.isEmpty());
    }

    void recentFileEntryOpensItsFile()
    {
        const QString a = demoCopy("a.cfz");
        const QString b = demoCopy("b.cfz");
        app->DoOpenDB(a);
        app->DoOpenDB(b);
        main->RefreshUI();
        BarBand *mru = main->AB()->band("PopMRU");
        QCOMPARE(mru->tools().size(), 2);
        BarTool *second = mru->tool("MRU2");
        QVERIFY(second);
        QCOMPARE(second->tag(), a);
        second->click();
        QCOMPARE(gDatabase->name(), a);
        QCOMPARE(app->calls.filter("DoOpenDB").last(), "DoOpenDB:" + a);
    }

    void openDialog_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("file chosen") << true;
    }
    void openDialog()
    {
        QFETCH(bool, choose);
        const QString demo = demoCopy();
        script().openAnswers << (choose ? demo : QString());
        main->dispatchTool("mi打开帐套(O)");
        QCOMPARE(script().fileRequests.size(), 1);
        const Dialogs::FileRequest &r = script().fileRequests[0];
        QVERIFY(r.title.isEmpty());
        QCOMPARE(r.filter, QString("卓衡审计函证帐套(*.cfz);;所有文件 (*.*)"));
        QCOMPARE(r.defaultSuffix, QString("cfz"));
        QCOMPARE(app->calls.contains("DoOpenDB:" + demo), choose);
        QCOMPARE(bool(gDatabase), choose);
        QVERIFY(script().shown.isEmpty());
    }

    // Both dialogs start in the folder where an account set was last chosen
    // in either of them, also after the program was started again.
    void dialogsStartInTheLastFolder()
    {
        const QString folderA = work->filePath(QStringLiteral("甲所"));
        const QString folderB = work->filePath(QStringLiteral("乙所"));
        QVERIFY(QDir().mkpath(folderA) && QDir().mkpath(folderB));
        const QString opened = folderA + QStringLiteral("/甲.cfz");
        QVERIFY(QFile::copy(demoCopy(), opened));

        const auto startFolder = [this](const char *tool) {
            script().fileRequests.clear();
            main->dispatchTool(QString::fromUtf8(tool));
            return script().fileRequests.size() == 1 ? script().fileRequests.first().directory
                                                     : QStringLiteral("<no dialog>");
        };
        // Nothing chosen yet: the dialogs' own choice.
        QCOMPARE(startFolder("mi打开帐套(O)"), QString());
        QCOMPARE(startFolder("mi新建帐套(N)"), QString());

        // An account set opened from folder A: both start there.
        script().openAnswers << opened;
        QCOMPARE(startFolder("mi打开帐套(O)"), QString());
        QCOMPARE(gDatabase->name(), opened);
        QCOMPARE(startFolder("mi打开帐套(O)"), QDir::toNativeSeparators(folderA));
        QCOMPARE(startFolder("mi新建帐套(N)"), QDir::toNativeSeparators(folderA));

        // A new one made in folder B: from now on B.
        script().saveAnswers << folderB + QStringLiteral("/乙.cfz");
        QCOMPARE(startFolder("mi新建帐套(N)"), QDir::toNativeSeparators(folderA));
        QCOMPARE(gDatabase->name(), folderB + QStringLiteral("/乙.cfz"));
        QCOMPARE(startFolder("mi打开帐套(O)"), QDir::toNativeSeparators(folderB));

        // The program started again still knows it.
        app.reset();
        gDatabase.reset();
        app = std::make_unique<LifecycleApplication>();
        gApplication = app.get();
        app->StartUp();
        main = app->mainWindow();
        QCOMPARE(startFolder("mi打开帐套(O)"), QDir::toNativeSeparators(folderB));

        // A folder that is gone is not offered.
        QVERIFY(QDir(folderB).removeRecursively());
        QCOMPARE(startFolder("mi新建帐套(N)"), QString());
    }

    void commandLine_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("path") << false;
        QTest::newRow("path in quotes") << true;
    }
    void commandLine()
    {
        QFETCH(bool, quoted);
        app.reset();
        app = std::make_unique<LifecycleApplication>();
        const QString demo = demoCopy("with blank.cfz");
        const QString text = quoted ? "\"" + demo + "\"" : demo;
        mdlGlobalHZ::start(*app, text);
        main = app->mainWindow();
        QVERIFY(main->isVisible());
        // The text is handed over whole, quotes and all.
        QCOMPARE(app->calls.first(), "DoOpenDB:" + text);
        if (quoted) {
            QCOMPARE(script().shown.size(), 1);
            QVERIFY(script().shown[0].text.startsWith("打开帐套数据库出错!"));
            QVERIFY(script().shown[0].text.contains(text));
            QCOMPARE(script().shown[0].icon, Dialogs::Icon::Error);
            QVERIFY(!gDatabase);
            QCOMPARE(status("CurrentDB"), QString("未打开帐套"));
            QCOMPARE(status("Msg"), QString("您尚未登录系统."));
            QVERIFY(recentFiles().isEmpty());
        } else {
            QVERIFY(script().shown.isEmpty());
            QCOMPARE(gDatabase->name(), demo);
            QCOMPARE(status("Date"), QString("2025年度"));
            QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
            QCOMPARE(recentFiles(), QStringList({demo}));
        }
    }

    // --- New account set ----------------------------------------------------

    void newAccount_data()
    {
        QTest::addColumn<QString>("target");   // "" cancels; "<open>" is the open set
        QTest::addColumn<QString>("existing"); // content of a file already at target
        QTest::addColumn<bool>("templateReadOnly");
        QTest::addColumn<bool>("templateMissing");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message"); // start of the message shown
        QTest::newRow("new file") << "new.cfz" << "" << false << false << true << "";
        QTest::newRow("over an existing file") << "old.cfz" << "一个旧文件" << false << false << true << "";
        QTest::newRow("read-only template") << "new.cfz" << "" << true << false << true << "";
        QTest::newRow("cancelled") << "" << "" << false << false << false << "";
        QTest::newRow("onto the open set") << "<open>" << "" << false << false << false << "'";
        QTest::newRow("template missing") << "new.cfz" << "" << false << true << false << "复制文件失败!\n无法读取空白帐套";
        QTest::newRow("folder missing") << "no such folder/new.cfz" << "" << false << false << false
                                        << "复制文件失败!\n无法写入";
    }
    void newAccount()
    {
        QFETCH(QString, target);
        QFETCH(QString, existing);
        QFETCH(bool, templateReadOnly);
        QFETCH(bool, templateMissing);
        QFETCH(bool, opened);
        QFETCH(QString, message);

        const QString demo = demoCopy();
        openDemo(demo);
        const std::shared_ptr<Database> before = gDatabase;
        const QByteArray demoBytes = bytesOf(demo);

        const QString blank = AccountSetFiles::blankTemplatePath();
        const QString aside = blank + ".aside";
        if (templateMissing)
            QVERIFY(QFile::rename(blank, aside));
        if (templateReadOnly)
            QFile::setPermissions(blank, QFile::ReadOwner);
        const auto restore = qScopeGuard([&] {
            if (templateMissing)
                QFile::rename(aside, blank);
            QFile::setPermissions(blank, QFile::ReadOwner | QFile::WriteOwner);
        });

        const QString path = target == "<open>" ? demo : target.isEmpty() ? QString() : work->filePath(target);
        if (!existing.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(existing.toUtf8());
        }
        script().saveAnswers << path;

        main->dispatchTool("mi新建帐套(N)");

        QCOMPARE(script().fileRequests.size(), 1);
        const Dialogs::FileRequest &r = script().fileRequests[0];
        QCOMPARE(r.title, QString("新建"));
        QCOMPARE(r.filter, QString("卓衡审计函证帐套(*.cfz);;所有文件 (*.*)"));
        QCOMPARE(r.defaultSuffix, QString("cfz"));
        QVERIFY(r.confirmOverwrite);

        if (opened) {
            QVERIFY(script().shown.isEmpty());
            QCOMPARE(gDatabase->name(), path);
            QVERIFY(app->calls.contains("SetBaseInfHZ"));
            QCOMPARE(app->calls.filter("DoOpenDB"), QStringList({"DoOpenDB:" + path}));
            // A real, empty and writable account set.
            QCOMPARE(queryText(path, "SELECT count(*) FROM Project"), QString("0"));
            QCOMPARE(queryText(path, "SELECT count(*) FROM Client"), QString("0"));
            QVERIFY(QFileInfo(path).isWritable());
            QVERIFY(gDatabase->execute("INSERT INTO Client (ClientName, Type) VALUES ('新客户', 0)"));
            QCOMPARE(recentFiles(), QStringList({path, demo}));
        } else {
            QVERIFY(!app->calls.contains("CloseWindows"));
            QCOMPARE(gDatabase, before);
            QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
            QCOMPARE(status("CurrentDB"), QString("示范市江南机械制造有限公司"));
            if (message.isEmpty()) {
                QVERIFY(script().shown.isEmpty());
            } else {
                QCOMPARE(script().shown.size(), 1);
                QVERIFY2(script().shown[0].text.startsWith(message), qPrintable(script().shown[0].text));
                QCOMPARE(script().shown[0].icon, target == "<open>" ? Dialogs::Icon::Information : Dialogs::Icon::Error);
            }
        }
        // The open set was never touched.
        QCOMPARE(bytesOf(demo), demoBytes);
        QCOMPARE(queryText(demo, "SELECT ClientName FROM Project"), QString("示范市江南机械制造有限公司"));
    }

    // After the base-information dialog of a new set the status bar shows the
    // engagement just entered, or none; never the previous set's.
    void newAccountShowsWhatTheDialogEntered_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("yearPanel");
        QTest::addColumn<QString>("companyPanel");
        QTest::newRow("entered") << true << "2003年度" << "新公司";
        QTest::newRow("cancelled") << false << "0年度" << "";
    }
    void newAccountShowsWhatTheDialogEntered()
    {
        QFETCH(bool, entered);
        QFETCH(QString, yearPanel);
        QFETCH(QString, companyPanel);
        openDemo(demoCopy());
        if (entered)
            app->baseInfo = [] {
                QVERIFY(gDatabase->execute("INSERT INTO Project (ClientName, BusinessYear) VALUES (?, ?)",
                                           {QString("新公司"), QString("2003年12月31日")}));
            };
        const QString path = work->filePath("new.cfz");
        script().saveAnswers << path;
        app->NewAccount();
        QCOMPARE(gDatabase->name(), path);
        QCOMPARE(app->calls.count("SetBaseInfHZ"), 1);
        QCOMPARE(status("Date"), yearPanel);
        QCOMPARE(status("CurrentDB"), companyPanel);
    }

    // --- Closing and compaction ---------------------------------------------

    void closeWithCancel()
    {
        const QString demo = demoCopy();
        openDemo(demo);
        script().answers << QMessageBox::Cancel;
        main->dispatchTool("toolCloseAll");
        QCOMPARE(script().shown.size(), 1);
        QCOMPARE(script().shown[0].text, QString("是否确认关闭所有窗口和帐套？"));
        QCOMPARE(script().shown[0].icon, Dialogs::Icon::Question);
        QCOMPARE(script().shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(gDatabase);
        QVERIFY(gDatabase->isOpen());
        QCOMPARE(windowTitles(), QStringList({"往来户信息", "银行信息"}));
        QVERIFY(app->calls.filter("PackDB").isEmpty());
        QCOMPARE(status("CurrentDB"), QString("示范市江南机械制造有限公司"));
    }

    // Compaction that cannot run is skipped with a word in the status bar, no
    // dialog, and the file as it was: another connection in a transaction
    // (here one of this process, as another program's would be), or a file
    // made read-only (also for an administrator).
    void compactionSkippedQuietly_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("another connection reading") << "busy" << "正被另一个程序使用，这次没有压缩";
        QTest::newRow("read-only file") << "read-only" << "是只读文件，没有压缩";
    }
    void compactionSkippedQuietly()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, expected);
        const QString demo = demoCopy();
        openDemo(demo);
        bloat();
        sqlite3 *other = nullptr;
        if (obstacle == QLatin1String("busy")) {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(demo).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Client;", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            QFile::setPermissions(demo, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        const QByteArray before = bytesOf(demo);
        script().answers << QMessageBox::Ok;
        QVERIFY(app->CloseDatabase());
        if (other) {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(script().shown.size(), 1); // the close question only
        QVERIFY2(status("Msg").contains(expected), qPrintable(status("Msg")));
        QCOMPARE(bytesOf(demo), before);
        QVERIFY(!gDatabase);
    }

    // A second copy of the program opening an account set the first has
    // open is told so and chooses: read-only, or not at all. A mark left by
    // a copy that died is taken over without a word.
    void accountSetInUseElsewhere_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected"); // "read-only", "not opened", "opened"
        QTest::newRow("live, read-only") << "live" << int(QMessageBox::Yes) << "read-only";
        QTest::newRow("live, not at all") << "live" << int(QMessageBox::No) << "not opened";
        QTest::newRow("dead holder") << "dead" << 0 << "opened";
    }
    void accountSetInUseElsewhere()
    {
        QFETCH(QString, holder);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        const QString demo = demoCopy();
        const QString lockPath = QFileInfo(demo).dir().filePath(QStringLiteral(".") + QFileInfo(demo).fileName()
                                                                 + QStringLiteral(".lock"));
        QLockFile other(lockPath);
        QVERIFY(other.tryLock(0)); // a live program: this very process, holding it apart from the account set
        if (holder == QLatin1String("dead")) {
            // The same mark, left by a process that is gone.
            QFile f(lockPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = f.readAll().split('\n');
            f.close();
            other.unlock();
            lines[0] = "2147483600";
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(lines.join('\n'));
            f.close();
        }
        if (answer)
            script().answers << QMessageBox::StandardButton(answer);
        app->DoOpenDB(demo);
        if (expected == QLatin1String("opened")) {
            QVERIFY(script().shown.isEmpty());
            QVERIFY(gDatabase && !gDatabase->isReadOnly());
        } else {
            QCOMPARE(script().shown.size(), 1);
            QVERIFY2(script().shown[0].text.contains(QStringLiteral("正被另一个程序使用")), qPrintable(script().shown[0].text));
            QVERIFY(script().shown[0].text.contains(QStringLiteral("只读")));
            if (expected == QLatin1String("not opened")) {
                QVERIFY(!gDatabase);
            } else {
                QVERIFY(gDatabase && gDatabase->isReadOnly());
                script().shown.clear();
                app->calls.clear();
                QVERIFY(app->CloseDatabase());
                QVERIFY(app->calls.filter("PackDB").isEmpty()); // not ours to compact
            }
        }
        if (gDatabase) {
            for (QWidget *w : main->childWindows())
                w->setWindowModified(false);
            script().answers << QMessageBox::Ok << QMessageBox::No << QMessageBox::No;
            QVERIFY(app->CloseDatabase());
        }
        // Our own mark goes with the account set.
        if (holder == QLatin1String("dead"))
            QVERIFY(!QFileInfo::exists(lockPath));
    }

    // A damaged account set is repaired on a copy, if the user wants; the
    // damaged file stays as it is.
    void damagedAccountSetRepairedOnACopy()
    {
        const QString demo = demoCopy();
        const qint64 root = queryText(demo, "SELECT rootpage FROM sqlite_master WHERE name = 'ARAP_ClientID'").toLongLong();
        const qint64 pageSize = queryText(demo, "PRAGMA page_size").toLongLong();
        QVERIFY(root > 1 && pageSize > 0);
        {
            QFile f(demo);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((root - 1) * pageSize));
            f.write(QByteArray(int(pageSize), '\x5a'));
        }
        const QByteArray damaged = bytesOf(demo);
        script().answers << QMessageBox::Yes << QMessageBox::Ok;
        app->DoOpenDB(demo);
        QVERIFY(script().shown.size() >= 2);
        QVERIFY2(script().shown[0].text.contains(QStringLiteral("已损坏")), qPrintable(script().shown[0].text));
        QVERIFY(script().shown[0].text.contains(QStringLiteral("副本")));
        QVERIFY(gDatabase);
        const QString copy = work->filePath(QStringLiteral("demo copy（修复）.cfz"));
        QCOMPARE(gDatabase->name(), copy);
        QCOMPARE(gDatabase->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0), QStringLiteral("ok"));
        QCOMPARE(bytesOf(demo), damaged);
    }

    void closeCompactsTheFile()
    {
        const QString demo = demoCopy();
        openDemo(demo);
        bloat();
        const qint64 bloated = QFileInfo(demo).size();

        script().answers << QMessageBox::Ok;
        QVERIFY(app->CloseDatabase());

        QCOMPARE(app->calls.filter("PackDB"), QStringList({"PackDB:" + demo}));
        QVERIFY(app->hourglassDuringPack);
        QCOMPARE(app->messageDuringPack, QString("正在压缩数据...."));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(script().shown.size(), 1); // the close question only
        // Same name, smaller, whole, nothing left behind.
        QVERIFY(QFileInfo(demo).isFile());
        QVERIFY2(QFileInfo(demo).size() < bloated, qPrintable(QString::number(QFileInfo(demo).size())));
        QVERIFY(tempFilesIn(work->path()).isEmpty());
        QCOMPARE(queryText(demo, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(queryText(demo, "SELECT count(*) FROM Client"), QString("15"));
        // The closed state, the file on top of the recent-file menu.
        QVERIFY(!gDatabase);
        QVERIFY(main->childWindows().isEmpty());
        QCOMPARE(status("CurrentDB"), QString("未打开帐套"));
        QCOMPARE(status("Date"), QString("会计年度"));
        QCOMPARE(status("Msg"), QString("您尚未登录系统."));
        QVERIFY(main->AB()->tool("toolFileNoOpen")->isVisible());
        BarBand *mru = main->AB()->band("PopMRU");
        QCOMPARE(mru->tools().size(), 1);
        BarTool *first = mru->tools().first();
        QCOMPARE(first->name(), QString("MRU1"));
        QCOMPARE(first->id(), 10001);
        QCOMPARE(first->tag(), demo);
        cMRUFileList list;
        list.setMaxFileCount(8);
        list.Load();
        QCOMPARE(first->caption(), list.MenuCaption(1));
        QVERIFY(first->caption().startsWith("&1)  "));
        // The engagement globals keep their values.
        QCOMPARE(gBusinessYear, 2025);
    }

    void recentFileMenuListsEveryEntry()
    {
        QStringList paths;
        for (int i = 1; i <= 9; ++i)
            paths.prepend(demoCopy(QString("帐套%1.cfz").arg(i)));
        for (auto it = paths.crbegin(); it != paths.crend(); ++it)
            app->DoOpenDB(*it);
        script().answers << QMessageBox::Ok;
        QVERIFY(app->CloseDatabase());
        const QList<BarTool *> tools = main->AB()->band("PopMRU")->tools();
        QCOMPARE(tools.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(tools[i]->name(), QString("MRU%1").arg(i + 1));
            QCOMPARE(tools[i]->id(), 10001 + i);
            QCOMPARE(tools[i]->tag(), paths[i]);
            QVERIFY(tools[i]->caption().startsWith(QString("&%1)  ").arg(i + 1)));
        }
    }

    void closeWithNothingOpen()
    {
        QVERIFY(app->CloseDatabase());
        QVERIFY(script().shown.isEmpty());
        QVERIFY(app->calls.filter("PackDB").isEmpty());
        QCOMPARE(status("CurrentDB"), QString("未打开帐套"));
    }

    void compactionFailureKeepsTheOriginal_data()
    {
        QTest::addColumn<AccountSetFiles::PackStep>("step");
        QTest::newRow("checking the file") << AccountSetFiles::PackStep::Check;
        QTest::newRow("open") << AccountSetFiles::PackStep::OpenSource;
        QTest::newRow("vacuum") << AccountSetFiles::PackStep::Vacuum;
    }
    void compactionFailureKeepsTheOriginal()
    {
        QFETCH(AccountSetFiles::PackStep, step);
        const QString demo = demoCopy();
        openDemo(demo);
        bloat();
        const QByteArray before = bytesOf(demo);
        AccountSetFiles::setPackFailureForTesting(step);

        script().answers << QMessageBox::Ok;
        QVERIFY(app->CloseDatabase());

        QCOMPARE(script().shown.size(), 2);
        const ScriptedDialogs::Shown &m = script().shown[1];
        QCOMPARE(m.title, QString("错误"));
        QCOMPARE(m.icon, Dialogs::Icon::Error);
        QVERIFY2(m.text.endsWith("(3008)"), qPrintable(m.text));
        QVERIFY(!m.text.startsWith("("));
        QCOMPARE(bytesOf(demo), before);
        QVERIFY(tempFilesIn(work->path()).isEmpty());
        QVERIFY(!gDatabase);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status("CurrentDB"), QString("未打开帐套"));
    }

    void compactionOfAMissingFileSaysNothing()
    {
        const QString demo = demoCopy();
        openDemo(demo);
        QVERIFY(QFile::remove(demo));
        script().answers << QMessageBox::Ok;
        QVERIFY(app->CloseDatabase());
        QCOMPARE(script().shown.size(), 1);
        QVERIFY(!app->PackDB(demo));
        QCOMPARE(script().shown.size(), 1);
        QVERIFY(!QFileInfo::exists(demo));
        QVERIFY(tempFilesIn(work->path()).isEmpty());
    }
};

TAVO_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
