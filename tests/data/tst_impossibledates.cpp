// A day that does not exist (2025-02-30) typed into a date: every window
// refuses it at save with a message that names the column, puts the cursor
// on it and loses nothing else the user typed.

#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/frmBankLoadInput.h"
#include "data/frmBaseInfHZ.h"
#include "RecordGridFixture.h"
#include "replies/ControlSheetLayout.h"
#include "replies/frmWLBack.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace GridUser;

namespace {

// Types into a line edit as a user does: ASCII keyed, Chinese committed by
// the input method.
void typeInto(QLineEdit *edit, const QString &text)
{
    // The field is cleared first by selecting all and deleting, so the typed text replaces any
    // earlier value.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text) {
        // ASCII goes in as a key click; any other character is sent as a committed input-method
        // string, since a key click carries only a Latin-1 character.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

} // namespace

// Each test builds its own fixture; cleanup drops it after every row.
class TestImpossibleDates : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    // Saves through the toolbar's toolSave action, as the user's click does.
    void save() { f->main()->AB()->tool(QStringLiteral("toolSave"))->action()->trigger(); }
    // The first field of the first row, read as an int.
    static int count(RecordGridFixture &f, const QString &sql) { return f.rows(sql).value(0).toInt(); }

private slots:
    // Destroys the fixture after each data row, so no window or open file carries over into the
    // next.
    void cleanup() { f.reset(); }

    // Three bad dates (the 30th of February, month 13, the 31st of April with slashes), each in
    // the two date columns of the loans window and of the replies window. textCol is where T-1 and
    // T-3 are typed; the queries count those texts and the corrected date 2025-02-28.
    void gridDates_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("dateCol");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("textCol");
        QTest::addColumn<QString>("textQuery"); // how many rows hold a text: %1
        QTest::addColumn<QString>("dateQuery"); // how many rows hold the corrected date
        const QString loanText = QStringLiteral("select count(*) from BankLoan where BankAccount = '%1'");
        const QString replyText = QStringLiteral("select count(*) from Reply where TrackingNo = '%1'");
        using namespace ControlSheetLayout;
        for (const char *typed : {"2025-02-30", "2025-13-01", "2025/4/31"}) {
            QTest::addRow("借款日期 %s", typed) << "loans" << 7 << "借款日期" << typed << 4 << loanText
                                            << "select count(*) from BankLoan where StartDate = '2025-02-28'";
            QTest::addRow("还款日期 %s", typed) << "loans" << 8 << "还款日期" << typed << 4 << loanText
                                            << "select count(*) from BankLoan where EndDate = '2025-02-28'";
            QTest::addRow("发函日期 %s", typed) << "replies" << int(ColSendDate) << "发函日期" << typed
                                            << int(ColTrackingNo) << replyText
                                            << "select count(*) from Reply where SendDate = '2025-02-28'";
            QTest::addRow("回函日期 %s", typed) << "replies" << int(ColReplyDate) << "回函日期" << typed
                                            << int(ColTrackingNo) << replyText
                                            << "select count(*) from Reply where ReplyDate = '2025-02-28'";
        }
    }
    void gridDates()
    {
        QFETCH(QString, window);
        QFETCH(int, dateCol);
        QFETCH(QString, header);
        QFETCH(QString, typed);
        QFETCH(int, textCol);
        QFETCH(QString, textQuery);
        QFETCH(QString, dateQuery);
        f = std::make_unique<RecordGridFixture>();
        // Started with the replies data, which both windows read.
        QVERIFY(f->start({QStringLiteral("replies")}));
        RecordGridWindow *w = nullptr;
        if (window == QLatin1String("loans")) {
            f->main()->dispatchTool(QStringLiteral("toolBankInputLoan"));
            w = f->window<frmBankLoadInput>();
        } else {
            f->main()->dispatchTool(QStringLiteral("toolWLHBack"));
            w = f->window<frmWLBack>();
        }
        QVERIFY(w);
        GridView *grid = w->spdData;
        const Sheet &s = grid->sheet();
        QCOMPARE(s.columnHeaderText(dateCol), header);
        // Rows 1 to 3 are typed into, so the grid must hold at least three.
        QVERIFY(s.rowCount() >= 3);

        // Row 1 changed before the bad date, row 3 after it.
        QVERIFY(type(grid, textCol, 1, QStringLiteral("T-1")));
        // The bad date goes into row 2, between the two text edits.
        QVERIFY(type(grid, dateCol, 2, typed));
        QVERIFY(type(grid, textCol, 3, QStringLiteral("T-3")));
        QCOMPARE(s.cellText(dateCol, 2), typed); // the grid takes what was typed

        // Dialogs are recorded by the guard instead of being shown.
        ScriptedDialogsGuard guard;
        save();
        // Exactly one message, naming the column header and the typed text.
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().text,
                 QStringLiteral("[%1]应输入日期（如 2025-01-31），“%2”不是日期。").arg(header, typed));
        QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Information);
        // The cursor is moved onto the bad cell.
        QCOMPARE(grid->activeColumn(), dateCol);
        QCOMPARE(grid->activeRow(), 2);
        // The window is still modified, so the rows not yet written are kept.
        QVERIFY(w->Modified);
        // Nothing typed is lost: the rows before the bad cell are written,
        // the bad one and the rest wait in the grid with their marks.
        QCOMPARE(s.cellText(dateCol, 2), typed);
        QCOMPARE(s.cellText(textCol, 3), QStringLiteral("T-3"));
        QVERIFY(w->isRowModified(2));
        QVERIFY(w->isRowModified(3));
        // Row 1 is written and row 3 is not: the save stops at the bad row.
        QCOMPARE(count(*f, textQuery.arg("T-1")), 1);
        QCOMPARE(count(*f, textQuery.arg("T-3")), 0);

        // Corrected, the same save writes the rest.
        QVERIFY(type(grid, dateCol, 2, QStringLiteral("2025-02-28")));
        // Cleared, so the second save must show no dialog at all.
        guard.dialogs.shown.clear();
        save();
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        // Once everything is written, the window is no longer modified.
        QVERIFY(!w->Modified);
        QCOMPARE(count(*f, dateQuery), 1);
        QCOMPARE(count(*f, textQuery.arg("T-1")), 1);
        QCOMPARE(count(*f, textQuery.arg("T-3")), 1);
    }

    // The cut-off date of the engagement, typed into its field.
    void cutOffDate_data()
    {
        // Impossible dates are refused; a leap day, a year alone and a year followed by words are
        // accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2025年2月30日") << "2025年2月30日" << false;
        QTest::newRow("2025-2-30") << "2025-2-30" << false;
        QTest::newRow("2024年13月1日") << "2024年13月1日" << false;
        QTest::newRow("2024年2月29日 (a leap year)") << "2024年2月29日" << true;
        QTest::newRow("a year alone") << "2003" << true;
        QTest::newRow("a year and words") << "2023年度" << true;
    }
    void cutOffDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({QStringLiteral("engagement")}));
        // Kept to show that a refused entry changes nothing in Project.
        const QStringList before = f->rows(QStringLiteral("select BusinessYear, Contact from Project"));
        ScriptedDialogsGuard guard;
        frmBaseInfHZ d(f->main());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Both fields are typed, so a refusal can be shown to keep the contact field's text as
        // well.
        typeInto(d.txtYear, typed);
        typeInto(d.txtContact, QStringLiteral("Li"));
        QCOMPARE(d.txtYear->text(), typed);
        d.cmdOK->click();
        if (accepted) {
            QVERIFY(guard.dialogs.shown.isEmpty());
            QVERIFY(d.isHidden());
            QCOMPARE(f->rows(QStringLiteral("select BusinessYear, Contact from Project")),
                     QStringList{typed + QStringLiteral("|Li")});
            return;
        }
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(),
                 QStringLiteral("[业务年度]应输入日期（如 2025-01-31），“%1”不是日期。").arg(typed));
        QVERIFY(d.isVisible());
        // Focus returns to the year field, and the dialog stays open with both texts as typed.
        QCOMPARE(d.focusWidget(), static_cast<QWidget *>(d.txtYear));
        QCOMPARE(d.txtYear->text(), typed);
        QCOMPARE(d.txtContact->text(), QStringLiteral("Li"));
        // Nothing was written to Project.
        QCOMPARE(f->rows(QStringLiteral("select BusinessYear, Contact from Project")), before);
    }
};

TAVO_TEST_MAIN(TestImpossibleDates)
#include "tst_impossibledates.moc"
