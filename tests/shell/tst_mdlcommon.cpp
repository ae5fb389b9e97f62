/*
 * Table-driven Qt tests for the mdlCommon path, string and lookup helpers. Each *_data slot fills
 * named rows, and the slot of the same name without the suffix fetches one row at a time and
 * compares the helper's result with the expected value. The rows cover slash and backslash
 * separators, empty input, Chinese names, and real files, folders and links created in a temporary
 * folder. TAVO_TEST_MAIN runs the class.
 */
#include "shell/mdlCommon.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>

using namespace mdlCommon;

class TestMdlCommon : public QObject
{
    Q_OBJECT
private slots:
    void addBackslash_data()
    {
        // QDir::separator() is the native separator, so the expected result for a path with no
        // trailing separator differs by platform. Rows already ending in a slash or backslash
        // expect the input unchanged, and the empty row expects the separator alone.
        const QString sep = QDir::separator();
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root with backslash") << "C:\\" << "C:\\";
        QTest::newRow("folder") << "C:\\Program Files" << "C:\\Program Files" + sep;
        QTest::newRow("slash already") << "/home/user/" << "/home/user/";
        QTest::newRow("unix folder") << "/home/user" << "/home/user" + sep;
        QTest::newRow("empty") << "" << sep;
        QTest::newRow("mixed ends in slash") << "D:\\data/" << "D:\\data/";
    }
    void addBackslash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AddBackslash(path), expected);
    }

    void trimAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no NUL") << "D:\\a.cfz" << "D:\\a.cfz";
        // Only the first NUL counts: a NUL at index 0 leaves an empty result, and in the next row
        // everything after the first NUL, including a second NUL, is cut.
        QTest::newRow("NUL first") << QString(QChar(0)) + "abc" << "";
        QTest::newRow("NUL inside") << "D:\\a.cfz" + QString(QChar(0)) + "junk" + QString(QChar(0)) << "D:\\a.cfz";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("chinese") << QString::fromUtf8("帐套.cfz") + QString(QChar(0)) << QString::fromUtf8("帐套.cfz");
    }
    void trimAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TrimAtNull(text), expected);
    }

    void fileNameAndPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // Rows split at whichever slash or backslash comes last, with the folder keeping that
        // separator. In "/home/u\\sub/x.ss6" the final '/' wins, giving "x.ss6" and
        // "/home/u\\sub/".
        QTest::newRow("windows") << "C:\\a\\b.cfz" << "b.cfz" << "C:\\a\\";
        QTest::newRow("unix") << "/home/u/b.cfz" << "b.cfz" << "/home/u/";
        QTest::newRow("mixed") << "/home/u\\sub/x.ss6" << "x.ss6" << "/home/u\\sub/";
        QTest::newRow("no separator") << "b.cfz" << "b.cfz" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("ends in separator") << "C:\\a\\" << "" << "C:\\a\\";
        QTest::newRow("root file") << "/x" << "x" << "/";
        QTest::newRow("chinese") << QString::fromUtf8("D:\\审计\\甲公司.cfz") << QString::fromUtf8("甲公司.cfz")
                                 << QString::fromUtf8("D:\\审计\\");
    }
    void fileNameAndPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(GetFileName(path), name);
        QCOMPARE(GetFilePath(path), folder);
    }

    void fileExistsOnDisk_data()
    {
        QTest::addColumn<QString>("relative"); // below a temporary folder; "*" = the folder itself
        QTest::addColumn<bool>("exists");
        QTest::newRow("plain file") << "Audit.cfz" << true;
        // "AUDIT.CFZ" and "audit.cfz" must both report true even on a file system that tells
        // letter case apart, so the helper has to match names without regard to case.
        QTest::newRow("other letter case") << "AUDIT.CFZ" << true;
        QTest::newRow("lower case") << "audit.cfz" << true;
        QTest::newRow("chinese name") << QString::fromUtf8("甲公司.cfz") << true;
        QTest::newRow("missing") << "nothing.cfz" << false;
        // Rows for folders, with or without a trailing separator, for hidden files and for the
        // temporary folder itself all expect false.
        QTest::newRow("folder") << "sub" << false;
        QTest::newRow("folder with separator") << "sub/" << false;
        QTest::newRow("hidden file") << ".hidden.cfz" << false;
        QTest::newRow("file in sub folder") << "sub/inner.cfz" << true;
        // The rest of the path is joined with '/', yet a backslash inside the relative part must
        // still be accepted as a folder separator.
        QTest::newRow("backslash between folders") << "sub\\inner.cfz" << true;
        QTest::newRow("missing folder") << "none/inner.cfz" << false;
        QTest::newRow("link to folder") << "link-to-sub" << false;
        QTest::newRow("link to file") << "link-to-file" << true;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("the folder itself") << "*" << false;
    }
    void fileExistsOnDisk()
    {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Inside the lambda, QVERIFY returns only from the lambda, so a failed open is recorded
        // but the setup carries on.
        auto touch = [&](const QString &name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        };
        touch("Audit.cfz");
        touch(QString::fromUtf8("甲公司.cfz"));
        touch(".hidden.cfz");
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        touch("sub/inner.cfz");
        // Links are expected to be followed: one pointing to a file counts as existing, while one
        // pointing to a folder or to the never-created "gone.cfz" does not.
        QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("link-to-sub")));
        QVERIFY(QFile::link(dir.filePath("Audit.cfz"), dir.filePath("link-to-file")));
        QVERIFY(QFile::link(dir.filePath("gone.cfz"), dir.filePath("dangling")));
        // "*" selects the temporary folder itself. Every other row is appended below it with '/'.
        const QString path = relative == "*" ? dir.path() : dir.path() + "/" + relative;
        QCOMPARE(FileExistsOnDisk(path), exists);
    }

    void isInCollection_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty collection") << QStringList() << "客户名称" << false;
        QTest::newRow("empty key in empty") << QStringList() << "" << false;
        QTest::newRow("present") << QStringList{"客户名称", "地址"} << "地址" << true;
        QTest::newRow("absent") << QStringList{"客户名称", "地址"} << "邮编" << false;
        // Keys are compared exactly: "name" is not found when only "Name" is present.
        QTest::newRow("keys are exact") << QStringList{"Name"} << "name" << false;
    }
    void isInCollection()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, key);
        QFETCH(bool, found);
        // The same keys go into a QHash and a QMap, so IsInCollection must give the same answer
        // for both container types. The stored values play no part.
        QHash<QString, int> hash;
        QMap<QString, QString> map;
        for (const QString &k : keys) {
            hash.insert(k, 1);
            map.insert(k, k);
        }
        QCOMPARE(IsInCollection(hash, key), found);
        QCOMPARE(IsInCollection(map, key), found);
    }
};

TAVO_TEST_MAIN(TestMdlCommon)
#include "tst_mdlcommon.moc"
