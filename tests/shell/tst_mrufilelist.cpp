// The recent-file list: move-to-front without regard to case, capacity,
// menu captions with the shortened paths, and the settings it keeps.
#include "shell/cMRUFileList.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>

class TestMRUFileList : public QObject
{
    Q_OBJECT

    static QSettings settings()
    {
        // The helpers read and write this organisation and application scope, so savesAndLoads
        // only passes if cMRUFileList saves to the same scope.
        return QSettings(QCoreApplication::organizationName(), QStringLiteral("Tavo函证系统"));
    }

    static void store(const QMap<QString, QString> &keys)
    {
        QSettings s(QCoreApplication::organizationName(), QStringLiteral("Tavo函证系统"));
        // Removing the whole MRU group first keeps keys from an earlier row or test from leaking
        // into the next one. sync() then flushes the new keys before the list reads them.
        s.remove(QStringLiteral("MRU"));
        s.beginGroup(QStringLiteral("MRU"));
        for (auto it = keys.begin(); it != keys.end(); ++it)
            s.setValue(it.key(), it.value());
        s.endGroup();
        s.sync();
    }

    static QStringList entries(const cMRUFileList &list)
    {
        QStringList out;
        // Entries are numbered from 1 to FileCount(), matching file() and MenuCaption().
        for (int i = 1; i <= list.FileCount(); ++i)
            out << list.file(i);
        return out;
    }

    static cMRUFileList listOf(const QStringList &files, int max = 8)
    {
        cMRUFileList list;
        list.setMaxFileCount(max);
        // AddFile puts each file first, so adding in reverse leaves the list in the given order.
        // For {a, b, c}: c, then b gives b, c, then a gives a, b, c.
        for (auto it = files.crbegin(); it != files.crend(); ++it)
            list.AddFile(*it);
        return list;
    }

    static QStringList eight()
    {
        QStringList files;
        for (int i = 1; i <= 8; ++i)
            files << QStringLiteral("C:\\data\\f%1.cfz").arg(i);
        return files;
    }

private slots:
    void init()
    {
        // init runs before every test function, so each one starts with an empty MRU group.
        store({});
    }

    void addFile_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("first file") << QStringList{} << "D:\\work\\a.cfz" << QStringList{"D:\\work\\a.cfz"};
        QTest::newRow("a new file goes first")
            << QStringList{"D:\\a.cfz", "D:\\b.cfz"} << "D:\\c.cfz" << QStringList{"D:\\c.cfz", "D:\\a.cfz", "D:\\b.cfz"};
        QStringList full = eight();
        QStringList dropped = eight();
        dropped.removeLast();
        dropped.prepend(QStringLiteral("C:\\data\\f9.cfz"));
        // A full list of eight plus f9 yields f9, f1, …, f7: the new file leads and f8, the last
        // entry, is dropped.
        QTest::newRow("a ninth file drops the oldest") << full << "C:\\data\\f9.cfz" << dropped;
        // The list still holds eight entries, with "C:\\DATA\\a.cfz" fifth. Adding
        // "c:\\data\\A.cfz" matches it without regard to case, so it is taken out of the middle
        // and put first with the new spelling. Nothing is dropped because the count stays eight.
        QStringList five = eight().mid(0, 4) + QStringList{"C:\\DATA\\a.cfz"} + eight().mid(4, 3);
        QStringList moved = QStringList{"c:\\data\\A.cfz"} + eight().mid(0, 4) + eight().mid(4, 3);
        QTest::newRow("an entry equal without regard to case moves first, newly spelt")
            << five << "c:\\data\\A.cfz" << moved;
        QTest::newRow("the first entry again changes only its spelling")
            << QStringList{"D:\\Work\\A.cfz", "D:\\b.cfz"} << "d:\\work\\a.CFZ"
            << QStringList{"d:\\work\\a.CFZ", "D:\\b.cfz"};
        QTest::newRow("the last entry moves first")
            << QStringList{"/a.cfz", "/b.cfz", "/c.cfz"} << "/c.cfz" << QStringList{"/c.cfz", "/a.cfz", "/b.cfz"};
        // "/home/u/./a.cfz" and "/home/u/a.cfz" name the same file but are kept as two entries.
        QTest::newRow("paths are not normalised")
            << QStringList{"/home/u/a.cfz"} << "/home/u/./a.cfz" << QStringList{"/home/u/./a.cfz", "/home/u/a.cfz"};
    }

    void addFile()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, added);
        QFETCH(QStringList, after);
        cMRUFileList list = listOf(before);
        // Confirms that listOf reproduced the starting order before the addition under test.
        QCOMPARE(entries(list), before);
        list.AddFile(added);
        QCOMPARE(entries(list), after);
        QCOMPARE(list.FileCount(), after.size());
        QVERIFY(list.FileCount() <= list.MaxFileCount());
    }

    void menuCaption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        // A caption is "&", the 1-based number, ")" and two spaces, then the path.
        QTest::newRow("short path") << "D:\\work\\a.cfz" << 1 << "&1)  D:\\work\\a.cfz";
        // Longer paths are cut at a separator and prefixed with "...". The rows expect exactly 32
        // characters to stay whole, and a file name longer than 32 to stay whole after the cut.
        QTest::newRow("58 characters")
            << "C:\\Documents and Settings\\Owner\\My Documents\\audit2003.cfz" << 1
            << "&1)  ...\\Owner\\My Documents\\audit2003.cfz";
        // This path is 33 characters long, but its only backslash is the third character. The row
        // expects it shown whole, as is a path with no separator at all.
        const QString thirtyThree = QStringLiteral("C:\\") + QString(30, u'n');
        QTest::newRow("33 characters, first backslash third") << thirtyThree << 1 << "&1)  " + thirtyThree;
        const QString longName = QString(47, u'f') + QStringLiteral(".cfz");
        QTest::newRow("a name longer than 32 characters")
            << "C:\\x\\" + longName << 1 << "&1)  ...\\x\\" + longName;
        QTest::newRow("exactly 32 characters") << "C:\\" + QString(29, u'k') << 3 << "&3)  C:\\" + QString(29, u'k');
        QTest::newRow("Unix separators")
            << "/home/auditor/engagements/2025/jiangnan-machinery.cfz" << 1
            << "&1)  .../2025/jiangnan-machinery.cfz";
        QTest::newRow("no separator at all") << QString(40, u'z') << 2 << "&2)  " + QString(40, u'z');
        QTest::newRow("entry 8") << "D:\\b.cfz" << 8 << "&8)  D:\\b.cfz";
        // An ampersand in a path is shown as itself, not as an access key.
        QTest::newRow("ampersand") << "/data/A&B 公司.cfz" << 1 << "&1)  /data/A&&B 公司.cfz";
    }

    void menuCaption()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QFETCH(QString, caption);
        cMRUFileList list;
        list.setMaxFileCount(8);
        // The path is added first and index−1 others after it, so it ends at position index. For
        // index 3: path, other1, other2 becomes other2, other1, path.
        for (int i = 0; i < index; ++i)
            list.AddFile(i == 0 ? path : QStringLiteral("D:\\other%1.cfz").arg(i));
        QCOMPARE(list.file(index), path);
        QCOMPARE(list.MenuCaption(index), caption);
    }

    void savesAndLoads()
    {
        cMRUFileList list = listOf({"/a/一.cfz", "/b/二.cfz", "/c/三.cfz"});
        QVERIFY(list.Save());
        {
            QSettings s = settings();
            s.beginGroup(QStringLiteral("MRU"));
            // Save is expected to write MaxCount, Count and File1…FileN under the MRU group, with
            // numbers stored as strings.
            QCOMPARE(s.value(QStringLiteral("MaxCount")).toString(), QStringLiteral("8"));
            QCOMPARE(s.value(QStringLiteral("Count")).toString(), QStringLiteral("3"));
            QCOMPARE(s.value(QStringLiteral("File1")).toString(), QStringLiteral("/a/一.cfz"));
            QCOMPARE(s.value(QStringLiteral("File3")).toString(), QStringLiteral("/c/三.cfz"));
        }
        cMRUFileList again;
        // A fresh list needs the same capacity before Load, because a list's capacity starts at
        // zero.
        again.setMaxFileCount(8);
        QVERIFY(again.Load());
        QCOMPARE(entries(again), entries(list));

        // A shorter list keeps the keys of higher numbers that were there.
        cMRUFileList shorter = listOf({"/z.cfz"});
        QVERIFY(shorter.Save());
        QSettings s = settings();
        s.beginGroup(QStringLiteral("MRU"));
        QCOMPARE(s.value(QStringLiteral("Count")).toString(), QStringLiteral("1"));
        QCOMPARE(s.value(QStringLiteral("File3")).toString(), QStringLiteral("/c/三.cfz"));
    }

    void loadsWhatTheSettingsHold_data()
    {
        QTest::addColumn<QStringList>("keys"); // key=value
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("nothing yet") << QStringList{} << true << QStringList{};
        // Count decides how many FileN keys are read. A missing File2 becomes an empty entry that
        // keeps its place.
        QTest::newRow("a missing entry is empty")
            << QStringList{"Count=3", "File1=/a.cfz", "File3=/c.cfz"} << true << QStringList{"/a.cfz", "", "/c.cfz"};
        // A Count above the capacity of 8 reads only File1 to File8, so File9 is ignored.
        QTest::newRow("more than the capacity")
            << QStringList{"Count=12", "File1=/1", "File8=/8", "File9=/9"} << true
            << QStringList{"/1", "", "", "", "", "", "", "/8"};
        // A Count that is not a number makes Load return false and leaves the list empty, while a
        // negative Count succeeds with no entries.
        QTest::newRow("a count that is no number") << QStringList{"Count=abc", "File1=/a.cfz"} << false
                                                   << QStringList{};
        QTest::newRow("a negative count") << QStringList{"Count=-2", "File1=/a.cfz"} << true << QStringList{};
    }

    void loadsWhatTheSettingsHold()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, ok);
        QFETCH(QStringList, files);
        QMap<QString, QString> map;
        for (const QString &kv : keys)
            map.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        store(map);
        cMRUFileList list;
        list.setMaxFileCount(8);
        QCOMPARE(list.Load(), ok);
        QCOMPARE(entries(list), files);
        // An empty slot must report that it does not exist, and its caption is the prefix alone.
        if (files.size() > 1 && files.at(1).isEmpty()) {
            QVERIFY(!list.FileExists(2));
            QCOMPARE(list.MenuCaption(2), QStringLiteral("&2)  "));
        }
    }

    void capacity()
    {
        cMRUFileList list;
        // A list starts with capacity zero, so AddFile stores nothing until setMaxFileCount is
        // called.
        QCOMPARE(list.MaxFileCount(), 0);
        QCOMPARE(list.FileCount(), 0);
        list.AddFile(QStringLiteral("/a.cfz")); // no room at all: nothing happens
        QCOMPARE(list.FileCount(), 0);
        list.setMaxFileCount(8);
        for (const QString &f : eight())
            list.AddFile(f);
        list.setMaxFileCount(8); // the same value again changes nothing
        QCOMPARE(list.FileCount(), 8);
        QCOMPARE(list.file(1), QStringLiteral("C:\\data\\f8.cfz"));
        QVERIFY(list.FileExists(8));
        QVERIFY(!list.FileExists(9));
        QVERIFY(!list.FileExists(0));
        QCOMPARE(list.file(9), QString());
        // Raising the capacity keeps every entry in order: f1 stays at position 8 and position 9
        // is still empty.
        list.setMaxFileCount(10); // entries that fit are kept
        QCOMPARE(list.file(8), QStringLiteral("C:\\data\\f1.cfz"));
        QCOMPARE(list.file(9), QString());
    }

    void saveReportsFailure()
    {
        // The settings file cannot be written where a folder stands in its way.
        QSettings probe = settings();
        const QString file = probe.fileName();
        QFile::remove(file);
        // mkpath creates a folder exactly where the settings file belongs, so Save cannot write
        // it.
        QVERIFY(QDir().mkpath(file));
        cMRUFileList list = listOf({"/a.cfz"});
        const bool saved = list.Save();
        // The folder is removed before QVERIFY, because a failing QVERIFY returns at once and
        // would otherwise leave it behind for later tests.
        QDir(file).removeRecursively();
        QVERIFY(!saved);
    }
};

TAVO_TEST_MAIN(TestMRUFileList)
#include "tst_mrufilelist.moc"
