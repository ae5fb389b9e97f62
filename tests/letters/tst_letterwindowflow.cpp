// The main job end to end on the demo engagement with the shipped templates:
// the letter window opened as the program opens it, its letters and envelopes
// made on the output tabs, and the print preview of them opened from the
// window's button.

#include "base/AppPaths.h"
#include "data/Database.h"
#include "data/frmBankLoadInput.h"
#include "data/frmBankOtherInput.h"
#include "data/frmWLInput.h"
#include "grid/frmPreview.h"
#include "grid/GridView.h"
#include "grid/PreviewWidget.h"
#include "grid/Sheet.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "letters/LetterTemplates.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"
#include "DemoProgram.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Every text of the rows that show, one line per cell.
QString shownText(const Sheet &sheet)
{
    QStringList out;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        if (sheet.isRowHidden(r))
            continue;
        for (const SheetCellText &t : sheet.rowTexts(r))
            if (t.col >= 1)
                out << t.text;
    }
    return out.join('\n');
}

using TestSupport::keepPicture;

// What the preview showed when the window's button opened it.
struct PreviewSeen
{
    bool opened = false;
    int pages = 0;
    QString title;
};

} // namespace

class TestLetterWindowFlow : public QObject
{
    Q_OBJECT

private:
    DemoProgram demo;
    std::unique_ptr<Application> &app = demo.app;

    // Clicks "打印预览(&P)" and closes the (modal) preview as soon as it shows.
    PreviewSeen preview(LetterWindow *w)
    {
        PreviewSeen seen;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto *p = qobject_cast<frmPreview *>(QApplication::activeModalWidget());
            if (!p)
                return;
            seen.opened = true;
            seen.pages = p->vsPreview->pageCount();
            seen.title = p->windowTitle();
            keepPicture(p, QStringLiteral("preview-") + w->objectName() + QString::number(w->selectedTab()));
            p->reject();
        });
        closer.start();
        w->cmdNext->click();
        closer.stop();
        return seen;
    }

private slots:
    void init()
    {
        const Result<> started = demo.start();
        QVERIFY2(started, qPrintable(started.errorText()));
        QVERIFY(QFile::exists(demo.program + "/template_letter.ss6"));
        QVERIFY(QFile::exists(demo.program + "/template_bletter.ss6"));
    }
    void cleanup() { demo.stop(); }

    void counterpartyLetters()
    {
        ScriptedDialogsGuard guard;
        // The balances window's next step closes it and opens the letters.
        app->mainWindow()->dispatchTool(QStringLiteral("toolWLInput"));
        auto *input = app->mainWindow()->findChildWindow<frmWLInput>();
        QVERIFY(input);
        input->cmdNext->click();
        QVERIFY(!app->mainWindow()->childWindows().contains(input));
        auto *w = app->mainWindow()->findChildWindow<frmWLPrint>();
        QVERIFY(w);
        QCOMPARE(app->mainWindow()->activeChild(), w);
        keepPicture(app->mainWindow(), "wl-1-letter-template");

        w->TabStrip1->setCurrentIndex(2); // "信件内容"
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        const Sheet &letters = w->letterSheet();
        // Ten ticked balances: ten letters, each after the first on a new page.
        QCOMPARE(int(letters.pageBreakRows().size()), 9);
        const QString text = shownText(letters);
        QVERIFY(text.contains(QStringLiteral("东海精密铸造有限公司")));
        QVERIFY(text.contains(QStringLiteral("12,000.50")));
        QVERIFY(text.contains(QStringLiteral("衡信会计师事务所（示范）")));
        QVERIFY(!text.contains(QStringLiteral("瑞丰轴承有限公司"))); // not ticked
        QVERIFY(!text.contains(QStringLiteral("{客户名称}")));
        keepPicture(app->mainWindow(), "wl-3-letters");

        const PreviewSeen seen = preview(w);
        QVERIFY(seen.opened);
        QCOMPARE(seen.pages, 10); // one page per letter

        w->TabStrip1->setCurrentIndex(1);
        keepPicture(app->mainWindow(), "wl-2-envelope-template");
        w->TabStrip1->setCurrentIndex(3); // "信封内容"
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        const QString envelopes = shownText(w->envelopeSheet());
        QCOMPARE(envelopes.count(QStringLiteral("示范市东海区港城路18号")), 1);
        QVERIFY(envelopes.contains(QStringLiteral("星原工业自动化有限公司")));
        keepPicture(app->mainWindow(), "wl-4-envelopes");
        const PreviewSeen envelopePages = preview(w);
        QVERIFY(envelopePages.opened);
        // Several envelopes share a page, and no envelope is cut by a page edge.
        QVERIFY(envelopePages.pages >= 2);
        QVERIFY(envelopePages.pages < 10);
    }

    void bankLetters()
    {
        ScriptedDialogsGuard guard;
        // The loan window's next step opens the other items, whose next step
        // opens the bank letters.
        app->mainWindow()->dispatchTool(QStringLiteral("toolBankInputLoan"));
        auto *input = app->mainWindow()->findChildWindow<frmBankLoadInput>();
        QVERIFY(input);
        input->cmdNext->click();
        auto *other = app->mainWindow()->findChildWindow<frmBankOtherInput>();
        QVERIFY(other);
        other->cmdNext->click();
        auto *w = app->mainWindow()->findChildWindow<frmBankPrint>();
        QVERIFY(w);
        QCOMPARE(app->mainWindow()->activeChild(), w);
        QVERIFY(w->parentWidget()->isMaximized());
        keepPicture(app->mainWindow(), "bank-1-letter-template");

        w->TabStrip1->setCurrentIndex(2);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        const Sheet &letters = w->letterSheet();
        int letterBreaks = 0;
        for (int row : letters.pageBreakRows())
            letterBreaks += letters.rowBreakContinues(row) ? 0 : 1;
        QCOMPARE(letterBreaks, 2); // three banks
        const QString text = shownText(letters);
        QVERIFY(text.contains(QStringLiteral("6200 0001 0000 1002")));
        QVERIFY(text.contains(QStringLiteral("3,568,420.16")));
        // The standard form: every item filled or struck through, no marker
        // or placeholder left.
        QVERIFY(text.contains(QStringLiteral("/")));
        QVERIFY(text.contains(QStringLiteral("稳盈90天理财")));
        QVERIFY(!text.contains(QStringLiteral("第3项")));
        QVERIFY(!text.contains(QStringLiteral("{")));
        QVERIFY(text.contains(QStringLiteral("JN-LN-2025-033")));
        QVERIFY(!text.contains(QStringLiteral("存款行")));
        keepPicture(app->mainWindow(), "bank-3-letters");
        const PreviewSeen seen = preview(w);
        QVERIFY(seen.opened);
        QCOMPARE(seen.pages, 6); // two pages a letter

        w->TabStrip1->setCurrentIndex(1);
        keepPicture(app->mainWindow(), "bank-2-envelope-template");
        w->TabStrip1->setCurrentIndex(3);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        const QString envelopes = shownText(w->envelopeSheet());
        QVERIFY(envelopes.contains(QStringLiteral("示范银行示范市分行营业部")));
        QVERIFY(envelopes.contains(QStringLiteral("示范市江南大道88号")));
        keepPicture(app->mainWindow(), "bank-4-envelopes");
        QVERIFY(preview(w).opened);
    }

    // The bank window prints either form: chosen with the keyboard in the
    // banner's box, the letters are made afresh from the other template. A
    // template change not saved is asked about: "取消" keeps the form and the
    // change, "否" drops the change. The choice holds for the next window.
    void bankLetterForms()
    {
        using Form = LetterTemplates::BankForm;
        ScriptedDialogsGuard guard;
        app->BankPrintLetter();
        auto *w = app->mainWindow()->findChildWindow<frmBankPrint>();
        QVERIFY(w && w->cboForm && w->cboForm->isVisible());
        QCOMPARE(w->bankForm(), Form::Standard);
        w->TabStrip1->setCurrentIndex(2);
        QVERIFY(shownText(w->letterSheet()).contains(QStringLiteral("稳盈90天理财")));

        w->cboForm->setFocus();
        QTest::keyClick(w->cboForm, Qt::Key_Down);
        QCOMPARE(w->bankForm(), Form::BankFills);
        QCOMPARE(w->selectedTab(), int(LetterWindow::LetterContentTab));
        QString text = shownText(w->letterSheet());
        QVERIFY(text.contains(QStringLiteral("无贷款")));
        QVERIFY(!text.contains(QStringLiteral("稳盈90天理财")));
        QVERIFY(!text.contains(u'{'));
        keepPicture(app->mainWindow(), "bank-5-form-two");
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));

        // A change to the template.
        w->TabStrip1->setCurrentIndex(0);
        GridView *grid = w->SpdData;
        QVERIFY(grid->setActiveCell(3, 1));
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(grid->editMode());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Edited"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([grid] { return !grid->editMode(); }));
        QVERIFY(w->Modified);
        QCOMPARE(w->letterSheet().cellText(3, 1), QStringLiteral("Edited"));

        guard.dialogs.answers << QMessageBox::Cancel;
        w->cboForm->setFocus();
        QTest::keyClick(w->cboForm, Qt::Key_Up);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(), w->saveQuestion());
        QCOMPARE(w->bankForm(), Form::BankFills);
        QCOMPARE(w->cboForm->currentData().toInt(), int(Form::BankFills));
        QCOMPARE(w->letterSheet().cellText(3, 1), QStringLiteral("Edited"));

        guard.dialogs.answers << QMessageBox::No;
        QTest::keyClick(w->cboForm, Qt::Key_Up);
        QCOMPARE(w->bankForm(), Form::Standard);
        QVERIFY(w->letterSheet().cellText(3, 1) != QStringLiteral("Edited"));
        QVERIFY(shownText(w->letterSheet()).contains(QStringLiteral("第3项"))); // the standard template, on its tab

        w->parentWidget()->close();
        ScriptedDialogsGuard again;
        again.dialogs.answers << QMessageBox::No;
        app->BankPrintLetter();
        auto *next = app->mainWindow()->findChildWindow<frmBankPrint>();
        QVERIFY(next);
        QCOMPARE(next->bankForm(), Form::Standard);
    }

    void noRecordsNoMessage()
    {
        // Nothing ticked: the letters tab is empty and nothing is said.
        QVERIFY(gDatabase->execute(QStringLiteral("UPDATE ARAP SET selected = 0")));
        ScriptedDialogsGuard guard;
        app->WLPrintLetter();
        auto *w = app->mainWindow()->findChildWindow<frmWLPrint>();
        QVERIFY(w);
        w->TabStrip1->setCurrentIndex(2);
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(shownText(w->letterSheet()).isEmpty());
        // The preview says there is nothing to print.
        w->cmdNext->click();
        QCOMPARE(guard.dialogs.shown.size(), 1);
    }

    void generationErrorIsShown()
    {
        // An account set without the balances' note field: the run stops
        // with the database's words, the window stays usable.
        QVERIFY(gDatabase->execute(QStringLiteral("ALTER TABLE ARAP DROP COLUMN Note")));
        ScriptedDialogsGuard guard;
        app->WLPrintLetter();
        auto *w = app->mainWindow()->findChildWindow<frmWLPrint>();
        QVERIFY(w);
        w->TabStrip1->setCurrentIndex(2);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Information);
        QVERIFY(!guard.dialogs.shown[0].text.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        w->TabStrip1->setCurrentIndex(0);
        QCOMPARE(w->letterSheet().rowCount(), w->MaxRowLetter);
    }
};

TAVO_TEST_MAIN(TestLetterWindowFlow)
#include "tst_letterwindowflow.moc"
