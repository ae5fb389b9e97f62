// Second requests (第二次询证) of the letters not answered: which letters get
// one for each state of their reply, the letters made by tavohz-cli (numbers
// kept, the mark and the first request's date printed where the page shows
// them), the sending recorded in the reply table as SQLite reads it, and the
// control sheet and its summary afterwards.
#include "../data/AccountSetFixture.h"
#include "CliTestSupport.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummary.h"
#include "replies/SecondRequest.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace CliTestSupport;

Q_DECLARE_METATYPE(SecondRequest::Refusal)

namespace {

QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

// A copy of the demo with the SQL applied.
QString demoWith(const QString &path, const QString &sql = {})
{
    QFile::remove(path);
    if (!QFile::copy(demo(), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!sql.isEmpty()) {
        const QString e = AccountSetFixture::runScript(path, sql);
        if (!e.isEmpty()) {
            qWarning("%s", qPrintable(e));
            return {};
        }
    }
    return path;
}

// A page rendered as the printer would put it on paper, in grey, 50 dpi.
QImage pageImage(const QString &pdf, int page, const QString &scratch)
{
    const QString stem = QDir(scratch).filePath(QStringLiteral("page"));
    QFile::remove(stem + QStringLiteral(".pgm"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "50", "-gray", "-f", QString::number(page), "-l",
                                         QString::number(page), "-singlefile", pdf, stem});
    p.waitForFinished(60000);
    return QImage(stem + QStringLiteral(".pgm"));
}

// Dark pixels in a part of a page given in fractions of its width and height.
int inkIn(const QImage &page, double x1, double y1, double x2, double y2)
{
    int ink = 0;
    for (int y = int(page.height() * y1); y < int(page.height() * y2); ++y)
        for (int x = int(page.width() * x1); x < int(page.width() * x2); ++x)
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

ControlRow line(const char *no, bool active, const char *sendDate, bool replied, const char *alt = "")
{
    ControlRow r;
    r.letterId = QString::fromLatin1(no).toLongLong();
    r.letterNo = QString::fromLatin1(no);
    r.name = QStringLiteral("单位") + r.letterNo;
    r.active = active;
    r.sendDate = QString::fromLatin1(sendDate);
    r.replied = replied;
    r.altProcedure = QString::fromUtf8(alt);
    return r;
}

} // namespace

class TestSecondRequests : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    QString copy(const QString &sql = {})
    {
        return demoWith(m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter)), sql);
    }

private slots:
    // Which letters a second request takes, for each state of the reply.
    void choice_data()
    {
        QTest::addColumn<ControlRow>("row");
        QTest::addColumn<SecondRequest::Refusal>("refusal");
        QTest::addColumn<bool>("unasked"); // taken when the user selects nothing
        using R = SecondRequest::Refusal;
        QTest::newRow("sent, no reply") << line("0001", true, "2026-01-08", false) << R::None << true;
        QTest::newRow("sent, replied") << line("0002", true, "2026-01-08", true) << R::Replied << false;
        QTest::newRow("never sent") << line("0003", true, "", false) << R::NotSent << false;
        QTest::newRow("letter cancelled") << line("0004", false, "2026-01-08", false) << R::Cancelled << false;
        QTest::newRow("cancelled and replied") << line("0005", false, "2026-01-08", true) << R::Cancelled << false;
        QTest::newRow("alternative procedure done")
            << line("0006", true, "2026-01-08", false, "检查期后收款") << R::None << false;
        ControlRow again = line("0007", true, "2026-01-08", false);
        again.secondDate = QStringLiteral("2026-02-01");
        QTest::newRow("second request already out") << again << R::None << true;
    }
    void choice()
    {
        QFETCH(ControlRow, row);
        QFETCH(SecondRequest::Refusal, refusal);
        QFETCH(bool, unasked);
        QCOMPARE(SecondRequest::refusal(row), refusal);
        QCOMPARE(SecondRequest::choose({row}).letters.size(), unasked ? 1 : 0);
        QVERIFY(SecondRequest::choose({row}).skipped.isEmpty());
        // Selected by the user: taken unless refused, and a refusal says why.
        const SecondRequest::Choice selected = SecondRequest::choose({row}, {row.letterId});
        QCOMPARE(selected.letters.size(), refusal == SecondRequest::Refusal::None ? 1 : 0);
        if (refusal != SecondRequest::Refusal::None)
            QCOMPARE(selected.skipped,
                     QStringList{row.letterNo + u' ' + row.name + QStringLiteral("：")
                                 + SecondRequest::refusalText(refusal)});
    }

    // The demo: 0007 and 0008 went out on 2026-01-08 and are not answered
    // (0006 is not answered either, but its alternative procedure is done;
    // 0009 never went out). Their second requests keep their numbers, carry
    // the mark above the letter and the first request's date, and their
    // sending goes into the reply table; nothing else changes.
    void counterpartyLettersAndRecord()
    {
        const QString set = copy();
        QVERIFY(!set.isEmpty());
        const QString firstFields = QStringLiteral(
            "SELECT ReplyID, Kind, LetterID, LetterNo, ClientName, SendDate, SendMethod, TrackingNo, Replied, ReplyDate, "
            "ReplyMethod, Agreed, Confirmed1, Confirmed2, DiffReason, AltProcedure, Conclusion, Preparer, Reviewer, "
            "Note FROM Reply ORDER BY ReplyID");
        const QStringList before = AccountSetFixture::fileRows(set, firstFields);
        const QString pdf = m_dir.filePath("second.pdf");
        const Outcome o = runCli({"letters", set, "--kind", "receivable", "--out", pdf, "--second-requests", "--record",
                                  "2026-02-10", "--send-method", "快递"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(o.out.contains(QStringLiteral("已在回函情况表中记录第二次发函 2 封（2026-02-10，快递）")), qPrintable(o.out));
        QVERIFY2(o.out.contains(QStringLiteral("已生成 2 封第二次询证函")), qPrintable(o.out));

        QCOMPARE(pdfPages(pdf), 2);
        const QStringList numbers{"0007", "0008"};
        const QStringList names{"星原工业自动化有限公司", "远帆物流有限公司"};
        for (int k = 0; k < 2; ++k) {
            const QString text = pdfText(pdf, k + 1);
            QVERIFY2(text.contains(QStringLiteral("第二次询证函")), qPrintable(text));
            QVERIFY2(text.simplified().remove(u' ').contains(QStringLiteral("本公司已于2026年1月8日向贵公司寄发询证函（编号：%1），至今尚未收到回函").arg(numbers[k])),
                     qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("编号：") + numbers[k]));
            QVERIFY(text.contains(names[k]));
        }

        // On paper: the mark stands in the middle above the letter's title,
        // where the first request has nothing.
        const QString first = m_dir.filePath("first.pdf");
        QCOMPARE(runCli({"letters", demo(), "--kind", "receivable", "--out", first}).exitCode, 0);
        const QImage second = pageImage(pdf, 1, m_dir.path());
        const QImage original = pageImage(first, 7, m_dir.path());
        QVERIFY(!second.isNull() && !original.isNull());
        QCOMPARE(inkIn(original, 0.3, 0.02, 0.7, 0.053), 0);
        QVERIFY(inkIn(second, 0.3, 0.02, 0.7, 0.053) > 50);
        // The whole letter still fits its page: the signature block and the
        // reply boxes at its foot are printed, not pushed off.
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("经办人")));

        // The reply table as SQLite reads it: the two letters' rows carry the
        // second sending, every other field of every row is as it was.
        const QStringList after = AccountSetFixture::fileRows(set, "SELECT LetterNo, SendDate, SecondDate, SecondMethod, SecondTrackingNo "
                                                  "FROM Reply WHERE Kind = 0 ORDER BY LetterNo");
        QCOMPARE(after, (QStringList{"0001|2026-01-08|||", "0002|2026-01-08|||", "0003|2026-01-08|||",
                                     "0004|2026-01-08|||", "0005|2026-01-08|||", "0006|2026-01-08|||",
                                     "0007|2026-01-08|2026-02-10|快递|", "0008|2026-01-08|2026-02-10|快递|",
                                     "0010|2026-01-09|||", "0011|2026-01-08|||"}));
        QCOMPARE(AccountSetFixture::fileRows(set, firstFields), before);

        // The control sheet afterwards: the state, the columns, the summary.
        auto db = Database::open(set, Database::OpenMode::ReadOnly).valueOr(nullptr);
        QVERIFY(db);
        const QList<ControlRow> rows = ControlSheet::load(*db, LetterKind::Counterparty).valueOr({});
        QStringList states;
        for (const ControlRow &r : rows)
            states << r.letterNo + u' ' + r.status();
        QVERIFY2(states.contains(QStringLiteral("0007 已第二次询证")), qPrintable(states.join(u',')));
        QVERIFY(states.contains(QStringLiteral("0008 已第二次询证")));
        QVERIFY(states.contains(QStringLiteral("0006 未回函·已替代")));
        QVERIFY(states.contains(QStringLiteral("0009 待发函")));
        const ControlSummary summary = ControlSummary::of(rows);
        QCOMPARE(summary.secondRequests, 2);
        QCOMPARE(summary.secondReplies, 0);
        QVERIFY(summary.lines(LetterKind::Counterparty).contains(QStringLiteral("第二次询证 2 封，其中已回函 0 封")));
        // The printed sheet has the columns and the dates.
        Sheet report;
        ControlReport::build(report, LetterKind::Counterparty, rows, ControlSheet::loadEngagement(*db).valueOr({}));
        QString printed;
        for (int r = 1; r <= report.rowCount(); ++r)
            for (int c = 1; c <= report.columnCount(); ++c)
                printed += report.cellText(c, r) + u'\t';
        QVERIFY(printed.contains(QStringLiteral("第二次询证\t")));
        QVERIFY2(printed.contains(QStringLiteral("2026-02-10 快递\t")), qPrintable(printed));

        // A reply to the second request counts in the summary as such.
        QVERIFY(AccountSetFixture::runScript(set, "UPDATE Reply SET Replied = 1 WHERE LetterNo = '0008' AND Kind = 0").isEmpty());
        const QList<ControlRow> later = ControlSheet::load(*db, LetterKind::Counterparty).valueOr({});
        QCOMPARE(ControlSummary::of(later).secondReplies, 1);
    }

    // Bank letters keep the numbers of the full run (0002 is the second
    // bank), into one file per letter; without --record the account set is
    // only read.
    void bankLettersSplitWithoutRecording()
    {
        const QString set = copy();
        QVERIFY(!set.isEmpty());
        const QByteArray before = AccountSetFixture::fileBytes(set);
        const QString folder = m_dir.filePath("banks");
        const Outcome o = runCli({"letters", set, "--kind", "bank", "--split-to", folder, "--second-requests"});
        QCOMPARE(o.exitCode, 0);
        const QString file = QDir(folder).filePath(QStringLiteral("0002_示范商业银行高新支行.pdf"));
        QVERIFY2(QFile::exists(file), qPrintable(QDir(folder).entryList().join(u',')));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2); // the letter and the manifest
        const QString text = pdfText(file, 1).simplified().remove(u' ');
        QVERIFY2(text.contains(QStringLiteral("本公司已于2026年1月7日向贵行寄发询证函（编号：0002）")), qPrintable(text));
        QCOMPARE(AccountSetFixture::fileBytes(set), before);
    }

    // An older reply table (no fields for the second request) gets them when
    // the sending is recorded, every row kept.
    void olderReplyTableGetsTheFields()
    {
        const QString set = copy("CREATE TABLE r AS SELECT ReplyID, Kind, LetterID, LetterNo, ClientName, SendDate, "
                                 "SendMethod, TrackingNo, Replied, ReplyDate, ReplyMethod, Agreed, Confirmed1, "
                                 "Confirmed2, DiffReason, AltProcedure, Conclusion, Preparer, Reviewer, Note FROM Reply;"
                                 "DROP TABLE Reply;"
                                 "CREATE TABLE Reply AS SELECT * FROM r; DROP TABLE r;"
                                 "CREATE UNIQUE INDEX Reply_Letter ON Reply (Kind, LetterID);"
                                 "DELETE FROM FieldProperty WHERE TableName = 'Reply' AND FieldName LIKE 'Second%';");
        QVERIFY(!set.isEmpty());
        QCOMPARE(AccountSetFixture::fileRows(set, "SELECT count(*) FROM pragma_table_info('Reply') WHERE name = 'SecondDate'"),
                 QStringList{"0"});
        const Outcome o = runCli({"letters", set, "--kind", "receivable", "--out", m_dir.filePath("old.pdf"),
                                  "--second-requests", "--record", "2026-02-11"});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(AccountSetFixture::fileRows(set, "SELECT LetterNo, SecondDate, SecondMethod FROM Reply WHERE SecondDate IS NOT NULL "
                                 "ORDER BY LetterNo"),
                 (QStringList{"0007|2026-02-11|", "0008|2026-02-11|"}));
        QCOMPARE(AccountSetFixture::fileRows(set, "SELECT count(*) FROM Reply"), QStringList{"13"});
        QCOMPARE(AccountSetFixture::fileRows(set, "SELECT Caption FROM FieldProperty WHERE TableName = 'Reply' AND FieldName = 'SecondDate'"),
                 QStringList{"第二次发函日期"});
    }

    // Refusals: wrong usage (exit 2) and nothing to do (exit 1), each with
    // its reason, no file written and the account set untouched.
    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("record without second requests")
            << "" << QStringList{"--record", "2026-02-10"} << 2 << "--record 只能与 --second-requests 同用。";
        QTest::newRow("method without record")
            << "" << QStringList{"--second-requests", "--send-method", "快递"} << 2 << "--send-method 只能与 --record 同用。";
        QTest::newRow("no date")
            << "" << QStringList{"--second-requests", "--record", "2026-02-30"} << 2 << "不是 YYYY-MM-DD 形式的日期";
        QTest::newRow("twice") << "" << QStringList{"--second-requests", "--second-requests"} << 2 << "只能给出一次";
        QTest::newRow("every letter answered")
            << "UPDATE Reply SET Replied = 1" << QStringList{"--second-requests", "--record", "2026-02-10"} << 1
            << "没有要第二次询证的询证函";
        QTest::newRow("nothing sent")
            << "UPDATE Reply SET SendDate = NULL" << QStringList{"--second-requests"} << 1 << "没有要第二次询证的询证函";
    }
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString set = copy(sql);
        QVERIFY(!set.isEmpty());
        const QByteArray before = AccountSetFixture::fileBytes(set);
        const QString pdf = m_dir.filePath("refused.pdf");
        QFile::remove(pdf);
        const Outcome o = runCli(QStringList{"letters", set, "--kind", "receivable", "--out", pdf} + args);
        QCOMPARE(o.exitCode, exitCode);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(AccountSetFixture::fileBytes(set), before);
    }

    void envelopesTakeNoSecondRequests()
    {
        const Outcome o = runCli({"envelopes", demo(), "--kind", "receivable", "--out", m_dir.filePath("e.pdf"),
                                  "--second-requests"});
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.err.contains(QStringLiteral("--second-requests 只用于 letters。")));
    }
};

TAVO_TEST_MAIN(TestSecondRequests)
#include "tst_secondrequests.moc"
