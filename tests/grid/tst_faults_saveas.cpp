// "SaveAs" of a grid window as the user meets a full disk or a folder it may
// not write: one error message that names the file and the reason, no success
// message, and the earlier export as it was with nothing beside it.
#include "FileFaults.h"
#include "grid/GridCommands.h"
#include "grid/GridExportCommands.h"
#include "grid/Sheet.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

// Runs one data-driven case per export format and fault. Each case saves the same large sheet over
// an earlier export, then checks the dialogs, the wait-window messages and the folder's contents.
class TestFaultsSaveAs : public QObject
{
    Q_OBJECT

    static Sheet letters()
    {
        // The sheet has 1500 rows with text in columns 1, 3 and 5, so every format writes far more
        // than the 5000 passed to failWritesAfter in the disk-full case.
        Sheet sheet(6, 1500);
        for (int r = 1; r <= 1500; ++r)
            for (int c = 1; c <= 6; c += 2)
                sheet.setCellText(c, r, QStringLiteral("第%1封 往来款项 %2").arg(r).arg(c));
        return sheet;
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        // If the file cannot be opened, an empty array comes back, so a missing target fails the
        // comparison instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void failedSaveShowsOneErrorAndNoSuccess_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("readOnlyFolder");
        // The index i also becomes entry, the position in GridCommands::saveAsFilterEntries() that
        // the scripted dialog picks. This list's order therefore has to follow that list for each
        // file extension to match its filter.
        const std::pair<const char *, const char *> formats[] = {
            {"Excel", "询证函.xlsx"}, {"HTML", "询证函.html"}, {"XML", "询证函.xml"}, {"text", "询证函.txt"}};
        for (int i = 0; i < 4; ++i) {
            QTest::addRow("%s, disk full", formats[i].first) << i << QString::fromUtf8(formats[i].second) << false;
            QTest::addRow("%s, read-only folder", formats[i].first) << i << QString::fromUtf8(formats[i].second) << true;
        }
    }

    void failedSaveShowsOneErrorAndNoSuccess()
    {
        QFETCH(int, entry);
        QFETCH(QString, fileName);
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir dir;
        const QString target = dir.filePath(fileName);
        {
            // The earlier export is written and closed inside this scope before SaveAs runs, so
            // the final checks can prove it was left byte for byte.
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("上一次导出的文件");
        }
        QStringList waitMessages;
        GridCommands::setWaitWindowHook([&waitMessages](const QString &m, int) { waitMessages << m; });
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << target;
        guard.dialogs.filterAnswers << GridCommands::saveAsFilterEntries().at(entry);
        Sheet sheet = letters();

        if (readOnlyFolder) {
            // Owner read and execute only: the folder can still be listed, but no file can be
            // created or replaced in it. The PermissionsEnforced guard lives only in this block,
            // around the one SaveAs call.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            FileFaults::PermissionsEnforced asAnyUser;
            GridCommands::SaveAs(sheet, nullptr);
        } else {
            FileFaults::failWritesAfter(dir.path(), 5000, ENOSPC);
            GridCommands::SaveAs(sheet, nullptr);
            // Write faults are turned off straight after SaveAs, so the reads in the checks below
            // are not affected.
            FileFaults::reset();
        }
        // Write access is given back in both branches, so the listing below works and
        // QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GridCommands::setWaitWindowHook({});

        QCOMPARE(guard.dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown &shown = guard.dialogs.shown.first();
        QCOMPARE(shown.icon, Dialogs::Icon::Error);
        QVERIFY2(shown.text.contains(fileName), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(readOnlyFolder ? QStringLiteral("Permission denied")
                                                    : QStringLiteral("No space left on device"))
                     || (entry == 0 && !readOnlyFolder), // the zip library words a full disk its own way
                 qPrintable(shown.text));
        QVERIFY2(waitMessages.isEmpty(), qPrintable(waitMessages.join(u'\n')));
        QCOMPARE(bytes(target), QByteArray("上一次导出的文件"));
        // Hidden files are listed as well, so any partial or temporary file left beside the target
        // makes this comparison fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    }
};

TAVO_TEST_MAIN(TestFaultsSaveAs)
#include "tst_faults_saveas.moc"
