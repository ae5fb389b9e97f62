// "另存/导出" from a grid window's tool, as the user meets it: the format
// entry picked in the dialog decides what is written and the file's
// extension follows it, whatever extension was typed (or none). A file under
// the name it became is not replaced without a question. The real dialog
// adds the extension of the entry picked to a name typed without one.

#include "../data/RecordGridFixture.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "grid/GridExportCommands.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

// The format entries in the order the dialog lists them; a test row's entry index picks from this
// list and from Starts alike, and both must follow the order of the own[] extensions in
// extensionFollowsTheEntry_data.
const QStringList Entries = GridCommands::saveAsFilterEntries();

// The first bytes each format writes.
const QByteArray Starts[] = {QByteArray("PK\x03\x04"), QByteArray("<!DOCTYPE html>"),
                             QByteArray("<?xml version=\"1.0\""), QByteArray("\xEF\xBB\xBF")};

// Yields an empty array when the file cannot be opened, so a file that was never written fails the
// startsWith checks instead of erroring out.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSaveAsFormat : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    // The counterparty editor in front, then its "另存/导出" tool.
    void saveAs()
    {
        // Triggers the tool's action straight through the main window's bar, so the whole save
        // path runs with whatever dialog answers the guard has scripted.
        f->main()->AB()->tool(QStringLiteral("toolSaveAs"))->action()->trigger();
    }

private slots:
    void init()
    {
        // A fresh fixture for each test function, so nothing saved in one data row carries into
        // the next; cleanup() drops it again.
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({QStringLiteral("engagement")}));
        // Brings up the editor the tool works on; the check after it fails the test if no child
        // window became active.
        f->main()->dispatchTool(QStringLiteral("toolWLH"));
        QVERIFY(f->main()->activeChild());
    }
    void cleanup() { f.reset(); }

    void extensionFollowsTheEntry_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        const char *own[] = {"xlsx", "html", "xml", "txt"};
        // Each of the four entries gets four rows; the "other" extension is the next one round, so
        // for txt (e = 3) it wraps to xlsx through (3 + 1) % 4 = 0.
        for (int e = 0; e < 4; ++e) {
            const QString ext = QString::fromLatin1(own[e]);
            const QString other = QString::fromLatin1(own[(e + 1) % 4]);
            const char *name = own[e];
            QTest::addRow("%s, no extension", name) << e << "bank" << "bank." + ext;
            QTest::addRow("%s, its own extension", name) << e << "bank." + ext << "bank." + ext;
            QTest::addRow("%s, typed .%s", name, own[(e + 1) % 4]) << e << "bank." + other << "bank." + ext;
            // Only a known extension is replaced: a dot inside the name is kept, and the entry's
            // extension is appended after it.
            QTest::addRow("%s, a dot in the name", name) << e << "报表.2024" << "报表.2024." + ext;
        }
        // An extension the entry already accepts is kept as typed, whether in capitals or as the
        // short .htm form, while .xls is not taken as the xlsx entry's own and is replaced.
        QTest::newRow("html, its own extension in capitals") << 1 << "Bank.HTML" << "Bank.HTML";
        QTest::newRow("html, .htm") << 1 << "bank.htm" << "bank.htm";
        QTest::newRow("xlsx, the old Excel extension") << 0 << "bank.xls" << "bank.xlsx";
        // A trailing dot counts as an empty extension, so "bank." becomes "bank.txt", not
        // "bank..txt".
        QTest::newRow("txt, a name ending in a dot") << 3 << "bank." << "bank.txt";
    }
    void extensionFollowsTheEntry()
    {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        ScriptedDialogsGuard guard;
        // The scripted answers are used in order: the save dialog returns this path and reports
        // this entry as the one picked.
        guard.dialogs.saveAnswers << dir.filePath(typed);
        guard.dialogs.filterAnswers << Entries.at(entry);
        saveAs();
        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        // The request must ask the dialog to let the extension follow the filter picked, the
        // behaviour realDialogAddsTheEntrysExtension checks on the real dialog.
        QVERIFY(guard.dialogs.fileRequests.first().suffixFollowsFilter);
        // Any message box shown means the save complained, and its text is printed to explain the
        // failure.
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        // Exactly one file, hidden ones included, proves the name as typed was not written
        // alongside the corrected one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        // The content follows the picked entry, not the typed extension: "bank.xml" saved with
        // entry 0 must begin with Starts[0].
        QVERIFY(readAll(dir.filePath(written)).startsWith(Starts[entry]));
    }

    // The name the typing became is there already: the user is asked first.
    void replacingTheNameItBecameAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }
    void replacingTheNameItBecameAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        // A file already under the name that "bank" becomes once the HTML entry's extension is
        // added.
        const QString earlier = dir.filePath(QStringLiteral("bank.html"));
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier export");
        }
        ScriptedDialogsGuard guard;
        // Typed without an extension, so the clash only appears after the name has been completed.
        guard.dialogs.saveAnswers << dir.filePath(QStringLiteral("bank"));
        guard.dialogs.filterAnswers << Entries.at(1);
        // The scripted reply to the replace question; Yes lets the export overwrite the file.
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        saveAs();
        QCOMPARE(guard.dialogs.shown.size(), 1);
        // The question names the completed path, in native separators, not the name as typed.
        QCOMPARE(guard.dialogs.shown.first().text,
                 QStringLiteral("“") + QDir::toNativeSeparators(earlier) + QStringLiteral("”已经存在。\n要替换它吗?"));
        QCOMPARE(guard.dialogs.shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
        // On Yes the earlier content is overwritten with the HTML export; on No the earlier bytes
        // must survive unchanged.
        QCOMPARE(readAll(earlier).startsWith(Starts[1]), replaced);
        if (!replaced)
            QCOMPARE(readAll(earlier), QByteArray("earlier export"));
        // Either way no second file appears, so answering No does not fall back to another name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bank.html"});
    }

    // Qt's own dialog, as the program shows it: the user picks "HTML网页"
    // with the keyboard and types a name without extension.
    void realDialogAddsTheEntrysExtension()
    {
        QTemporaryDir dir;
        // The entry the dialog starts on; saveFile writes the user's pick back through
        // request.selectedFilter, which points here.
        QString selected = Entries.first();
        Dialogs::FileRequest request;
        request.title = QStringLiteral("另存/导出");
        request.filter = Entries.join(QStringLiteral(";;"));
        request.defaultSuffix = QStringLiteral("xlsx");
        request.suffixFollowsFilter = true;
        request.directory = dir.path();
        request.selectedFilter = &selected;
        bool seen = false;
        // saveFile blocks in the dialog's own event loop, so the keystrokes are sent from a
        // zero-time timer that fires inside it; seen proves the lambda ran.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // These are the object names of the widgets inside Qt's non-native file dialog; if
            // either is missing the lambda fails before typing.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(types && name);
            types->setFocus();
            // One step down from the first entry selects the second, the HTML entry.
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentText(), Entries.at(1));
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("bankhtml"));
            QTest::keyClick(name, Qt::Key_Return);
            seen = true;
        });
        // QtDialogs shows the real QFileDialog instead of returning scripted answers.
        QtDialogs real;
        const QString chosen = real.saveFile(nullptr, request);
        QVERIFY(seen);
        QCOMPARE(selected, Entries.at(1));
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("bankhtml.html"));
        // A name that already carries the entry's extension comes back from exportFileName
        // unchanged, so the dialog's completion and the command's own completion agree.
        QCOMPARE(GridCommands::exportFileName(chosen, 1), chosen);
    }
};

TAVO_TEST_MAIN(TestSaveAsFormat)
#include "tst_saveasformat.moc"
