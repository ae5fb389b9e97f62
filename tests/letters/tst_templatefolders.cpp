// Where the program finds what it ships (build tree or installed under
// <prefix>/share/tavohz) and where edited templates are read and saved when
// the program folder cannot take them.
#include "base/AppPaths.h"
#include "letters/LetterTemplates.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTemplateFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString userFolder() const { return AppPaths::userFolder(); }

private slots:
    void init()
    {
        QDir(userFolder()).removeRecursively();
        AppPaths::setProgramFolderForTesting({});
    }

    void cleanupTestCase() { AppPaths::setProgramFolderForTesting({}); }

    void userFolderIsTheProgramsOwn()
    {
        // Per user and per program: the organisation and program name.
        QVERIFY(userFolder().endsWith(QStringLiteral("/Tavo/Tavo函证系统")));
        QVERIFY(!userFolder().startsWith(AppPaths::programFolder()));
    }

    // Relative paths below a fresh folder: which files exist, which folder
    // the executable lies in, which folder is the program folder.
    void programFolderFromExecutable_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << QStringList{"build/bin/hz.sHZ", "build/bin/template_letter.ss6"}
                                    << "build/bin" << "build/bin";
        QTest::newRow("installed") << QStringList{"usr/share/tavohz/hz.sHZ", "usr/bin/other"} << "usr/bin"
                                   << "usr/share/tavohz";
        QTest::newRow("installed elsewhere") << QStringList{"opt/t/share/tavohz/hz.sHZ", "opt/t/bin/x"}
                                             << "opt/t/bin" << "opt/t/share/tavohz";
        // A copy beside the executable wins over an installed one.
        QTest::newRow("beside wins") << QStringList{"usr/bin/hz.sHZ", "usr/share/tavohz/hz.sHZ"} << "usr/bin"
                                     << "usr/bin";
        // A share/tavohz without the blank account set is not the program's.
        QTest::newRow("empty share") << QStringList{"usr/share/tavohz/help/index.html", "usr/bin/x"} << "usr/bin"
                                     << "usr/bin";
        QTest::newRow("nothing") << QStringList{"usr/bin/x"} << "usr/bin" << "usr/bin";
    }

    void programFolderFromExecutable()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        QTemporaryDir root;
        for (const QString &f : files)
            QVERIFY(writeFile(root.filePath(f), "x"));
        QCOMPARE(AppPaths::programFolderFor(root.filePath(executable)), root.filePath(expected));
    }

    void programFolderTakesSaves_data()
    {
        QTest::addColumn<QString>("folder"); // below a fresh folder; "file/" starts below a regular file
        QTest::addColumn<bool>("takes");
        QTest::newRow("build tree") << "build/bin" << true;
        // Writable (as root it always is), still the package's files.
        QTest::newRow("installed") << "usr/share/tavohz" << false;
        QTest::newRow("installed, trailing slash") << "usr/share/tavohz/" << false;
        // A path that cannot be a folder: cannot be written, whoever runs.
        QTest::newRow("below a file") << "file/bin" << false;
        // A folder merely named like the program is not the installed one.
        QTest::newRow("other share") << "usr/share/tavohz2" << true;
    }

    void programFolderTakesSaves()
    {
        QFETCH(QString, folder);
        QFETCH(bool, takes);
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath(QStringLiteral("file")), "not a folder"));
        if (!folder.startsWith(QLatin1String("file/")))
            QVERIFY(QDir().mkpath(root.filePath(folder)));
        AppPaths::setProgramFolderForTesting(root.filePath(folder));
        QCOMPARE(AppPaths::programFolderTakesSaves(), takes);
    }

    // Reading and saving a template, with and without a program folder that
    // takes saves, with and without the user's own copy.
    void readAndSavePaths_data()
    {
        QTest::addColumn<bool>("takes");
        QTest::addColumn<QString>("userCopy"); // the file name the user's copy has, empty: none
        QTest::addColumn<QString>("readName"); // the name asked for reading
        QTest::addColumn<QString>("saveName");
        QTest::addColumn<bool>("readsUserCopy");
        const QString letter = QStringLiteral("template_letter.ss6");
        QTest::newRow("build tree") << true << QString() << letter << letter << false;
        // A user's copy left by an installed run does not hide the build tree's file.
        QTest::newRow("build tree, stray user copy") << true << letter << letter << letter << false;
        QTest::newRow("read-only, no user copy") << false << QString() << letter << letter << false;
        QTest::newRow("read-only, user copy") << false << letter << letter << letter << true;
        // The envelope: saved under one spelling, opened under the other.
        QTest::newRow("read-only, envelope") << false << LetterTemplates::envelopeSaveName()
                                             << LetterTemplates::envelopeOpenName()
                                             << LetterTemplates::envelopeSaveName() << true;
        QTest::newRow("read-only, other template's copy") << false << QStringLiteral("template_env.ss6")
                                                          << letter << letter << false;
    }

    void readAndSavePaths()
    {
        QFETCH(bool, takes);
        QFETCH(QString, userCopy);
        QFETCH(QString, readName);
        QFETCH(QString, saveName);
        QFETCH(bool, readsUserCopy);
        QTemporaryDir program;
        AppPaths::setProgramFolderForTesting(program.path());
        QVERIFY(writeFile(QDir(program.path()).filePath(readName), "shipped"));
        if (!userCopy.isEmpty())
            QVERIFY(writeFile(QDir(userFolder()).filePath(userCopy), "edited"));

        const QString read = LetterTemplates::templatePath(readName, takes);
        QCOMPARE(readFile(read), readsUserCopy ? QByteArray("edited") : QByteArray("shipped"));

        const QString save = LetterTemplates::templateSavePath(saveName, takes);
        QCOMPARE(QFileInfo(save).absolutePath(), takes ? program.path() : userFolder());
        // The user's folder exists once a save goes there, and what is saved
        // there is what is read next.
        QVERIFY(QFileInfo(QFileInfo(save).absolutePath()).isDir());
        QVERIFY(writeFile(save, "saved"));
        QCOMPARE(readFile(LetterTemplates::templatePath(readName, takes)), QByteArray("saved"));
        // The shipped file is left alone when the program folder takes no saves.
        if (!takes)
            QCOMPARE(readFile(QDir(program.path()).filePath(readName)), QByteArray("shipped"));
    }

    // The whole path as an installed program meets it: the program folder is
    // a share/tavohz (writable here, as it is for root), the letter windows'
    // paths lead to the user's folder and back.
    void installedProgramSavesToUserFolder()
    {
        QTemporaryDir root;
        const QString share = root.filePath(QStringLiteral("usr/share/tavohz"));
        const QString shipped = QDir(share).filePath(LetterTemplates::letterFileName(LetterKind::Counterparty));
        QVERIFY(writeFile(shipped, "shipped"));
        QVERIFY(writeFile(QDir(share).filePath(QStringLiteral("template_env.ss6")), "shipped envelope"));
        AppPaths::setProgramFolderForTesting(share);

        QCOMPARE(LetterTemplates::letterTemplatePath(LetterKind::Counterparty), shipped);
        QCOMPARE(readFile(LetterTemplates::envelopeOpenPath()), QByteArray("shipped envelope"));
        QVERIFY(!QFileInfo::exists(userFolder()));

        const QString letterSave = LetterTemplates::letterTemplateSavePath(LetterKind::Counterparty);
        const QString envelopeSave = LetterTemplates::envelopeSavePath();
        QCOMPARE(QFileInfo(letterSave).absolutePath(), userFolder());
        QCOMPARE(QFileInfo(envelopeSave).absolutePath(), userFolder());
        QVERIFY(writeFile(letterSave, "mine"));
        QVERIFY(writeFile(envelopeSave, "my envelope"));
        QCOMPARE(readFile(LetterTemplates::letterTemplatePath(LetterKind::Counterparty)), QByteArray("mine"));
        QCOMPARE(readFile(LetterTemplates::envelopeOpenPath()), QByteArray("my envelope"));
        QCOMPARE(readFile(shipped), QByteArray("shipped"));
    }
};

TAVO_TEST_MAIN(TestTemplateFolders)
#include "tst_templatefolders.moc"
