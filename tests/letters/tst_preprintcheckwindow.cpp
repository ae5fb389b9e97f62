// The check before sending in the letter windows, as the user meets it on the
// demo engagement with the shipped templates: the button "发函前检查", the list
// of findings and its entries opening the input window on their row, and the
// question before the letters print.

#include "../grid/GridTestSupport.h"
#include "base/AppPaths.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/Database.h"
#include "data/frmBaseInfHZ.h"
#include "data/RecordGridWindow.h"
#include "grid/frmPreview.h"
#include "grid/GridView.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "letters/PrePrintCheckDialog.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"
#include "DemoProgram.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using TestSupport::keepPicture;

// While it lives, answers the modal windows that a print opens: the preview
// gets its print button pressed once (then it is closed), the print dialog
// prints into file.
class PrintAnswers
{
public:
    // Starts a 20 ms poll of the active modal widget at once; each modal window runs its own event
    // loop, so the timer keeps firing while the print command is still blocked inside a preview or
    // print dialog.
    explicit PrintAnswers(const QString &file) : m_file(file)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    // Set on the first sighting of a preview; printAsksFirst compares both flags with whether the
    // row went through the preview and whether anything was meant to print.
    bool previewShown = false;
    bool printDialogShown = false;

private:
    // Acts only on a print dialog or a preview; any other modal, such as the scripted question, is
    // left for its own answerer. The print dialog gets the file typed into its child line edit
    // named "filename" when it has one, and is accepted.
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QPrintDialog *>(modal)) {
            printDialogShown = true;
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename")))
                name->setText(m_file);
            d->accept();
        } else if (auto *p = qobject_cast<frmPreview *>(modal)) {
            // Once previewShown is true, every later tick that finds the preview rejects it.
            if (previewShown) {
                p->reject(); // back from the print
                return;
            }
            previewShown = true;
            // The press runs a question and a print dialog of its own: after
            // this call returns, so that the answers keep coming.
            QTimer::singleShot(0, p, [p] { QTest::mouseClick(p->btnPreview[0], Qt::LeftButton); });
        }
    }

    QString m_file;
    // A member timer, so the polling stops when the object is destroyed at the end of its scope in
    // printAsksFirst, before the checks that follow it.
    QTimer m_timer;
};

} // namespace

// Each test opens a letter window on a freshly started demo, breaks a record with SQL where it
// needs a finding, and drives the check button, the findings list or the print paths, watching
// shown message boxes through ScriptedDialogsGuard.
class TestPrePrintCheckWindow : public QObject
{
    Q_OBJECT

private:
    // Started in init and stopped in cleanup, so every test function and data row begins on an
    // unchanged demo engagement and database.
    DemoProgram demo;
    // A reference to demo's own pointer, so it always names whatever application the latest
    // demo.start created.
    std::unique_ptr<Application> &app = demo.app;

    frmMain *main() { return app->mainWindow(); }
    // "bank" opens the bank letter window; any other text opens the counterparty letter window.
    // The result is the window found among the main window's children and may be null, so callers
    // verify it.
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

    void nothingFound_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("counterparty letters") << "wl";
        QTest::newRow("bank letters") << "bank";
    }
    // On the unchanged demo the check finds nothing: exactly one information message is shown and
    // no findings dialog is created.
    void nothingFound()
    {
        QFETCH(QString, which);
        LetterWindow *w = open(which);
        QVERIFY(w);
        QCOMPARE(w->cmdCheck->text(), QStringLiteral("发函前检查"));
        QVERIFY(w->cmdCheck->isVisible());
        // Beside the preview button, on the banner.
        QCOMPARE(w->cmdCheck->y(), w->cmdNext->y());
        // The check button's right edge must lie left of the preview button, so the two sit side
        // by side without overlapping.
        QVERIFY(w->cmdCheck->geometry().right() < w->cmdNext->x());
        keepPicture(main(), QStringLiteral("check-button-") + which);
        ScriptedDialogsGuard guard;
        QTest::mouseClick(w->cmdCheck, Qt::LeftButton);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].text, QStringLiteral("发函前检查未发现问题。"));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Information);
        QVERIFY(!w->checkDialog());
    }

    // Each row breaks exactly one record so the check reports a single finding; key is the text in
    // column 1 of the row the input window puts its cursor on, which need not be the id used in
    // the SQL.
    void entryOpensItsRow_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("entry");   // the one entry's text
        QTest::addColumn<bool>("doubleClick"); // else Enter
        QTest::addColumn<QString>("window");  // the input window's title
        QTest::addColumn<QString>("key");     // of the row the cursor is on
        QTest::addColumn<QString>("field");   // of the column the cursor is in
        QTest::newRow("counterparty without address, Enter")
            << "wl" << "UPDATE Client SET Address = '' WHERE ClientID = 2" << "往来户“北辰钢材贸易有限公司”没有地址。"
            << false << "往来户信息" << "2" << "Address";
        QTest::newRow("balance without amounts, double-click")
            << "wl" << "UPDATE ARAP SET Money1 = NULL WHERE ARAPID = 5"
            << "往来户“远帆物流有限公司”的应收款数和应付款数都为空或零。" << true << "往来函证输入" << "5" << "Money1";
        QTest::newRow("balance without number, Enter")
            << "wl" << "UPDATE ARAP SET \"No\" = '' WHERE ARAPID = 12"
            << "往来户“星原工业自动化有限公司”的余额已选中，但没有发函编号。" << false << "往来函证输入" << "12" << "No";
        QTest::newRow("bank postcode, Enter") << "bank" << "UPDATE Client SET Zip = '12' WHERE ClientID = 14"
                                              << "银行“示范商业银行高新支行”的邮政编码“12”不是6位数字。" << false
                                              << "银行信息" << "14" << "Zip";
        QTest::newRow("bank without lines, double-click")
            << "bank" << "UPDATE BankSaving SET BankAccount = '' WHERE BankID = 14; DELETE FROM BankWealth WHERE BankID = 14"
            << "银行“示范商业银行高新支行”没有存款、借款，也没有其他事项（没有帐号的存款和借款行不算），不会生成询证函。"
            << true
            << "银行存款表" << "4" << "BankAccount";
    }
    void entryOpensItsRow()
    {
        QFETCH(QString, which);
        QFETCH(QString, sql);
        QFETCH(QString, entry);
        QFETCH(bool, doubleClick);
        QFETCH(QString, window);
        QFETCH(QString, key);
        QFETCH(QString, field);
        LetterWindow *w = open(which);
        QVERIFY(w);
        // The script is passed as UTF-8 bytes and may hold several statements, as the last data
        // row does.
        QVERIFY(gDatabase->executeScript(sql.toUtf8()));
        ScriptedDialogsGuard guard;
        QTest::mouseClick(w->cmdCheck, Qt::LeftButton);
        // With findings the check shows no message box and opens the list instead; on failure the
        // last message's text is printed.
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));

        PrePrintCheckDialog *dialog = w->checkDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("发函前检查（%1）").arg(which == "bank" ? "银行函证" : "往来函证"));
        // Only the start is compared; the summary may go on after the count.
        QVERIFY(dialog->lblSummary->text().startsWith(QStringLiteral("发函前检查发现 1 个问题。")));
        QCOMPARE(dialog->lstFindings->count(), 1);
        QListWidgetItem *item = dialog->lstFindings->item(0);
        QCOMPARE(item->text(), entry);
        keepPicture(dialog, QStringLiteral("check-list-") + QTest::currentDataTag());

        if (doubleClick) {
            // As a mouse sends a double click: a click, then the double
            // click's own press and the release.
            QWidget *viewport = dialog->lstFindings->viewport();
            const QPoint at = dialog->lstFindings->visualItemRect(item).center();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        } else {
            // The Enter path relies on the first entry already being current, so the key press
            // acts on it.
            QCOMPARE(dialog->lstFindings->currentRow(), 0);
            QTest::keyClick(dialog->lstFindings, Qt::Key_Return);
        }
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        // The entry must have opened, or brought forward, a record grid window as the active
        // child.
        auto *input = qobject_cast<RecordGridWindow *>(main()->activeChild());
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), window);
        const int row = input->spdData->activeRow();
        const int col = input->spdData->activeColumn();
        QCOMPARE(input->spdData->sheet().cellText(1, row), key);
        // activeColumn counts from 1 while columns() counts from 0: a cursor in column 3 is
        // checked against columns().at(2).
        QVERIFY(col >= 1 && col <= input->Data1.columnCount());
        QCOMPARE(input->Data1.columns().at(col - 1).name, field);
        // The list stays for the next entry, and the letter window is still open.
        QVERIFY(dialog->isVisible());
        QVERIFY(main()->childWindows().contains(w));
        keepPicture(main(), QStringLiteral("check-opened-") + QTest::currentDataTag());
    }

    // The missing cut-off date is typed in the base information.
    void cutOffDateOpensBaseInformation()
    {
        LetterWindow *w = open("bank");
        QVERIFY(w);
        // Emptying the business year of every project row gives the single finding about the
        // cut-off date.
        QVERIFY(gDatabase->execute(QStringLiteral("UPDATE Project SET BusinessYear = ''")));
        ScriptedDialogsGuard guard;
        QTest::mouseClick(w->cmdCheck, Qt::LeftButton);
        PrePrintCheckDialog *dialog = w->checkDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->lstFindings->count(), 1);
        QCOMPARE(dialog->lstFindings->item(0)->text(),
                 QStringLiteral("项目基本信息中没有业务年度（截止日期），询证函上的截止日期会是空的。"));
        bool baseInformationShown = false;
        // The handler rejects the base information window so the key press below returns and the
        // test can go on.
        onModal<frmBaseInfHZ>([&baseInformationShown](frmBaseInfHZ *d) {
            baseInformationShown = true;
            d->reject();
        });
        // Key_Enter is pressed here where entryOpensItsRow uses Key_Return, so both keys are shown
        // to open an entry.
        QTest::keyClick(dialog->lstFindings, Qt::Key_Enter);
        QVERIFY(baseInformationShown);
        QVERIFY(dialog->isVisible());
    }

    // Once the row is put right, checking again empties the list.
    void recheck()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QVERIFY(gDatabase->execute(QStringLiteral("UPDATE Client SET Receiptor = '' WHERE ClientID = 3")));
        ScriptedDialogsGuard guard;
        QTest::mouseClick(w->cmdCheck, Qt::LeftButton);
        PrePrintCheckDialog *dialog = w->checkDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->lstFindings->count(), 1);
        // The database is fixed behind the open list; cmdRecheck must read it again rather than
        // reuse the earlier findings.
        QVERIFY(gDatabase->execute(QStringLiteral("UPDATE Client SET Receiptor = '孙晓' WHERE ClientID = 3")));
        QTest::mouseClick(dialog->cmdRecheck, Qt::LeftButton);
        QCOMPARE(dialog->lstFindings->count(), 0);
        QCOMPARE(dialog->lblSummary->text(), QStringLiteral("发函前检查未发现问题。"));
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    // When the letters cannot be made, the button says why and lists nothing.
    void checkThatCannotRun()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        // Dropping a column the letters read makes the run fail, so the check can only report the
        // error.
        QVERIFY(gDatabase->execute(QStringLiteral("ALTER TABLE ARAP DROP COLUMN Note")));
        ScriptedDialogsGuard guard;
        QTest::mouseClick(w->cmdCheck, Qt::LeftButton);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY(!guard.dialogs.shown[0].text.isEmpty());
        QVERIFY(guard.dialogs.shown[0].text != QStringLiteral("发函前检查未发现问题。"));
        QVERIFY(!w->checkDialog());
        // The busy cursor set during the check must be restored even when it fails.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // tab counts from 1: tab 3 prints the letters, tab 4 the envelopes and tab 1 the template, as
    // the row names say. answer is kept as an int and turned back into a button when queued.
    void printAsksFirst_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("preview"); // the preview's print button, else the print command
        QTest::addColumn<QString>("sql");  // the fault, if any
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("prints");
        const QString fault = QStringLiteral("UPDATE Client SET Zip = '1000' WHERE ClientID IN (1, 13)");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        QTest::newRow("letters, go back") << "wl" << 3 << false << fault << no << true << false;
        QTest::newRow("letters, print anyway") << "wl" << 3 << false << fault << yes << true << true;
        QTest::newRow("letters from the preview, go back") << "wl" << 3 << true << fault << no << true << false;
        QTest::newRow("letters from the preview, print anyway") << "wl" << 3 << true << fault << yes << true << true;
        QTest::newRow("bank letters, go back") << "bank" << 3 << false << fault << no << true << false;
        QTest::newRow("bank letters from the preview, go back") << "bank" << 3 << true << fault << no << true << false;
        // With no fault the question is never asked, so the queued yes goes unused and the letters
        // print directly.
        QTest::newRow("letters without findings") << "wl" << 3 << false << QString() << yes << false << true;
        QTest::newRow("envelopes are not checked") << "wl" << 4 << false << fault << no << false << true;
        QTest::newRow("the template is not checked") << "bank" << 1 << false << fault << no << false << true;
    }
    void printAsksFirst()
    {
        QFETCH(QString, which);
        QFETCH(int, tab);
        QFETCH(bool, preview);
        QFETCH(QString, sql);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, prints);
        LetterWindow *w = open(which);
        QVERIFY(w);
        if (!sql.isEmpty())
            QVERIFY(gDatabase->execute(sql));
        ScriptedDialogsGuard guard;
        // setCurrentIndex counts from 0, hence tab - 1.
        w->TabStrip1->setCurrentIndex(tab - 1);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        // Queued before printing so the scripted question before the letters print gets this
        // answer.
        guard.dialogs.answers << QMessageBox::StandardButton(answer);

        // The temporary directory and the PDF in it are removed when the test function returns.
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("函证.pdf"));
        {
            // Lives only for this block; the flags are compared before it is destroyed.
            const PrintAnswers answers(file);
            if (preview)
                QTest::mouseClick(w->cmdNext, Qt::LeftButton);
            else
                main()->AB()->tool(QStringLiteral("toolPrint"))->click();
            QCOMPARE(answers.previewShown, preview);
            QCOMPARE(answers.printDialogShown, prints);
        }
        // Every preview and print dialog must have been closed by the answers.
        QVERIFY(!QApplication::activeModalWidget());

        // One question, once, naming what was found, before anything prints.
        QCOMPARE(guard.dialogs.shown.size(), asks ? 1 : 0);
        if (asks) {
            const ScriptedDialogs::Shown &q = guard.dialogs.shown[0];
            QCOMPARE(q.icon, Dialogs::Icon::Question);
            QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
            QVERIFY2(q.text.startsWith(QStringLiteral("发函前检查发现 1 个问题：\n1. ")), qPrintable(q.text));
            QVERIFY(q.text.contains(QStringLiteral("的邮政编码“1000”不是6位数字。")));
            QVERIFY(q.text.endsWith(QStringLiteral("仍然打印吗？（“否”：不打印，返回并列出这些问题。）")));
        }
        // The PDF exists only when the print dialog was accepted.
        QCOMPARE(QFile::exists(file), prints);
        if (prints) {
            // Tab 4 prints the envelope sheet, every other tab the letter sheet.
            const Sheet &printed = tab == 4 ? w->envelopeSheet() : w->letterSheet();
            // The PDF must have as many pages as the layout of the printed sheet on the current
            // paper.
            QCOMPARE(pdfPages(file), PageLayout(printed, SheetPrinter::currentPaper()).pageCount());
        }
        // Going back lists the findings.
        const bool wentBack = asks && !prints;
        // The findings dialog exists exactly when the question was asked and answered "No".
        QCOMPARE(w->checkDialog() != nullptr, wentBack);
        if (wentBack) {
            QVERIFY(w->checkDialog()->isVisible());
            QCOMPARE(w->checkDialog()->lstFindings->count(), 1);
        }
    }
};

// Expands to the test program's entry point, which runs this test class.
TAVO_TEST_MAIN(TestPrePrintCheckWindow)
#include "tst_preprintcheckwindow.moc"
