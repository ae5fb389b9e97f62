// The letter windows' button "每封一个PDF文件(&M)…" on the demo engagement, as
// the user meets it: the folder asked for, the letters made when their tab
// is not shown, one file per letter with the manifest, the summary, a cancel
// and a folder that cannot be made.

#include "../cli/CliTestSupport.h"
#include "../data/AccountSetFixture.h"
#include "DemoProgram.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "letters/LetterSplit.h"
#include "letters/MergeMaps.h"
#include "letters/PrePrintCheckDialog.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QTemporaryDir>

using CliTestSupport::pdfPages;
using CliTestSupport::pdfText;

// Each test function and each data row gets a freshly started demo program (init), stopped again
// in cleanup.
class TestLetterSplitWindow : public QObject
{
    Q_OBJECT

private:
    DemoProgram demo;
    // A reference to the demo's own pointer, so it always sees the application the current start
    // created.
    std::unique_ptr<Application> &app = demo.app;

    frmMain *main() { return app->mainWindow(); }
    // "bank" opens the bank letter window; any other text opens the counterparty window. The
    // window is then looked up among the main window's children, giving null if it is not there.
    LetterWindow *open(const QString &which)
    {
        if (which == QLatin1String("bank")) {
            app->BankPrintLetter();
            return main()->findChildWindow<frmBankPrint>();
        }
        app->WLPrintLetter();
        return main()->findChildWindow<frmWLPrint>();
    }

private slots:
    void init()
    {
        const Result<> started = demo.start();
        QVERIFY2(started, qPrintable(started.errorText()));
    }
    void cleanup() { demo.stop(); }

    // Columns: which window, the tab shown when the button is pressed, the expected file names
    // (four-digit number, underscore, addressee, .pdf), and the pages in each file.
    void writesOneFilePerLetter_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("tab"); // shown when the button is pressed
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("pagesEach");
        QTest::newRow("counterparties, from the template tab")
            << "wl" << int(LetterWindow::LetterTemplateTab)
            << QStringList{"0001_东海精密铸造有限公司.pdf", "0002_临川涂料化工有限公司.pdf",
                           "0003_北辰钢材贸易有限公司.pdf", "0004_华岳电气设备有限公司.pdf",
                           "0005_恒通液压件有限公司.pdf", "0006_新岸电子科技有限公司.pdf",
                           "0007_星原工业自动化有限公司.pdf", "0008_远帆物流有限公司.pdf",
                           "0009_金穗五金制品厂.pdf", "0010_青禾包装材料有限公司.pdf"}
            << 1;
        QTest::newRow("banks, on the letters' tab")
            << "bank" << int(LetterWindow::LetterContentTab)
            << QStringList{"0001_示范银行示范市分行营业部.pdf", "0002_示范商业银行高新支行.pdf",
                           "0003_示范农村商业银行江南支行.pdf"}
            << 2;
    }

    // The answered folder is two levels under the scratch folder, neither of which exists yet. One
    // press must ask for one folder, switch to the letters tab even from the template tab, and end
    // with one Information summary giving the count, the native folder path and the manifest's
    // name.
    void writesOneFilePerLetter()
    {
        QFETCH(QString, which);
        QFETCH(int, tab);
        QFETCH(QStringList, files);
        QFETCH(int, pagesEach);
        LetterWindow *w = open(which);
        QVERIFY(w);
        w->selectTab(tab);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("发函/PDF"));

        ScriptedDialogsGuard guard;
        guard.dialogs.folderAnswers << folder;
        QCOMPARE(w->cmdSplit->text(), QStringLiteral("每封一个PDF文件(&M)…"));
        QVERIFY(w->cmdSplit->isVisible());
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);

        QCOMPARE(guard.dialogs.folderRequests.size(), 1);
        QCOMPARE(guard.dialogs.folderRequests[0].title, QStringLiteral("每封一个PDF文件：选择存放的文件夹"));
        QCOMPARE(w->selectedTab(), int(LetterWindow::LetterContentTab));
        QCOMPARE(guard.dialogs.shown.size(), 1);
        const QString summary = guard.dialogs.lastText();
        QVERIFY2(summary.contains(QStringLiteral("已写出 %1 个PDF文件").arg(files.size())), qPrintable(summary));
        QVERIFY(summary.contains(QDir::toNativeSeparators(folder)));
        QVERIFY(summary.contains(QStringLiteral("清单.csv")));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Information);

        QStringList expected = files;
        expected << QStringLiteral("清单.csv");
        expected.sort();
        // Hidden files are listed too, so the folder must hold exactly the PDFs and the manifest,
        // with nothing else left behind.
        QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        found.sort();
        QCOMPARE(found, expected);
        const QString manifest = QString::fromUtf8(AccountSetFixture::fileBytes(QDir(folder).filePath("清单.csv")));
        for (const QString &name : files) {
            const QString path = QDir(folder).filePath(name);
            QCOMPARE(pdfPages(path), pagesEach);
            // mid(5) drops the number and underscore and chopped(4) drops .pdf, so
            // 0008_远帆物流有限公司.pdf gives the addressee 远帆物流有限公司, and left(4) gives 0008.
            const QString addressee = name.mid(5).chopped(4);
            QVERIFY2(pdfText(path).contains(addressee), qPrintable(name));
            QVERIFY(pdfText(path).contains(QStringLiteral("编号：") + name.left(4)));
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(AccountSetFixture::fileBytes(path), QCryptographicHash::Sha256).toHex());
            // Each file has one manifest line: number, addressee, file name and the SHA-256 hex of
            // the file's bytes, ending in CRLF.
            QVERIFY(manifest.contains(QStringLiteral("%1,%2,%3,%4\r\n").arg(name.left(4), addressee, name, hash)));
        }
        TestSupport::keepPicture(main(), QStringLiteral("split-") + QTest::currentDataTag());
        // The next time the dialog starts in the folder chosen.
        guard.dialogs.folderAnswers << QString();
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
        QCOMPARE(guard.dialogs.folderRequests.size(), 2);
        QCOMPARE(guard.dialogs.folderRequests[1].directory, folder);
    }

    // The letters are checked before they go out, as for a print: held
    // back, no folder is asked for and nothing written; the findings are
    // listed. Sent anyway, the files are written.
    void lettersAskFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("writes");
        QTest::newRow("go back") << int(QMessageBox::No) << false;
        QTest::newRow("split anyway") << int(QMessageBox::Yes) << true;
    }
    void lettersAskFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, writes);
        // Setting a four-digit postcode on client 1 gives the pre-print check a finding to list.
        QVERIFY(gDatabase->execute(QStringLiteral("UPDATE Client SET Zip = '1000' WHERE ClientID = 1")));
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("checked"));
        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        guard.dialogs.folderAnswers << folder;
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
        QVERIFY(!guard.dialogs.shown.isEmpty());
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Question);
        QVERIFY2(guard.dialogs.shown[0].text.contains(QStringLiteral("的邮政编码“1000”不是6位数字。")),
                 qPrintable(guard.dialogs.shown[0].text));
        // Answering No stops before the folder is asked for and leaves the check dialog open and
        // visible. Answering Yes asks once, writes the manifest and leaves no check dialog.
        QCOMPARE(guard.dialogs.folderRequests.size(), writes ? 1 : 0);
        QCOMPARE(QFile::exists(QDir(folder).filePath(QStringLiteral("清单.csv"))), writes);
        QCOMPARE(w->checkDialog() != nullptr, !writes);
        if (!writes)
            QVERIFY(w->checkDialog()->isVisible());
    }

    // A cancel in the folder dialog changes nothing.
    void cancel()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        ScriptedDialogsGuard guard;
        guard.dialogs.folderAnswers << QString();
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
        QCOMPARE(guard.dialogs.folderRequests.size(), 1);
        QVERIFY(guard.dialogs.shown.isEmpty());
        QCOMPARE(w->selectedTab(), int(LetterWindow::LetterTemplateTab));
    }

    // A folder that cannot be made: the reason, as an error, and nothing written.
    void folderRefused()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QTemporaryDir scratch;
        const QString plain = scratch.filePath(QStringLiteral("plain.txt"));
        {
            QFile f(plain);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("text");
        }
        ScriptedDialogsGuard guard;
        guard.dialogs.folderAnswers << plain + QStringLiteral("/sub");
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY2(guard.dialogs.lastText().contains(QStringLiteral("无法建立文件夹")), qPrintable(guard.dialogs.lastText()));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Error);
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"plain.txt"});
        QCOMPARE(AccountSetFixture::fileBytes(plain), QByteArray("text"));
    }

    // Stopped once three letters are written (the progress dialog's cancel):
    // every file written is whole, none is left half-written, no manifest,
    // and the message says how many went out.
    void cancelKeepsWholeFiles()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        w->selectTab(LetterWindow::LetterContentTab);
        std::vector<LetterRun::Letter> made;
        MergeMaps maps;
        QVERIFY(LetterRun::Generate1(LetterKind::Counterparty, w->letterSheet(), w->MaxRowLetter, *gDatabase, maps,
                                     made));
        QTemporaryDir scratch;
        const Result<LetterSplit::Written> written =
            LetterSplit::write({&w->letterSheet(), w->MaxRowLetter, made}, {}, scratch.path(), nullptr,
                               [](int done, int total) { return done < 3 && total == 10; });
        QVERIFY(!written);
        QCOMPARE(written.errorCode(), Failure::Cancelled);
        const QStringList files = QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files.size() >= 3 && files.size() <= 10, qPrintable(files.join(u' ')));
        QVERIFY2(written.errorText().contains(QStringLiteral("写出了 10 封中的 %1 封").arg(files.size())),
                 qPrintable(written.errorText()));
        for (const QString &f : files) {
            QVERIFY(f.endsWith(QStringLiteral(".pdf")));
            QCOMPARE(pdfPages(scratch.filePath(f)), 1);
        }
    }

    // Letters edited after they were made (a row deleted with its page
    // break) no longer match their run: refused, with what to do.
    void editedLettersRefused()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        w->selectTab(LetterWindow::LetterContentTab);
        Sheet &sheet = w->letterSheet();
        int second = -1;
        // The scan starts after the first letter's first row (MaxRowLetter+1), so the first break
        // it finds is the one starting the second letter.
        for (int r = w->MaxRowLetter + 2; r <= sheet.rowCount() && second < 0; ++r) {
            if (sheet.rowPageBreak(r))
                second = r;
        }
        QVERIFY(second > 0);
        sheet.setRowPageBreak(second, false);
        QTemporaryDir scratch;
        ScriptedDialogsGuard guard;
        guard.dialogs.folderAnswers << scratch.filePath(QStringLiteral("out"));
        QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY2(guard.dialogs.lastText().contains(QStringLiteral("请重新生成")), qPrintable(guard.dialogs.lastText()));
        // The refusal comes before anything is written: the answered output folder is never
        // created.
        QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("out"))));
    }
};

TAVO_TEST_MAIN(TestLetterSplitWindow)
#include "tst_lettersplitwindow.moc"
