/*
 * Checks the about box: its version text, the look of each label, the window's fixed layout, which
 * keys close it, how the main window's tool opens it, and how the system-information label looks
 * up and starts a tool. ScriptedAbout replaces the lookups and the program start with answers the
 * test sets, so every branch can be reached on any platform. ScriptedDialogsGuard catches message
 * boxes so their text, buttons and icon can be compared. The showAbout case needs a started
 * Application with gApplication pointing at it, and clears gApplication before that Application
 * goes out of scope.
 */
#include "base/Units.h"
#include "ScriptedDialogs.h"
#include "shell/BarIcons.h"
#include "shell/frmAbout.h"
#include "ShellFixtures.h"
#include "TestSupport.h"
#include "Version.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// The system-information lookups answered by the test instead of a registry,
// and the programs it would start noted instead of started.
class ScriptedAbout : public frmAbout
{
public:
    using frmAbout::frmAbout;

    // A lookup is answered only from this table, keyed by key path and value name joined with "|".
    QHash<QString, QString> keys; // "key path|value name" -> value
    QStringList started;
    bool startSucceeds = true;
    // Every query is noted, including those that fail, so the test can check which value was asked
    // for first.
    QStringList lookups;

    // KeyVal is cleared before anything else, so a failed lookup leaves it empty, as
    // noRegistryHere expects of the real lookup. Any root other than LocalMachine fails even when
    // the key is in the table.
    bool GetKeyValue(KeyRoot root, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal) override
    {
        lookups << KeyName + "|" + SubKeyRef;
        KeyVal.clear();
        if (root != KeyRoot::LocalMachine || !keys.contains(KeyName + "|" + SubKeyRef))
            return false;
        KeyVal = keys.value(KeyName + "|" + SubKeyRef);
        return true;
    }

protected:
    // Returning startSucceeds lets a row find the tool's path and still have the start fail; the
    // box then reports the tool unavailable.
    bool startProgram(const QString &program) override
    {
        started << program;
        return startSucceeds;
    }
};

class TestAbout : public QObject
{
    Q_OBJECT

    QTemporaryDir programDir;

private slots:
    // programDir is a member, so the program folder made here lasts for every test in the class.
    void initTestCase() { TestSupport::makeProgramFolder(programDir); }

    void versionText()
    {
        // Checking against both the literal and the TavoVersion parts means a change to either one
        // alone fails the test.
        QCOMPARE(frmAbout::versionText(), QString("Version: 1.0.9"));
        QCOMPARE(frmAbout::versionText(), QString("Version: %1.%2.%3")
                                              .arg(TavoVersion::Major)
                                              .arg(TavoVersion::Minor)
                                              .arg(TavoVersion::Revision));
        frmAbout about;
        QCOMPARE(about.lblVersion()->text(), QString("Version: 1.0.9"));
    }

    void elements_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Colours are written as 0xBBGGRR and go through Units::colorFromBgr before being compared
        // with the palette.
        QTest::addColumn<quint32>("colour"); // 0xBBGGRR
        QTest::addColumn<bool>("underlined");
        QTest::addColumn<bool>("hand");
        QTest::newRow("title") << "lblTitle" << "Tavo" << 0x606000u << false << false;
        QTest::newRow("subtitle") << "lblSubtitle" << "电子工作平台" << 0x0080FFu << false << false;
        QTest::newRow("version") << "lblVersion" << "Version: 1.0.9" << 0x800080u << false << false;
        QTest::newRow("system information") << "lblSysInfo" << "系统信息.." << 0xFF0000u << true << true;
        QTest::newRow("link") << "lblLink" << "使用帮助（在浏览器中打开）" << 0xFF0000u << true << true;
    }
    void elements()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        QFETCH(bool, underlined);
        QFETCH(bool, hand);
        frmAbout about;
        auto *label = about.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), Units::colorFromBgr(colour));
        QCOMPARE(label->font().underline(), underlined);
        QCOMPARE(label->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Every text fits inside the box.
        QVERIFY(about.rect().contains(label->geometry()));
        // A label narrower than its size hint passes only when it wraps its text, so no
        // single-line text is cut off.
        QVERIFY(label->width() >= label->sizeHint().width() || label->wordWrap());
    }

    void box()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QString("关於..."));
        QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(about.isModal());
        // Equal minimum and maximum sizes mean the user cannot resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(about.cmdOK()->text(), QString("确定"));
        QVERIFY(about.cmdOK()->isDefault());
        QVERIFY(about.rect().contains(about.cmdOK()->geometry()));
        QVERIFY(about.linkAddress().isLocalFile());
        QVERIFY(about.linkAddress().toLocalFile().endsWith("/help/index.html"));
        // The icon picture: 480 twips square at (360, 360).
        const double dpi = about.logicalDpiX();
        QCOMPARE(about.imgIcon()->geometry(),
                 QRect(qRound(Units::twipsToPixels(360, dpi)), qRound(Units::twipsToPixels(360, about.logicalDpiY())),
                       qRound(Units::twipsToPixels(480, dpi)), qRound(Units::twipsToPixels(480, about.logicalDpiY()))));
        about.setIcon(BarIcons::application());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        keepPicture(&about, "about");
    }

    void closeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // Enter and Return both accept the box through its default button; Escape rejects it.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Return") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void closeKeys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), result);
    }

    // ShowAbout: modal over the main window, with its icon; closing hands the
    // main window back.
    void showAbout()
    {
        clearSettings();
        ScriptedDialogsGuard guard;
        // A plain Application, not RecordingApplication, so dispatchTool runs the real ShowAbout.
        Application app;
        gApplication = &app;
        app.StartUp();
        frmMain *main = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        QPointer<frmAbout> seen;
        QImage icon;
        bool modal = false;
        // A zero-delay timer fires once the modal loop started by dispatchTool is running. It
        // inspects the box and closes it with Escape. If no frmAbout is the active modal widget it
        // returns early, modal stays false, and the check on modal fails.
        QTimer::singleShot(0, this, [&] {
            seen = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            modal = seen->isModal() && seen->parentWidget() == main;
            icon = seen->imgIcon()->pixmap().toImage();
            QTest::keyClick(seen.data(), Qt::Key_Escape);
        });
        main->dispatchTool("toolAboutTAVO");
        // The QPointer turns null once the box is deleted, which shows it was destroyed after
        // closing, not just hidden.
        QVERIFY(seen.isNull()); // closed and gone
        QVERIFY(modal);
        QVERIFY(!icon.isNull());
        // The box's icon must match the main window's icon rendered at the same size.
        QCOMPARE(icon, main->windowIcon().pixmap(icon.size()).toImage());
        QVERIFY(!QApplication::activeModalWidget());
        // The Application is a local, so the global must not point at it after this test returns.
        gApplication = nullptr;
    }

    void noRegistryHere()
    {
        frmAbout about;
        QString value = "left over";
        QVERIFY(!about.GetKeyValue(frmAbout::KeyRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                                   "PATH", value));
        QVERIFY(value.isEmpty());
    }

    void systemInformation_data()
    {
        // An empty string in the path or location column means that registry value is absent.
        QTest::addColumn<QString>("path");     // value "PATH" of ...\MSINFO ("" = absent)
        QTest::addColumn<QString>("location"); // value "MSINFO" of ...\Shared Tools Location ("" = absent)
        QTest::addColumn<QString>("exeOnDisk"); // file made in the location folder ("" = none)
        QTest::addColumn<bool>("startSucceeds");
        QTest::addColumn<QString>("started"); // "<loc>" stands for the location folder
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("nothing registered") << "" << "" << "" << true << "" << true;
        QTest::newRow("tool registered") << "C:\\msinfo32.exe" << "" << "" << true << "C:\\msinfo32.exe" << false;
        QTest::newRow("tool fails to start") << "C:\\msinfo32.exe" << "" << "" << false << "C:\\msinfo32.exe" << true;
        QTest::newRow("location without the tool") << "" << "<loc>" << "" << true << "" << true;
        // The file on disk has a lower-case name, yet the expected start is the location folder
        // joined with a backslash and an upper-case name.
        QTest::newRow("location with the tool") << "" << "<loc>" << "msinfo32.exe" << true << "<loc>\\MSINFO32.EXE"
                                                << false;
    }
    void systemInformation()
    {
        QFETCH(QString, path);
        QFETCH(QString, location);
        QFETCH(QString, exeOnDisk);
        QFETCH(bool, startSucceeds);
        QFETCH(QString, started);
        QFETCH(bool, unavailable);
        QTemporaryDir folder;
        const QString loc = folder.path();
        // Opening for writing creates an empty file, which is closed when f goes out of scope;
        // only its presence matters.
        if (!exeOnDisk.isEmpty()) {
            QFile f(folder.filePath(exeOnDisk));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ScriptedDialogsGuard guard;
        ScriptedAbout about;
        about.startSucceeds = startSucceeds;
        if (!path.isEmpty())
            about.keys.insert("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH", path);
        // The value stored is the temporary folder's path; the column's own text only says whether
        // the value is present.
        if (!location.isEmpty())
            about.keys.insert("SOFTWARE\\Microsoft\\Shared Tools Location|MSINFO", loc);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        QTest::mouseClick(about.lblSysInfo(), Qt::LeftButton);

        // In every row the first query is the MSINFO PATH value, whatever comes after it.
        QCOMPARE(about.lookups.first(), QString("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH"));
        // "<loc>" is replaced by the real folder path; an empty expectation means no program may
        // have been started.
        QCOMPARE(about.started, started.isEmpty() ? QStringList() : QStringList({started.replace("<loc>", loc)}));
        if (unavailable) {
            QCOMPARE(guard.dialogs.shown.size(), 1);
            QCOMPARE(guard.dialogs.shown[0].text, QString("System Information Is Unavailable At This Time"));
            QCOMPARE(guard.dialogs.shown[0].buttons, QMessageBox::Ok);
            QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::None);
        } else {
            QVERIFY(guard.dialogs.shown.isEmpty());
        }
        // The box stays open.
        QVERIFY(about.isVisible());
    }

    // On this platform the real lookups fail and the message shows.
    void systemInformationUnavailableHere()
    {
        ScriptedDialogsGuard guard;
        frmAbout about;
        // StartSysInfo is called directly on the real box, so this relies on the platform's
        // lookups failing here.
        about.StartSysInfo();
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].text, QString("System Information Is Unavailable At This Time"));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::None);
        // The unavailable message carries the program's title and no icon.
        QCOMPARE(guard.dialogs.shown[0].title, Dialogs::AppTitle);
    }
};

TAVO_TEST_MAIN(TestAbout)
#include "tst_about.moc"
