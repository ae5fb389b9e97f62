// The settings readers on damaged and hand-edited settings files: the window
// placement keeps only values a screen can have, the recent-file list only a
// count it can hold, and neither fails on what the file holds.
#include "base/Units.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/cMRUFileList.h"
#include "shell/mdlGlobalHZ.h"
#include "shell/WindowPlacement.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QSettings>

#include <cmath>
#include <optional>

using Placement = std::optional<double>;
Q_DECLARE_METATYPE(Placement)

class TestHostileSettings : public QObject
{
    Q_OBJECT

    qint64 m_round = 0;

    // Replaces the user's settings file with bytes, as another program or a
    // damaged disk could leave it.
    QString writeSettings(const QByteArray &bytes)
    {
        const QString path = QSettings(QCoreApplication::organizationName(), QStringLiteral("Tavo函证系统")).fileName();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        f.close();
        // A new time each round, so that no cached copy of the file is used.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1'600'000'000 + ++m_round), QFileDevice::FileModificationTime);
        return path;
    }

private slots:
    // A settings file that cannot be read (here a folder stands where the
    // file should be, which no user, root included, can read as a file): the
    // program starts with its defaults and says so once.
    void unreadableSettingsAreReported_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("readable") << false;
        QTest::newRow("unreadable") << true;
    }
    void unreadableSettingsAreReported()
    {
        QFETCH(bool, unreadable);
        const QString path = writeSettings("[Windows]\nState=0\n");
        QVERIFY(!path.isEmpty());
        if (unreadable) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        }
        ScriptedDialogsGuard guard;
        {
            Application app;
            gApplication = &app;
            app.StartUp();
            QApplication::processEvents();
            gApplication = nullptr;
        }
        QDir(path).removeRecursively();
        QFile::remove(path);
        if (!unreadable) {
            QVERIFY(guard.dialogs.shown.isEmpty());
            return;
        }
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY2(guard.dialogs.shown[0].text.contains(QStringLiteral("无法读取设置文件")),
                 qPrintable(guard.dialogs.shown[0].text));
        QVERIFY(guard.dialogs.shown[0].text.contains(QStringLiteral("默认设置")));
    }

    void placement_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("state");
        QTest::addColumn<Placement>("left");
        QTest::addColumn<Placement>("width");

        QTest::newRow("as the program writes it")
            << QByteArray("[Windows]\nLeft=1440\nTop=720\nHeight=9000\nWidth=12000.5\nState=2\n") << 2
            << Placement(1440) << Placement(12000.5);
        QTest::newRow("huge numbers") << QByteArray("[Windows]\nLeft=1e308\nWidth=-3e300\n") << 0 << Placement()
                                      << Placement();
        QTest::newRow("just beyond any screen")
            << QByteArray("[Windows]\nLeft=14400001\nWidth=-14400000\n") << 0 << Placement() << Placement(-14400000);
        QTest::newRow("not finite") << QByteArray("[Windows]\nLeft=nan\nWidth=inf\nState=nan\n") << 0 << Placement()
                                    << Placement();
        QTest::newRow("words and lists")
            << QByteArray("[Windows]\nLeft=左边\nWidth=1, 2, 3\nState=@Invalid()\n") << 0 << Placement()
            << Placement();
        QTest::newRow("binary values")
            << QByteArray("[Windows]\nLeft=@ByteArray(\\0\\xff)\nWidth=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\0)\n"
                          "State=@Variant(\\0\\0\\0\\x2\\xff\\xff\\xff\\xff)\n")
            << -1 << Placement() << Placement(); // a state other than 2 restores a normal window
        QTest::newRow("not a settings file") << QByteArray("\x00\x01\x02[[[==\n\xff\xfe", 12) << 0 << Placement()
                                             << Placement();
    }

    void placement()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, state);
        QFETCH(Placement, left);
        QFETCH(Placement, width);
        QVERIFY(!writeSettings(file).isEmpty());
        const WindowPlacement p = WindowPlacement::load();
        QCOMPARE(p.state, state);
        QCOMPARE(p.left, left);
        QCOMPARE(p.width, width);
        // Whatever was read turns into a screen position at any resolution.
        for (const Placement &v : {p.left, p.top, p.width, p.height})
            if (v)
                QVERIFY(std::fabs(Units::twipsToPixels(*v, 600)) < 1e9);
    }

    void recentFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("files"); // with MaxFileCount 4

        QTest::newRow("as the program writes it")
            << QByteArray("[MRU]\nMaxCount=4\nCount=2\nFile1=/a/甲.cfz\nFile2=/b/乙.cfz\n") << true
            << QStringList{QStringLiteral("/a/甲.cfz"), QStringLiteral("/b/乙.cfz")};
        QTest::newRow("count larger than the list")
            << QByteArray("[MRU]\nCount=2000000000\nFile1=/a.cfz\n") << true
            << QStringList{QStringLiteral("/a.cfz"), QString(), QString(), QString()};
        QTest::newRow("negative count") << QByteArray("[MRU]\nCount=-5\nFile1=/a.cfz\n") << true << QStringList{};
        QTest::newRow("count beyond 32 bits") << QByteArray("[MRU]\nCount=1e300\n") << false << QStringList{};
        QTest::newRow("count not a number") << QByteArray("[MRU]\nCount=nan\n") << false << QStringList{};
        QTest::newRow("entries that are no text")
            << QByteArray("[MRU]\nCount=3\nFile1=@Invalid()\nFile2=@ByteArray(\\xff\\0)\nFile3=@Rect(1 2 3 4)\n")
            << true << QStringList{QString(), QStringLiteral("\uFFFD") + QChar(0), QString()};
    }

    void recentFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QFETCH(QStringList, files);
        QVERIFY(!writeSettings(file).isEmpty());
        cMRUFileList list;
        list.setMaxFileCount(4);
        QCOMPARE(list.Load(), loads);
        QVERIFY(list.FileCount() >= 0 && list.FileCount() <= 4);
        if (!loads)
            return;
        QStringList got;
        for (int i = 1; i <= list.FileCount(); ++i) {
            got << list.file(i);
            QVERIFY(list.MenuCaption(i).startsWith(QStringLiteral("&%1)  ").arg(i)));
        }
        QCOMPARE(got, files);
    }
};

TAVO_TEST_MAIN(TestHostileSettings)
#include "tst_hostile_settings.moc"
