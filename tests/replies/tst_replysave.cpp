// Saving a control sheet: typed replies reach the reply table and come back
// after the account set was closed and opened again; deletions, checks and
// partial saves follow the record grids' rules.
#include "../data/AccountSetFixture.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ReplySaver.h"
#include "TestSupport.h"

#include <QTemporaryDir>

Q_DECLARE_METATYPE(LetterKind)

using namespace ControlSheetLayout;

class TestReplySave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    int m_counter = 0;

    std::shared_ptr<Database> open()
    {
        Result<std::shared_ptr<Database>> r = Database::open(m_path);
        auto db = r.valueOr(nullptr);
        if (!db)
            qWarning("%s", qPrintable(r.errorText()));
        return db;
    }

    // The control sheet of the account set in a grid, as a window fills it.
    static bool fillSheet(Database &db, LetterKind kind, Sheet &sheet)
    {
        const Result<QList<ControlRow>> rows = ControlSheet::load(db, kind);
        if (!rows)
            return false;
        setUp(sheet, kind);
        fill(sheet, *rows);
        return true;
    }

    // What the user does: type into a cell, which marks its row.
    static void type(Sheet &sheet, int col, int row, const QString &text)
    {
        sheet.setCellText(col, row, text);
        setRowModified(sheet, row, true);
        updateComputed(sheet, row);
    }

    static int rowOf(const Sheet &sheet, const QString &name)
    {
        for (int r = 1; r <= sheet.rowCount(); ++r)
            if (sheet.cellText(ColName, r) == name)
                return r;
        return 0;
    }

    int replyCount()
    {
        auto db = open();
        Recordset rs = db->openRecordset(QStringLiteral("SELECT COUNT(*) FROM Reply"));
        return rs.value(0).toInt();
    }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        QVERIFY(AccountSetFixture::build(m_path, {QStringLiteral("replies")}));
    }

    // A reply typed for a letter without one, saved, the account set closed
    // and opened again: every value is there, the row has its key.
    void typedReplySurvivesReopening_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("counterparty letter") << LetterKind::Counterparty << "F公司";
        QTest::newRow("bank letter") << LetterKind::Bank << "戊银行";
    }
    void typedReplySurvivesReopening()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QString, name);
        const int before = replyCount();
        {
            auto db = open();
            Sheet sheet;
            QVERIFY(fillSheet(*db, kind, sheet));
            const int row = rowOf(sheet, name);
            QVERIFY(row > 0);
            QVERIFY(sheet.cellText(ColKey, row).isEmpty());
            type(sheet, ColSendDate, row, "2025-01-07");
            type(sheet, ColSendMethod, row, "电子函证");
            type(sheet, ColTrackingNo, row, "EC-001");
            type(sheet, ColReplied, row, "1");
            type(sheet, ColReplyDate, row, "2025/1/21");
            type(sheet, ColReplyMethod, row, "电子函证");
            type(sheet, ColConfirmed1, row, "90");
            type(sheet, ColDiffReason, row, "期末在途10元");
            type(sheet, ColAltProcedure, row, "检查期后回款");
            type(sheet, ColConclusion, row, "调节后可以确认");
            type(sheet, ColPreparer, row, "王");
            type(sheet, ColReviewer, row, "李");
            type(sheet, ColNote, row, "备注文字");
            const GridSaveResult saved = ReplySaver(db, kind).save(sheet);
            QVERIFY2(saved.result.ok(), qPrintable(saved.errorText()));
            QCOMPARE(saved.inserted, 1);
            QCOMPARE(saved.updated, 0);
            QVERIFY(!sheet.cellText(ColKey, row).isEmpty());
            QVERIFY(!isRowModified(sheet, row));
            db->close();
        }
        QCOMPARE(replyCount(), before + 1);

        auto db = open();
        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, kind);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const ControlRow &r) { return r.name == name; });
        QVERIFY(it != rows.cend());
        QVERIFY(it->replyId > 0);
        QVERIFY(it->active);
        QCOMPARE(it->sendDate, QStringLiteral("2025-01-07"));
        QCOMPARE(it->sendMethod, QStringLiteral("电子函证"));
        QCOMPARE(it->trackingNo, QStringLiteral("EC-001"));
        QVERIFY(it->replied);
        QCOMPARE(it->replyDate, QStringLiteral("2025-01-21"));
        QCOMPARE(it->replyMethod, QStringLiteral("电子函证"));
        QVERIFY(!it->agreed);
        QCOMPARE(it->confirmed1, std::optional<double>(90));
        QCOMPARE(it->confirmed2, std::optional<double>());
        QCOMPARE(it->difference1(), std::optional<double>(10));
        QCOMPARE(it->diffReason, QStringLiteral("期末在途10元"));
        QCOMPARE(it->altProcedure, QStringLiteral("检查期后回款"));
        QCOMPARE(it->conclusion, QStringLiteral("调节后可以确认"));
        QCOMPARE(it->preparer, QStringLiteral("王"));
        QCOMPARE(it->reviewer, QStringLiteral("李"));
        QCOMPARE(it->note, QStringLiteral("备注文字"));
        QCOMPARE(it->status(), QStringLiteral("回函不符"));

        // The letter's number and name are copied into the row.
        Recordset rs = db->openRecordset(QStringLiteral("SELECT LetterNo, ClientName, Kind FROM Reply WHERE ReplyID = ?"),
                                         {it->replyId});
        QCOMPARE(rs.text(0), it->letterNo);
        QCOMPARE(rs.text(1), name);
        QCOMPARE(rs.value(2).toInt(), kind == LetterKind::Bank ? 1 : 0);
    }

    // Changing a stored reply updates its row; saving again without changes
    // writes nothing.
    void changeThenSaveTwice()
    {
        auto db = open();
        Sheet sheet;
        QVERIFY(fillSheet(*db, LetterKind::Counterparty, sheet));
        const int row = rowOf(sheet, "B公司");
        type(sheet, ColConfirmed1, row, "5,000.00");
        GridSaveResult saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY(saved.result.ok());
        QCOMPARE(saved.updated, 1);
        QCOMPARE(saved.inserted, 0);
        saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY(saved.result.ok());
        QCOMPARE(saved.updated + saved.inserted + saved.deleted, 0);

        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        QCOMPARE(rows.at(1).name, QStringLiteral("B公司"));
        QCOMPARE(rows.at(1).status(), QStringLiteral("回函相符"));
        QCOMPARE(rows.at(1).diffReason, QStringLiteral("在途货款200元")); // untouched fields stay
    }

    // A letter's row marked but with nothing typed (typed, then emptied again)
    // adds no reply.
    void nothingTypedAddsNothing()
    {
        const int before = replyCount();
        auto db = open();
        Sheet sheet;
        QVERIFY(fillSheet(*db, LetterKind::Counterparty, sheet));
        const int row = rowOf(sheet, "F公司");
        type(sheet, ColNote, row, "x");
        type(sheet, ColNote, row, "");
        const GridSaveResult saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY(saved.result.ok());
        QCOMPARE(saved.inserted, 0);
        QVERIFY(!isRowModified(sheet, row));
        db->close();
        QCOMPARE(replyCount(), before);
    }

    // Deleting rows: a stored reply goes, the letter's line comes back empty
    // at the next fill; a kept line of a cancelled letter goes for good.
    void deleteRows()
    {
        auto db = open();
        Sheet sheet;
        QVERIFY(fillSheet(*db, LetterKind::Counterparty, sheet));
        const int rows = sheet.rowCount();
        const int a = rowOf(sheet, "A公司");
        const int e = rowOf(sheet, "E公司");
        const int f = rowOf(sheet, "F公司"); // no reply stored: nothing to delete
        for (int r : {a, e, f}) {
            sheet.setRowHidden(r, true);
            setRowModified(sheet, r, true);
        }
        const GridSaveResult saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY2(saved.result.ok(), qPrintable(saved.errorText()));
        QCOMPARE(saved.deleted, 2);

        QList<ControlRow> after;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            after = *loaded;
        }
        QCOMPARE(after.size(), rows - 1);
        QCOMPARE(after.at(0).name, QStringLiteral("A公司"));
        QCOMPARE(after.at(0).replyId, qint64(0));
        QCOMPARE(after.at(0).status(), QStringLiteral("待发函"));
        for (const ControlRow &r : after)
            QVERIFY(r.name != QStringLiteral("E公司"));
    }

    // A letter unticked after its reply was typed keeps its line, marked,
    // with what was typed; ticking it again brings it back among the letters.
    void untickedAfterReply()
    {
        auto db = open();
        QVERIFY(db->execute(QStringLiteral("UPDATE ARAP SET selected = 0, [No] = NULL WHERE ClientName = 'B公司'")));
        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        const auto b = std::find_if(rows.cbegin(), rows.cend(), [](const ControlRow &r) { return r.name == "B公司"; });
        QVERIFY(b != rows.cend());
        QVERIFY(!b->active);
        QCOMPARE(b->letterNo, QStringLiteral("0002")); // the number it was sent under
        QCOMPARE(b->status(), QStringLiteral("已取消发函"));
        QCOMPARE(b->confirmed1, std::optional<double>(4800));
        QCOMPARE(b->diffReason, QStringLiteral("在途货款200元"));
        QVERIFY(b - rows.cbegin() >= 4); // after the letters

        // A change typed into the kept line is saved too.
        Sheet sheet;
        setUp(sheet, LetterKind::Counterparty);
        fill(sheet, rows);
        const int row = rowOf(sheet, "B公司");
        QVERIFY(sheet.cellStyle(ColName, row).foreColor.isValid()); // shown in grey
        type(sheet, ColNote, row, "已改为不函证");
        QVERIFY(ReplySaver(db, LetterKind::Counterparty).save(sheet));

        QVERIFY(db->execute(QStringLiteral("UPDATE ARAP SET selected = 1, [No] = '0002' WHERE ClientName = 'B公司'")));
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        QCOMPARE(rows.at(1).name, QStringLiteral("B公司"));
        QVERIFY(rows.at(1).active);
        QCOMPARE(rows.at(1).note, QStringLiteral("已改为不函证"));
    }

    // Values the table cannot take stop the save at their cell with a message;
    // the rows before are written, the rest keep their marks.
    void badValues_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount") << int(ColConfirmed1) << "一千" << "[回函确认应收款]应输入数字，“一千”不是数字。";
        QTest::newRow("date") << int(ColReplyDate) << "下周" << "[回函日期]应输入日期（如 2025-01-31），“下周”不是日期。";
        QTest::newRow("date that does not exist") << int(ColSendDate) << "2025-02-30"
                                                  << "[发函日期]应输入日期（如 2025-01-31），“2025-02-30”不是日期。";
        QTest::newRow("text too long") << int(ColSendMethod) << QString(21, QChar(u'快')) << "[发函方式]最多 20 个字。";
    }
    void badValues()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto db = open();
        Sheet sheet;
        QVERIFY(fillSheet(*db, LetterKind::Counterparty, sheet));
        type(sheet, ColNote, 1, "第一行");
        type(sheet, col, 3, text);
        type(sheet, ColNote, 4, "第四行");
        const GridSaveResult saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY(!saved.result.ok());
        QCOMPARE(saved.errorText(), message);
        QCOMPARE(saved.col, col);
        QCOMPARE(saved.row, 3);
        QVERIFY(!isRowModified(sheet, 1));
        QVERIFY(isRowModified(sheet, 3));
        QVERIFY(isRowModified(sheet, 4));
        QCOMPARE(sheet.cellText(col, 3), text); // nothing typed is lost

        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        QCOMPARE(rows.at(0).note, QStringLiteral("第一行"));
        QVERIFY(rows.at(3).note.isEmpty());
    }

    // An older account set opened read-only: the save says why it cannot be done.
    void noTableNoSave()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.cfz"));
        QVERIFY(AccountSetFixture::buildOlder(path, {QStringLiteral("balances")}));
        Result<std::shared_ptr<Database>> r = Database::open(path, Database::OpenMode::ReadOnly);
        auto db = r.valueOr(nullptr);
        QVERIFY(db);
        Sheet sheet;
        QVERIFY(fillSheet(*db, LetterKind::Counterparty, sheet));
        type(sheet, ColNote, 1, "x");
        const GridSaveResult saved = ReplySaver(db, LetterKind::Counterparty).save(sheet);
        QVERIFY(!saved.result.ok());
        QCOMPARE(saved.errorText(), ReplySaver::noTableText());
        QVERIFY(isRowModified(sheet, 1));
    }
};

TAVO_TEST_MAIN(TestReplySave)
#include "tst_replysave.moc"
