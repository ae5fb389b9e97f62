// Closing a letter window after typing into any of its tabs, as the user
// does it: the tab clicked, the text keyed into the cell, the close box. An
// edited template (letter or envelope) is a change the closing question asks
// about and "是" writes to its file; after editing the generated letters or
// envelopes the question says that "是" keeps only the templates.

#include "base/AppPaths.h"
#include "data/Database.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "letters/frmWLPrint.h"
#include "../data/AccountSetFixture.h"
#include "LetterWindowFolders.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Question = QStringLiteral("往来函证打印:已经改变,保存修改吗?");
const QString OutputNote = QStringLiteral(
    "(“是”只保存信件模版和信封模版，生成的信件内容和信封内容中的修改不会保存；要留下它们，请先用“另存/导出”存成文件。)");

Sheet letterTemplate()
{
    Sheet s(9, 38);
    s.setCellText(1, 1, QStringLiteral("编号：{发函编号}"));
    s.setCellText(1, 3, QStringLiteral("致：{客户名称}"));
    s.setCellText(9, 38, QStringLiteral("完"));
    return s;
}

Sheet envelopeTemplate()
{
    Sheet s(4, 5);
    s.setCellText(1, 1, QStringLiteral("{邮政编码}"));
    s.setCellText(4, 5, QStringLiteral("{客户名称} 收"));
    return s;
}

// The text of the open editor, whatever kind it is.
QString editorText(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        return text->toPlainText();
    return {};
}

} // namespace

class TestTemplateClose : public QObject
{
    Q_OBJECT

    LetterWindowFolders folders;
    std::unique_ptr<Application> app;

    frmMain *main() { return app->mainWindow(); }
    QString letterFile() const { return folders.letterFile(false); }
    QString envelopeFile() const { return folders.envelopeFile(); }

    LetterWindow *open()
    {
        app->WLPrintLetter();
        return main()->findChildWindow<frmWLPrint>();
    }

    // Clicks a tab (1 to 4) as the user does.
    static void clickTab(LetterWindow *w, int tab)
    {
        QTest::mouseClick(w->TabStrip1, Qt::LeftButton, {}, w->TabStrip1->tabRect(tab - 1).center());
    }

    // Types into a cell of the sheet shown: F2 opens the editor, the keys go
    // to it, Enter ends the edit unless the editor is to stay open.
    static bool typeInto(GridView *grid, int col, int row, const QString &text, bool enter)
    {
        if (!grid->setActiveCell(col, row))
            return false;
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        if (!grid->editMode())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        if (editorText(QApplication::focusWidget()) != text)
            return false;
        if (!enter)
            return grid->editMode();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor closes once the key has been handled.
        return QTest::qWaitFor([grid] { return !grid->editMode(); });
    }

private slots:
    void init()
    {
        const Result<> made = folders.make(letterTemplate(), envelopeTemplate());
        QVERIFY2(made, qPrintable(made.errorText()));

        app = std::make_unique<Application>();
        gApplication = app.get();
        main()->RefreshUI();
        main()->resize(1100, 800);
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }
    void cleanup()
    {
        app.reset();
        gApplication = nullptr;
        folders.clear();
    }

    // The envelope template typed into and the window closed by its box.
    void envelopeTemplateEdits_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::addColumn<int>("answer");
        for (const bool enter : {true, false}) {
            const char *how = enter ? "typed" : "still being typed";
            QTest::addRow("%s, Yes", how) << enter << int(QMessageBox::Yes);
            QTest::addRow("%s, No", how) << enter << int(QMessageBox::No);
            QTest::addRow("%s, Cancel", how) << enter << int(QMessageBox::Cancel);
        }
    }
    void envelopeTemplateEdits()
    {
        QFETCH(bool, enter);
        QFETCH(int, answer);
        LetterWindow *w = open();
        QVERIFY(w);
        QPointer<LetterWindow> alive = w;
        const QByteArray envelopeBefore = AccountSetFixture::fileBytes(envelopeFile());
        const QByteArray letterBefore = AccountSetFixture::fileBytes(letterFile());
        clickTab(w, LetterWindow::EnvelopeTemplateTab);
        QCOMPARE(w->selectedTab(), int(LetterWindow::EnvelopeTemplateTab));
        QVERIFY(typeInto(w->SpdData2, 2, 3, QStringLiteral("Room 101"), enter));

        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        const bool closed = w->parentWidget()->close();
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().text, Question);
        QCOMPARE(guard.dialogs.shown.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(closed, answer != QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            Sheet saved;
            QVERIFY(SheetFile::load(saved, envelopeFile()));
            QCOMPARE(saved.cellText(2, 3), QStringLiteral("Room 101"));
            QCOMPARE(saved.cellText(4, 5), QStringLiteral("{客户名称} 收"));
        } else {
            QCOMPARE(AccountSetFixture::fileBytes(envelopeFile()), envelopeBefore);
        }
        QCOMPARE(AccountSetFixture::fileBytes(letterFile()).isEmpty(), false);
        if (answer == QMessageBox::No)
            QCOMPARE(AccountSetFixture::fileBytes(letterFile()), letterBefore);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(alive);
            QVERIFY(w->Modified);
            QCOMPARE(w->envelopeSheet().cellText(2, 3), QStringLiteral("Room 101"));
            w->Modified = false;
        }
    }

    // What the question says after an edit on each tab, and what "是" keeps.
    void questionPerTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("question");
        QTest::newRow("信件模版") << int(LetterWindow::LetterTemplateTab) << Question;
        QTest::newRow("信封模版") << int(LetterWindow::EnvelopeTemplateTab) << Question;
        QTest::newRow("信件内容") << int(LetterWindow::LetterContentTab) << Question + u'\n' + OutputNote;
        QTest::newRow("信封内容") << int(LetterWindow::EnvelopeContentTab) << Question + u'\n' + OutputNote;
    }
    void questionPerTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, question);
        LetterWindow *w = open();
        QVERIFY(w);
        clickTab(w, tab);
        QCOMPARE(w->selectedTab(), tab);
        const bool output = tab >= LetterWindow::LetterContentTab;
        const int templateRows = tab == LetterWindow::LetterContentTab ? w->MaxRowLetter : w->MaxRowEnv;
        const int row = output ? templateRows + 2 : 2; // in the first letter or envelope
        QVERIFY(typeInto(w->visibleSpread(), 3, row, QStringLiteral("Edited"), true));
        QVERIFY(w->Modified);
        QCOMPARE(w->editedOutput(), output);

        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::Yes;
        QVERIFY(w->parentWidget()->close());
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().text, question);

        // "是" wrote the templates; an edit of a generated letter or envelope
        // is in neither file.
        Sheet letter;
        QVERIFY(SheetFile::load(letter, letterFile()));
        Sheet envelope;
        QVERIFY(SheetFile::load(envelope, envelopeFile()));
        QCOMPARE(letter.rowCount(), 39);
        QCOMPARE(envelope.rowCount(), 6);
        QCOMPARE(letter.cellText(3, 2), tab == LetterWindow::LetterTemplateTab ? QStringLiteral("Edited") : QString());
        QCOMPARE(envelope.cellText(3, 2),
                 tab == LetterWindow::EnvelopeTemplateTab ? QStringLiteral("Edited") : QString());
    }

    // Saving the templates starts the count afresh: closing then asks nothing.
    void savedTemplatesAskNothing()
    {
        LetterWindow *w = open();
        QVERIFY(w);
        clickTab(w, LetterWindow::LetterContentTab);
        QVERIFY(typeInto(w->visibleSpread(), 3, w->MaxRowLetter + 2, QStringLiteral("Edited"), true));
        QVERIFY(w->editedOutput());
        ScriptedDialogsGuard guard;
        main()->dispatchTool(QStringLiteral("toolSave"));
        QVERIFY(!w->Modified);
        QVERIFY(!w->editedOutput());
        QVERIFY(w->parentWidget()->close());
        QVERIFY(guard.dialogs.shown.isEmpty());
    }
};

TAVO_TEST_MAIN(TestTemplateClose)
#include "tst_templateclose.moc"
