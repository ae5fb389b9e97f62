// 文件 > 结转下年帐套 as the user meets it: chosen from the menu with the
// keyboard while last year's account set is open with an unsaved change, the
// two file dialogs answered, the report shown; the new account set opens with
// last year's counterparties in the counterparty editor, the mark of last
// year's reply in a column of its own, and new rows typed there saved as
// counterparties.
#include "../data/RecordGridFixture.h"
#include "base/AppPaths.h"
#include "data/frmRSEdit.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QMenu>

using namespace GridUser;

namespace {

frmRSEdit *editor(frmMain *main, const QString &title)
{
    return main->findChildWindow<frmRSEdit>([&](frmRSEdit *w) { return w->TableFriendName == title; });
}

// The column whose header shows caption; 0 when none.
int columnOf(const Sheet &s, const QString &caption)
{
    for (int c = 1; c <= s.columnCount(); ++c)
        if (s.columnHeaderText(c) == caption)
            return c;
    return 0;
}

} // namespace

class TestCarryForwardMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<QTemporaryDir> dataDir;
    std::unique_ptr<EntryApplication> app;
    QString old;

    frmMain *main() const { return app->mainWindow(); }

    // Opens the 文件 menu with Alt+F and picks the entry by its letter.
    void chooseFromFileMenu(Qt::Key letter)
    {
        main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main()));
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : main();
        QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), main()->AB()->band("PopFile")->menu());
        QTest::keyClick(QApplication::activePopupWidget(), letter);
    }

private slots:
    void init()
    {
        programDir = std::make_unique<QTemporaryDir>();
        dataDir = std::make_unique<QTemporaryDir>();
        TestSupport::makeProgramFolder(*programDir);
        {
            QSettings settings;
            settings.clear();
        }
        old = dataDir->filePath(QStringLiteral("甲审计.cfz"));
        QVERIFY(AccountSetFixture::build(old, {QStringLiteral("replies")}));
        app = std::make_unique<EntryApplication>();
        gApplication = app.get();
        ScriptedDialogsGuard guard;
        app->DoOpenDB(old);
        QVERIFY(gDatabase);
        QVERIFY(guard.dialogs.shown.isEmpty());
        main()->resize(1200, 850);
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }

    void cleanup()
    {
        if (app) {
            for (QWidget *w : main()->childWindows())
                if (auto *g = dynamic_cast<RecordGridWindow *>(w))
                    g->Modified = false;
        }
        app.reset();
        gApplication = nullptr;
        gDatabase.reset();
        AppPaths::setProgramFolderForTesting(QString());
        dataDir.reset();
        programDir.reset();
    }

    void carriesTheOpenSetForwardAndOpensTheNewOne()
    {
        // A counterparty typed into last year's editor and not yet saved.
        frmRSEdit *lastYear = editor(main(), frmRSEdit::CounterpartyTitle);
        QVERIFY(lastYear);
        QVERIFY(type(lastYear->spdData, 2, lastYear->spdData->sheet().rowCount(), QStringLiteral("丁公司")));
        QVERIFY(lastYear->Modified);

        const QString next = dataDir->filePath(QStringLiteral("甲审计（2025）.cfz"));
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.openAnswers << old;  // the offered account set, accepted
            guard.dialogs.saveAnswers << next; // the offered name, accepted
            guard.dialogs.answers = {QMessageBox::Yes}; // save the change first
            chooseFromFileMenu(Qt::Key_J);
            QTRY_COMPARE(gDatabase ? gDatabase->name() : QString(), next);

            QCOMPARE(guard.dialogs.fileRequests.size(), 2);
            QCOMPARE(guard.dialogs.fileRequests[0].title, QStringLiteral("选择上年帐套"));
            QCOMPARE(guard.dialogs.fileRequests[0].directory, old);
            QCOMPARE(guard.dialogs.fileRequests[1].title, QStringLiteral("结转下年帐套"));
            QCOMPARE(guard.dialogs.fileRequests[1].directory, next);
            QVERIFY(guard.dialogs.fileRequests[1].confirmOverwrite);
            QCOMPARE(guard.dialogs.shown.size(), 2);
            QCOMPARE(guard.dialogs.shown[0].text, QStringLiteral("往来户信息:已经改变,保存修改吗?"));
            QCOMPARE(guard.dialogs.shown[1].icon, Dialogs::Icon::Information);
            QCOMPARE(guard.dialogs.shown[1].text,
                     QStringLiteral("已结转往来户 7 个、银行 5 个；上年未回函 3 个。截止日期：2025年12月31日。\n新帐套：")
                         + QDir::toNativeSeparators(next));
        }
        // The change went into last year's file and so came over.
        QCOMPARE(AccountSetFixture::rows(*gDatabase, "select ClientName from Client where ClientID = 15"),
                 QStringList{"丁公司"});

        // The new set's counterparty editor in front: last year's
        // counterparties, each with its mark, the type column hidden.
        frmRSEdit *counterparties = editor(main(), frmRSEdit::CounterpartyTitle);
        QVERIFY(counterparties);
        QCOMPARE(main()->activeChild(), static_cast<QWidget *>(counterparties));
        QVERIFY(editor(main(), frmRSEdit::BankTitle));
        Sheet &s = counterparties->spdData->sheet();
        const int mark = columnOf(s, QStringLiteral("上年回函"));
        QVERIFY(mark > 0);
        QVERIFY(!s.isColumnHidden(mark));
        const int typeColumn = columnOf(s, QStringLiteral("类型"));
        QVERIFY(typeColumn > 0);
        QVERIFY(s.isColumnHidden(typeColumn));
        QStringList shown;
        for (int r = 1; r < s.rowCount(); ++r)
            shown << s.cellText(2, r) + u'|' + s.cellText(mark, r);
        QCOMPARE(shown, QStringList({"A公司|已回函", "B公司|已回函", "C公司|未回函", "D公司|未回函", "E公司|已回函",
                                     "F公司|", "丁公司|"}));
        QCOMPARE(s.cellText(2, s.rowCount()), QString()); // the entry row

        // A counterparty typed into the new set is saved as one (its type
        // from the type column, not the mark's).
        QVERIFY(type(counterparties->spdData, 2, s.rowCount(), QStringLiteral("戊公司")));
        {
            ScriptedDialogsGuard guard;
            main()->dispatchTool(QStringLiteral("toolSave"));
            QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        }
        QCOMPARE(AccountSetFixture::rows(*gDatabase, "select Type, PriorReply from Client where ClientName = '戊公司'"),
                 QStringList{"0|"});
    }

    // Cancelling either dialog leaves everything as it was; the open set
    // is refused as the target of another account set's carry-forward.
    void cancelledOrRefused_data()
    {
        QTest::addColumn<QString>("from"); // "" cancels; "<other>" another account set
        QTest::addColumn<QString>("to");   // "" cancels; "<open>" the open account set
        QTest::addColumn<QString>("message");
        QTest::newRow("first dialog cancelled") << "" << "unused.cfz" << "";
        QTest::newRow("second dialog cancelled") << "<open>" << "" << "";
        QTest::newRow("onto the open set") << "<other>" << "<open>" << "是当前打开的帐套，不能用新帐套覆盖它";
        QTest::newRow("onto itself") << "<open>" << "<open>" << "新帐套不能与上年帐套是同一个文件";
    }
    void cancelledOrRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const QString other = dataDir->filePath(QStringLiteral("乙审计.cfz"));
        QVERIFY(AccountSetFixture::build(other, {QStringLiteral("banks")}));
        const QByteArray oldBytes = AccountSetFixture::fileBytes(old);
        const std::shared_ptr<Database> before = gDatabase;
        const QStringList files = QDir(dataDir->path()).entryList(QDir::Files | QDir::Hidden);
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.openAnswers << (from == "<open>" ? old : from == "<other>" ? other : QString());
            guard.dialogs.saveAnswers << (to == "<open>" ? old : to.isEmpty() ? QString() : dataDir->filePath(to));
            chooseFromFileMenu(Qt::Key_J);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            if (message.isEmpty()) {
                QVERIFY(guard.dialogs.shown.isEmpty());
            } else {
                QCOMPARE(guard.dialogs.shown.size(), 1);
                QVERIFY2(guard.dialogs.shown[0].text.contains(message), qPrintable(guard.dialogs.shown[0].text));
            }
        }
        QCOMPARE(gDatabase, before);
        QCOMPARE(AccountSetFixture::fileBytes(old), oldBytes);
        QCOMPARE(QDir(dataDir->path()).entryList(QDir::Files | QDir::Hidden), files);
        // The open set's editors are there as they were.
        QVERIFY(editor(main(), frmRSEdit::CounterpartyTitle));
        QVERIFY(editor(main(), frmRSEdit::BankTitle));
    }
};

TAVO_TEST_MAIN(TestCarryForwardMenu)
#include "tst_carryforwardmenu.moc"
