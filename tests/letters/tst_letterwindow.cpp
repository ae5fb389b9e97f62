// The letter windows as the user meets them: opened through the Application on
// a real account set, with template files of our own in a temporary program
// folder; tabs, template editing, the Delete key, saving, the closing question
// and the format tool bar.

#include "base/AppPaths.h"
#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "base/ChildWindow.h"
#include "data/Database.h"
#include "grid/cSpreadPainter.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "letters/LetterTemplates.h"
#include "../data/AccountSetFixture.h"
#include "LetterWindowFolders.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// Notes the wait window's messages.
class NotingApplication : public Application
{
public:
    // Each entry is "message|pause", such as "模版修改已经保存|3000", so a single contains() checks both
    // the text and the pause.
    QStringList waits;
    ~NotingApplication() override
    {
        // The global is cleared only while it still points here, so it is not left pointing at a
        // destroyed object.
        if (gApplication == this)
            gApplication = nullptr;
    }
    void WaitWindow(const QString &MessageStr, qint32 PauseTime) override
    {
        waits << QStringLiteral("%1|%2").arg(MessageStr).arg(PauseTime);
        // Passes the call on, so the application still shows the wait window as usual.
        Application::WaitWindow(MessageStr, PauseTime);
    }
};

// Another document window, to take the focus from a letter window.
class OtherChild : public QWidget, public ChildWindow
{
public:
    // Execute returns false for every command.
    OtherChild() { setWindowTitle(QStringLiteral("别的窗口")); resize(200, 120); }
    bool Execute(const QString &, const QVariant & = QVariant()) override { return false; }
};

using TestSupport::keepPicture;

// A letter template whose last used cell is (9, 38), with placeholders the
// counterparty and the bank letters both know.
Sheet letterTemplate()
{
    // Sheet(columns, rows). The text "完" at (9, 38) is the last used cell, so a prepared template
    // keeps 39 rows and 11 columns. The span at (2, 5), 7 by 2, is copied into every generated
    // letter.
    Sheet s(9, 38);
    s.setCellText(1, 1, QStringLiteral("编号：{发函编号}"));
    s.setCellText(1, 3, QStringLiteral("致：{客户名称}"));
    s.setCellText(2, 5, QStringLiteral("本公司聘请的{事务所名称}正在对本公司财务报表进行审计。"));
    s.setCellText(3, 20, QStringLiteral("{公司名称}"));
    s.setCellText(9, 38, QStringLiteral("完"));
    s.addCellSpan(2, 5, 7, 2);
    return s;
}

// An envelope template of five rows and four columns.
Sheet envelopeTemplate()
{
    // The last used cell is (4, 5), so the prepared envelope template has 6 rows and 6 columns.
    Sheet s(4, 5);
    s.setCellText(1, 1, QStringLiteral("{邮政编码}"));
    s.setCellText(2, 3, QStringLiteral("{客户地址}"));
    s.setCellText(4, 5, QStringLiteral("{客户名称} 收"));
    return s;
}

} // namespace

// While it lives, folder refuses new files: without write permission and,
// for a superuser whom permissions do not stop, immutable as well.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(folder)
    {
        // Takes away write permission for owner and group. If a probe file can still be written,
        // chattr +i is tried, and m_immutable records whether it worked so the destructor undoes
        // only what was done.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (writable())
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        // Leaves the owner with read, write and execute, so the folder's contents can be deleted
        // afterwards.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // True only when the probe can no longer create a file, whichever of the two means got there.
    // The tests skip when it is false.
    bool made() const { return !writable(); }

private:
    bool writable() const
    {
        // Probes by creating probe.tmp, and deletes it when that works, so a writable folder is
        // left as it was found.
        QFile probe(m_folder + "/probe.tmp");
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok) {
            probe.close();
            probe.remove();
        }
        return ok;
    }

    QString m_folder;
    bool m_immutable = false;
};

class TestLetterWindow : public QObject
{
    Q_OBJECT

private:
    // Builds a temporary program folder holding the two templates. It is made again for each test
    // in init and removed in cleanup.
    LetterWindowFolders folders;
    // A fresh application for each test. Its destructor clears gApplication.
    std::unique_ptr<NotingApplication> app;

    frmMain *main() { return app->mainWindow(); }
    LetterWindow *open(const QString &which)
    {
        // Any value other than "bank" opens the counterparty window.
        if (which == "bank")
            app->BankPrintLetter();
        else
            app->WLPrintLetter();
        // The window is found again among the main window's children after the command, so opening
        // twice returns the one already open.
        LetterWindow *w = which == "bank" ? static_cast<LetterWindow *>(main()->findChildWindow<frmBankPrint>())
                                          : static_cast<LetterWindow *>(main()->findChildWindow<frmWLPrint>());
        return w;
    }
    QString letterFile(const QString &which) const
    {
        // Path of the counterparty or bank letter template in the test's program folder.
        return folders.letterFile(which == "bank");
    }
    QString envelopeFile() const { return folders.envelopeFile(); }
    // A null pointer counts as not open.
    bool isOpen(QWidget *w) { return w && main()->childWindows().contains(w); }
    // Closes the window's MDI frame. It returns false when closing is refused, for example on
    // Cancel or a failed save.
    bool closeWindow(LetterWindow *w) { return main()->unloadWindow(w->parentWidget()); }
    BarTool *tool(const QString &name) { return main()->AB()->tool(name); }
    // Tells whether the format tool bar band is visible, which is how the tests see whether a
    // letter window is active.
    bool formatBarShown() { return main()->AB()->band("barFormat")->isVisible(); }

private slots:
    void init()
    {
        // The template files are written before the application is created.
        const Result<> made = folders.make(letterTemplate(), envelopeTemplate());
        QVERIFY2(made, qPrintable(made.errorText()));

        app = std::make_unique<NotingApplication>();
        gApplication = app.get();
        main()->RefreshUI();
        main()->resize(1100, 800);
        main()->show();
    }
    void cleanup()
    {
        // The application, and with it every window, goes before the folders are removed.
        app.reset();
        folders.clear();
    }

    void opening_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("counterparties") << "wl" << "往来函证打印" << false;
        QTest::newRow("banks") << "bank" << "银行函证打印" << true;
    }
    void opening()
    {
        QFETCH(QString, which);
        QFETCH(QString, caption);
        QFETCH(bool, maximized);
        LetterWindow *w = open(which);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        // Only the bank window opens maximized.
        QCOMPARE(w->parentWidget()->isMaximized(), maximized);
        QCOMPARE(main()->activeChild(), w);
        // Last used row 38 and column 9: one empty row and two empty columns follow.
        QCOMPARE(w->MaxRowLetter, 39);
        QCOMPARE(w->letterSheet().rowCount(), 39);
        QCOMPARE(w->letterSheet().columnCount(), 11);
        // The envelope template's last row 5 plus one empty row gives 6, and column 4 plus two
        // gives 6 columns.
        QCOMPARE(w->MaxRowEnv, 6);
        QCOMPARE(w->envelopeSheet().columnCount(), 6);
        QVERIFY(!w->letterSheet().printSettings().printUsedAreaOnly);
        QVERIFY(!w->letterSheet().isCellLocked(5, 5));
        QVERIFY(!w->envelopeSheet().isCellLocked(1, 1));
        // The letter template shows on the first tab.
        QCOMPARE(w->LastTab, qint16(1));
        QCOMPARE(w->selectedTab(), 1);
        QCOMPARE(w->TabStrip1->count(), 4);
        QCOMPARE(w->TabStrip1->tabText(0), QStringLiteral("信件模版"));
        QCOMPARE(w->TabStrip1->tabText(1), QStringLiteral("信封模版"));
        QCOMPARE(w->TabStrip1->tabText(2), QStringLiteral("信件内容"));
        QCOMPARE(w->TabStrip1->tabText(3), QStringLiteral("信封内容"));
        QVERIFY(!w->SpdData->isHidden());
        QVERIFY(w->SpdData2->isHidden());
        QVERIFY(!w->Modified);
        QCOMPARE(w->cmdNext->text(), QStringLiteral("打印预览(&P)"));
        // The hint is shown for 6000 through the wait window.
        QVERIFY(app->waits.contains(QStringLiteral("如果必要，你可以先修改信件模版和信封模版，以符合您的要求|6000")));
        // The format tool bar is there for the template.
        QVERIFY(formatBarShown());
        QVERIFY(tool("toolSpreadColRow")->isVisible());
        QVERIFY(w->painter());
        QCOMPARE(w->painter()->SpreadControl(), w->SpdData);
        // The font-size tool holds 16 sizes.
        QCOMPARE(tool("miFoFontSize")->items().size(), 16);

        keepPicture(main(), QStringLiteral("opening-") + which);

        // Opening again brings the same window to the front.
        const int windows = main()->childWindows().size();
        QCOMPARE(open(which), w);
        QCOMPARE(main()->childWindows().size(), windows);
    }

    void missingTemplates()
    {
        // With both files gone, each template loads as the single empty row a failed load leaves.
        QFile::remove(folders.program + "/template_letter.ss6");
        QFile::remove(envelopeFile());
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QCOMPARE(w->MaxRowLetter, 1);
        QCOMPARE(w->MaxRowEnv, 1);
        // Each letter is one empty row; nothing is said.
        ScriptedDialogsGuard guard;
        // Building the letters from a one-row template must not raise any dialog.
        w->selectTab(3);
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void tabSwitchRules()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        Sheet &letters = w->letterSheet();
        // Two rows inserted into the template through the format tool bar.
        QVERIFY(w->SpdData->setActiveCell(1, 10));
        tool("toolInsertRow")->click();
        tool("toolInsertRow")->click();
        QCOMPARE(letters.rowCount(), 41);
        QCOMPARE(letters.cellText(9, 40), QStringLiteral("完"));
        QVERIFY(w->Modified);

        ScriptedDialogsGuard guard;
        w->TabStrip1->setCurrentIndex(2); // the user opens "信件内容"
        // Switching tabs raises no dialog even though the template was changed.
        QVERIFY(guard.dialogs.shown.isEmpty());
        QCOMPARE(w->LastTab, qint16(3));
        QCOMPARE(w->MaxRowLetter, 41);
        QVERIFY(!w->SpdData->isHidden());
        QVERIFY(w->SpdData2->isHidden());
        QVERIFY(!letters.displaySettings().showHorizontalGridLines);
        // Ten ticked balances, 41 rows each, the template hidden above them.
        for (int r = 1; r <= 41; ++r)
            QVERIFY(letters.isRowHidden(r));
        // Letter k (1..10) takes rows 41k+1 to 41k+41 below the 41 hidden template rows. A break
        // opens each letter from the second on: rows 83, 124, … 411.
        std::vector<int> breaks;
        for (int k = 2; k <= 10; ++k)
            breaks.push_back(41 * k + 1);
        QCOMPARE(letters.pageBreakRows(), breaks);
        // Row 40 of the template, where "完" now is, becomes row 41k+40 of letter k.
        for (int k = 1; k <= 10; ++k)
            QCOMPARE(letters.cellText(9, 41 * k + 40), QStringLiteral("完"));
        QCOMPARE(letters.cellText(1, 42), QStringLiteral("编号：0001"));
        QCOMPARE(letters.cellText(1, 44), QStringLiteral("致：东海精密铸造有限公司"));
        // 41·10 + 40 = 450 ends on the last letter's "完" row, one short of the 451 rows a full
        // last letter would take.
        QCOMPARE(letters.rowCount(), 41 * 10 + 40);
        // The template span at (2, 5) reappears in letter 3 at row 41·3 + 5 = 128.
        QCOMPARE(letters.cellSpan(2, 41 * 3 + 5).span, (SheetSpan{2, 41 * 3 + 5, 7, 2}));
        const QByteArray first = SheetFile::toBytes(letters, true);
        QCOMPARE(w->painter()->SpreadControl(), w->SpdData);

        // Back on the template: the letters are gone, the rows shown, grid lines on.
        w->TabStrip1->setCurrentIndex(0);
        // Back on the template the sheet is cut back to its 41 template rows and the "编号：{发函编号}"
        // text returns.
        QCOMPARE(letters.rowCount(), 41);
        for (int r = 1; r <= 41; ++r)
            QVERIFY(!letters.isRowHidden(r));
        QVERIFY(letters.displaySettings().showHorizontalGridLines);
        QVERIFY(letters.displaySettings().showVerticalGridLines);
        QCOMPARE(letters.cellText(1, 1), QStringLiteral("编号：{发函编号}"));

        // Once more: the same letters.
        w->TabStrip1->setCurrentIndex(2);
        // Building the letters again gives the same bytes as the first time.
        QCOMPARE(SheetFile::toBytes(letters, true), first);

        // The envelope tabs: the template, then one envelope per ticked balance.
        cSpreadPainter *before = w->painter();
        // The envelope tabs show SpdData2, and a new painter is bound to it.
        w->TabStrip1->setCurrentIndex(1);
        QVERIFY(w->SpdData->isHidden());
        QVERIFY(!w->SpdData2->isHidden());
        QCOMPARE(w->envelopeSheet().rowCount(), 6);
        QVERIFY(w->painter() != before);
        QCOMPARE(w->painter()->SpreadControl(), w->SpdData2);
        w->TabStrip1->setCurrentIndex(3);
        // Envelope k takes rows 6k+1 to 6k+6, so envelope 1's name line (template row 5) is row 11
        // and envelope 10's postcode is row 61.
        QCOMPARE(w->LastTab, qint16(4));
        QVERIFY(!w->envelopeSheet().displaySettings().showHorizontalGridLines);
        QCOMPARE(w->envelopeSheet().cellText(4, 6 + 5), QStringLiteral("东海精密铸造有限公司 收"));
        QCOMPARE(w->envelopeSheet().cellText(1, 6 * 10 + 1), QStringLiteral("100004")); // 0010 青禾
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void deleteKey_data()
    {
        // The tab number counts from 1. Only the two template tabs are expected to clear.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("clears");
        QTest::newRow("letter template") << 1 << true;
        QTest::newRow("envelope template") << 2 << true;
        QTest::newRow("letters") << 3 << false;
        QTest::newRow("envelopes") << 4 << false;
    }
    void deleteKey()
    {
        QFETCH(int, tab);
        QFETCH(bool, clears);
        LetterWindow *w = open("wl");
        QVERIFY(w);
        w->selectTab(tab);
        GridView *grid = w->visibleSpread();
        Sheet &sheet = grid->sheet();
        // A block with texts in it, on the template or on the first letter.
        const int top = tab >= 3 ? (tab == 3 ? w->MaxRowLetter : w->MaxRowEnv) + 1 : 1;
        sheet.setCellText(2, top, QStringLiteral("甲"));
        sheet.setCellText(3, top + 1, QStringLiteral("乙"));
        sheet.setFontBold(SheetRange(2, top), true);
        // Reset here, so the final compare shows whether the Delete key alone marked the window as
        // changed.
        w->Modified = false;
        QVERIFY(grid->setActiveCell(1, top));
        grid->setSelection(SheetRange(1, top, 3, top + 1));
        QTest::keyClick(grid->tableView(), Qt::Key_Delete);
        QCOMPARE(sheet.cellText(2, top).isEmpty(), clears);
        QCOMPARE(sheet.cellText(3, top + 1).isEmpty(), clears);
        // Only the texts go.
        QVERIFY(sheet.cellStyle(2, top).bold);
        // Clearing a template counts as a change of it.
        QCOMPARE(w->Modified, clears);
    }

    void closingQuestion_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // Each row gives the answer given to the closing question, whether the window closes, and
        // whether the letter template file is rewritten.
        QTest::newRow("template, yes") << 1 << int(QMessageBox::Yes) << true << true;
        QTest::newRow("template, no") << 1 << int(QMessageBox::No) << true << false;
        QTest::newRow("template, cancel") << 1 << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("letters, yes") << 3 << int(QMessageBox::Yes) << true << true;
    }
    void closingQuestion()
    {
        QFETCH(int, tab);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        LetterWindow *w = open("wl");
        QVERIFY(w);
        const QByteArray letterBefore = AccountSetFixture::fileBytes(letterFile("wl"));
        const QByteArray envelopeBefore = AccountSetFixture::fileBytes(envelopeFile());
        w->selectTab(tab);
        // Row 2 of the template, or on the letters tab MaxRowLetter + 2 = 41, the second row of
        // the first letter.
        const int row = tab == 1 ? 2 : w->MaxRowLetter + 2;
        QVERIFY(w->SpdData->enterText(2, row, QStringLiteral("用户改过")));
        QVERIFY(w->Modified);

        ScriptedDialogsGuard guard;
        // The one answer queued for the question that closing raises.
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(closeWindow(w), closes);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        // After an edit of the generated letters the question goes on to say
        // that only the templates are saved.
        QVERIFY(guard.dialogs.shown[0].text.startsWith(QStringLiteral("往来函证打印:已经改变,保存修改吗?")));
        // The question's text is exactly this only on the template tab. After an edit on the
        // letters tab it is longer.
        QCOMPARE(guard.dialogs.shown[0].text == QStringLiteral("往来函证打印:已经改变,保存修改吗?"), tab == 1);
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Question);
        QCOMPARE(guard.dialogs.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(isOpen(w), !closes);
        // Cancel leaves the window open and changed, with its format bar still shown.
        if (!closes) {
            QVERIFY(w->Modified);
            QVERIFY(formatBarShown());
        } else {
            QVERIFY(!formatBarShown());
            QVERIFY(!tool("toolSpreadColRow")->isVisible());
        }

        Sheet reread;
        QVERIFY(SheetFile::load(reread, letterFile("wl")));
        if (!saved) {
            // Not saved: the file on disk is byte for byte what it was before.
            QCOMPARE(AccountSetFixture::fileBytes(letterFile("wl")), letterBefore);
        } else if (tab == 1) {
            QCOMPARE(reread.cellText(2, row), QStringLiteral("用户改过"));
            QCOMPARE(reread.rowCount(), 39);
        } else {
            // Saving first returns the sheet to its template: the edit of a
            // generated letter is not kept.
            QCOMPARE(reread.rowCount(), 39);
            // The file holds the template at 39 rows, not the edited letters.
            QCOMPARE(reread.cellText(1, 1), QStringLiteral("编号：{发函编号}"));
            QCOMPARE(AccountSetFixture::fileBytes(envelopeFile()).isEmpty(), false);
        }
        if (saved)
            QVERIFY(app->waits.contains(QStringLiteral("模版修改已经保存|3000")));
        if (!saved)
            QCOMPARE(AccountSetFixture::fileBytes(envelopeFile()), envelopeBefore);
    }

    // An edit of the envelope template is a change like one of the letter
    // template: closing asks, and No keeps the file as it was.
    void envelopeEditsAsk()
    {
        // The envelope template is changed through the second grid, SpdData2.
        LetterWindow *w = open("wl");
        QVERIFY(w);
        const QByteArray before = AccountSetFixture::fileBytes(envelopeFile());
        w->selectTab(2);
        QVERIFY(w->SpdData2->enterText(1, 2, QStringLiteral("改信封")));
        QVERIFY(w->Modified);
        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::No;
        QVERIFY(closeWindow(w));
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].text, QStringLiteral("往来函证打印:已经改变,保存修改吗?"));
        QCOMPARE(AccountSetFixture::fileBytes(envelopeFile()), before);
    }

    void saveFromLettersEndsOnEnvelopeTemplate()
    {
        LetterWindow *w = open("bank");
        QVERIFY(w);
        // The edit goes into the letter template on the first tab, before the window moves to the
        // letters tab.
        QVERIFY(w->SpdData->enterText(4, 7, QStringLiteral("新加的一句")));
        w->selectTab(3);
        ScriptedDialogsGuard guard;
        // Save from the letters tab restores and saves both templates and leaves the window on the
        // envelope template tab (tab 2).
        app->ExecuteCmd(QStringLiteral("Save")); // the tool "toolSave"
        QVERIFY(guard.dialogs.shown.isEmpty());
        QCOMPARE(w->selectedTab(), 2);
        QCOMPARE(w->LastTab, qint16(2));
        QVERIFY(w->SpdData->isHidden());
        QVERIFY(!w->SpdData2->isHidden());
        QVERIFY(!w->Modified);
        // The letter sheet is back to its 39 template rows.
        QCOMPARE(w->MaxRowLetter, 39);
        Sheet letter;
        QVERIFY(SheetFile::load(letter, letterFile("bank")));
        QCOMPARE(letter.rowCount(), 39);
        QCOMPARE(letter.cellText(4, 7), QStringLiteral("新加的一句"));
        Sheet envelope;
        QVERIFY(SheetFile::load(envelope, envelopeFile()));
        QCOMPARE(envelope.rowCount(), 6);
        QVERIFY(app->waits.contains(QStringLiteral("模版修改已经保存|3000")));

        // The other window reads the saved envelope the next time it opens.
        w->SpdData2->sheet().setCellText(1, 1, QStringLiteral("{邮政编码}（新）"));
        // The second window, opened afterwards, reads the envelope file this save writes, so both
        // windows share one envelope template.
        QVERIFY(w->SaveTemplates());
        LetterWindow *other = open("wl");
        QCOMPARE(other->envelopeSheet().cellText(1, 1), QStringLiteral("{邮政编码}（新）"));
    }

    void saveIntoReadOnlyFolder()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QVERIFY(w->SpdData->enterText(2, 2, QStringLiteral("不能丢")));
        const QByteArray before = AccountSetFixture::fileBytes(letterFile("wl"));

        // Both places a save could go are blocked: the program folder is read-only, and below, a
        // plain file takes the place of the user folder.
        ReadOnlyFolder readOnly(folders.program);
        if (!readOnly.made())
            QSKIP("This system lets the test write into any folder.");
        // The user's own folder, where a read-only program folder sends the
        // templates, cannot be made either: a file stands in its place.
        const QString user = AppPaths::userFolder();
        QDir(user).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(user).absolutePath()));
        QFile blocker(user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The blocking file is removed when the test ends, whichever way it ends.
        auto unblock = qScopeGuard([&] { QFile::remove(user); });

        ScriptedDialogsGuard guard;
        app->ExecuteCmd(QStringLiteral("Save"));
        // The failed save shows one error and keeps the window marked as changed.
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY(guard.dialogs.shown[0].text.startsWith(QStringLiteral("模版没有保存：")));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Error);
        QVERIFY(w->Modified);
        QVERIFY(!app->waits.contains(QStringLiteral("模版修改已经保存|3000")));

        // Closing: Yes tries to save, fails, and the window stays open.
        guard.dialogs.answers << QMessageBox::Yes;
        // Yes on the closing question tries to save, the save fails, and the window stays open.
        // That is two more dialogs, three in all.
        QVERIFY(!closeWindow(w));
        QVERIFY(isOpen(w));
        QCOMPARE(guard.dialogs.shown.size(), 3);
        QCOMPARE(guard.dialogs.shown[1].text, QStringLiteral("往来函证打印:已经改变,保存修改吗?"));
        QVERIFY(guard.dialogs.shown[2].text.startsWith(QStringLiteral("模版没有保存：")));
        QCOMPARE(w->letterSheet().cellText(2, 2), QStringLiteral("不能丢"));
        QCOMPARE(AccountSetFixture::fileBytes(letterFile("wl")), before);
        // No file named like "*.ss6.*" is left behind in the program folder, hidden files
        // included.
        QVERIFY(QDir(folders.program).entryList({"*.ss6.*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // An installed program's folder cannot be written: the templates are
    // saved into the user's own folder, the shipped ones stay as they were,
    // and the windows read the user's copies from then on.
    void saveWithReadOnlyProgramFolderGoesToUserFolder()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QVERIFY(w->SpdData->enterText(2, 2, QStringLiteral("我的模版")));
        // The envelope is changed on its sheet directly; the letter edit above has already marked
        // the window as changed.
        w->SpdData2->sheet().setCellText(1, 1, QStringLiteral("{邮政编码}（我的）"));
        const QByteArray letterBefore = AccountSetFixture::fileBytes(letterFile("wl"));
        const QByteArray envelopeBefore = AccountSetFixture::fileBytes(envelopeFile());

        ReadOnlyFolder readOnly(folders.program);
        if (!readOnly.made())
            QSKIP("This system lets the test write into any folder.");
        const QString user = AppPaths::userFolder();
        QDir(user).removeRecursively();
        // Removes the user folder when the test ends, so the user copies cannot reach the tests
        // that follow.
        auto clean = qScopeGuard([&] { QDir(user).removeRecursively(); });

        ScriptedDialogsGuard guard;
        app->ExecuteCmd(QStringLiteral("Save"));
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!w->Modified);
        QVERIFY(app->waits.contains(QStringLiteral("模版修改已经保存|3000")));
        // The files in the program folder keep the same bytes. The saved copies are in the user
        // folder.
        QCOMPARE(AccountSetFixture::fileBytes(letterFile("wl")), letterBefore);
        QCOMPARE(AccountSetFixture::fileBytes(envelopeFile()), envelopeBefore);
        Sheet letter;
        QVERIFY(SheetFile::load(letter, user + "/template_letter.ss6"));
        QCOMPARE(letter.cellText(2, 2), QStringLiteral("我的模版"));
        Sheet envelope;
        QVERIFY(SheetFile::load(envelope, user + "/template_env.ss6"));
        QCOMPARE(envelope.cellText(1, 1), QStringLiteral("{邮政编码}（我的）"));

        // Opened again, both windows show the user's templates.
        QVERIFY(closeWindow(w));
        // Reopened after the save, the window reads the user folder's copies in place of the
        // program folder's.
        LetterWindow *again = open("wl");
        QVERIFY(again);
        QCOMPARE(again->letterSheet().cellText(2, 2), QStringLiteral("我的模版"));
        QCOMPARE(again->envelopeSheet().cellText(1, 1), QStringLiteral("{邮政编码}（我的）"));
        LetterWindow *bank = open("bank");
        QVERIFY(bank);
        // The bank window also reads the user's envelope copy, since both windows share one
        // envelope template.
        QCOMPARE(bank->envelopeSheet().cellText(1, 1), QStringLiteral("{邮政编码}（我的）"));
    }

    void formatBarFollowsActivation()
    {
        LetterWindow *wl = open("wl");
        QVERIFY(wl);
        QVERIFY(formatBarShown());
        cSpreadPainter *first = wl->painter();

        // Adding the other child makes it active, which hides the format bar and the row/column
        // tool.
        auto *other = new OtherChild;
        main()->addChild(other);
        QCOMPARE(main()->activeChild(), other);
        QVERIFY(!formatBarShown());
        QVERIFY(!tool("toolSpreadColRow")->isVisible());

        main()->activateChild(wl);
        QVERIFY(formatBarShown());
        QVERIFY(tool("toolSpreadColRow")->isVisible());
        // Each activation builds a new painter, so a painter pointer kept from before is not the
        // current one.
        QVERIFY(wl->painter() != first); // a new painter at each activation

        // Two letter windows: only the active one's painter acts on a click.
        LetterWindow *bank = open("bank");
        QVERIFY(bank);
        QVERIFY(formatBarShown());
        main()->activateChild(wl);
        QVERIFY(formatBarShown());
        QVERIFY(wl->SpdData->setActiveCell(3, 3));
        QVERIFY(bank->SpdData->setActiveCell(3, 3));
        // Unchecked first, so the click turns bold on whatever state the tool had been left in.
        tool("miFoBold")->setChecked(false);
        tool("miFoBold")->click();
        QVERIFY(wl->letterSheet().cellStyle(3, 3).bold);
        QVERIFY(!bank->letterSheet().cellStyle(3, 3).bold);

        main()->activateChild(bank);
        QVERIFY(formatBarShown());
        tool("miFoItalic")->setChecked(false);
        tool("miFoItalic")->click();
        QVERIFY(bank->letterSheet().cellStyle(3, 3).italic);
        QVERIFY(!wl->letterSheet().cellStyle(3, 3).italic);

        ScriptedDialogsGuard guard;
        // One No is queued for each window's closing question, since both windows were changed by
        // the formatting.
        guard.dialogs.answers << QMessageBox::No << QMessageBox::No;
        QVERIFY(closeWindow(bank));
        QVERIFY(closeWindow(wl));
        QVERIFY(!formatBarShown());
    }

    void contextMenu()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        QMenu *menu = main()->AB()->band("PopEdit")->menu();
        QVERIFY(menu);
        QVERIFY(!menu->isVisible());
        QWidget *viewport = w->SpdData->tableView()->viewport();
        // A left click does not open the edit menu.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(!menu->isVisible());
        QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(30, 30));
        // The menu opens from a right press, and QTRY_VERIFY waits for it to appear.
        QTRY_VERIFY(menu->isVisible());
        // Hidden, so the popup is not left open.
        menu->hide();
    }

    void commandsGoToTheVisibleSheet()
    {
        LetterWindow *w = open("wl");
        QVERIFY(w);
        w->selectTab(2);
        // On the envelope template tab, commands act on SpdData2.
        QVERIFY(w->SpdData2->setActiveCell(1, 1));
        app->ExecuteCmd(QStringLiteral("SelectAll"));
        // SelectAll covers every column of the envelope sheet's 6 rows.
        QCOMPARE(w->SpdData2->selection(), SheetRange(1, 1, w->envelopeSheet().columnCount(), 6));
        // Commands the sheets do not know are dropped without a word.
        ScriptedDialogsGuard guard;
        // Neither command is handled by the sheets, and neither may raise a dialog.
        app->ExecuteCmd(QStringLiteral("Undo"));
        app->ExecuteCmd(QStringLiteral("SelectAllCheck"));
        QVERIFY(guard.dialogs.shown.isEmpty());
    }
};

TAVO_TEST_MAIN(TestLetterWindow)
#include "tst_letterwindow.moc"
