/*
 * Reads the lines of a control sheet from an account set. load first builds one active line for
 * each letter the letter queries produce now: counterparties come from their balance rows, and
 * banks from their client rows with deposit and loan totals summed per currency. When the reply
 * table exists, each stored reply is then copied onto the line with the same letter key. A reply
 * whose letter is no longer produced becomes an inactive line, appended after every active line
 * and filled from the current balances or bank totals where those still exist. loadEngagement
 * reads the client name and the cut-off text from the project query's first row.
 */
#include "replies/ControlSheet.h"

#include "data/Database.h"
#include "data/Statements.h"
#include "letters/LetterRun.h"
#include "letters/LetterValues.h"
#include "replies/AccountSetSchema.h"
#include "replies/ReplyStatements.h"
#include "replies/ReplyTable.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

namespace {

std::optional<double> amount(const QVariant &value)
{
    // A null or non-numeric value gives no amount rather than 0, so the cell shows empty.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString dateText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Dates and date-times are written as yyyy-MM-dd; any other value keeps its own text.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

// What the reply table holds for one letter, copied into its line.
void takeReply(const Recordset &rs, ControlRow *row)
{
    using namespace ReplyTable;
    row->replyId = rs.value(QString::fromLatin1(ReplyID)).toLongLong();
    row->sendDate = dateText(rs.value(QString::fromLatin1(SendDate)));
    row->sendMethod = rs.text(QString::fromLatin1(SendMethod));
    row->trackingNo = rs.text(QString::fromLatin1(TrackingNo));
    // An older table (read-only, not brought up to date) has no second request.
    row->secondDate = dateText(rs.value(QString::fromLatin1(SecondDate)));
    row->secondMethod = rs.text(QString::fromLatin1(SecondMethod));
    row->secondTrackingNo = rs.text(QString::fromLatin1(SecondTrackingNo));
    row->replied = rs.value(QString::fromLatin1(Replied)).toBool();
    row->replyDate = dateText(rs.value(QString::fromLatin1(ReplyDate)));
    row->replyMethod = rs.text(QString::fromLatin1(ReplyMethod));
    row->agreed = rs.value(QString::fromLatin1(Agreed)).toBool();
    row->confirmed1 = amount(rs.value(QString::fromLatin1(Confirmed1)));
    row->confirmed2 = amount(rs.value(QString::fromLatin1(Confirmed2)));
    row->diffReason = rs.text(QString::fromLatin1(DiffReason));
    row->altProcedure = rs.text(QString::fromLatin1(AltProcedure));
    row->conclusion = rs.text(QString::fromLatin1(Conclusion));
    row->preparer = rs.text(QString::fromLatin1(Preparer));
    row->reviewer = rs.text(QString::fromLatin1(Reviewer));
    row->note = rs.text(QString::fromLatin1(Note));
}

Result<> openOrFail(Database &db, const QString &sql, const QVariantList &params, Recordset *rs)
{
    *rs = db.openRecordset(sql, params);
    // On failure, the recordset's own open error is passed on to the caller.
    return rs->isOpen() ? Result<>() : rs->openResult();
}

// A bank's total of its lines: the base currency as one amount, the other
// currencies each apart.
struct BankTotal
{
    std::optional<double> base;
    CurrencyAmounts foreign;
};

// Totals per bank from a "bank, currency, amount" query.
Result<> totals(Database &db, const char *sql, QHash<qint64, BankTotal> *out)
{
    Recordset rs;
    if (Result<> r = openOrFail(db, QString::fromLatin1(sql), {}, &rs); !r)
        return r;
    // Columns are read by position: bank key, currency, amount. A row with no numeric amount is
    // skipped.
    for (; !rs.eof(); rs.moveNext()) {
        const std::optional<double> sum = amount(rs.value(2));
        if (!sum)
            continue;
        // operator[] creates the bank's entry on its first row.
        BankTotal &total = (*out)[rs.value(0).toLongLong()];
        const QString currency = rs.text(1);
        if (CurrencyAmounts::isBaseCurrency(currency))
            total.base = total.base.value_or(0.0) + *sum;
        else
            total.foreign.add(currency, *sum);
    }
    return {};
}

void takeTotals(const QHash<qint64, BankTotal> &deposits, const QHash<qint64, BankTotal> &loans, ControlRow *row)
{
    // A bank missing from a hash gets an empty BankTotal, so its amounts stay empty rather than 0.
    const BankTotal d = deposits.value(row->letterId);
    const BankTotal l = loans.value(row->letterId);
    row->book1 = d.base;
    row->book2 = l.base;
    row->foreign1 = d.foreign;
    row->foreign2 = l.foreign;
}

struct Balance
{
    QString no;
    QString name;
    std::optional<double> money1;
    std::optional<double> money2;
};

Result<> loadCounterparties(Database &db, QList<ControlRow> *rows, QHash<qint64, Balance> *all)
{
    Recordset balances;
    // Every balance row is kept, keyed by its first field, so that load can still find amounts for
    // letters that are no longer made.
    if (Result<> r = openOrFail(db, QString::fromLatin1(Statements::SelectARAP), {}, &balances); !r)
        return r;
    // These fields are checked before the loop reads them by name.
    if (Result<> r = balances.requireFields({QStringLiteral("No"), QStringLiteral("ClientName"),
                                             QStringLiteral("Money1"), QStringLiteral("Moeny2")});
        !r)
        return r;
    for (; !balances.eof(); balances.moveNext())
        all->insert(balances.value(0).toLongLong(),
                    {balances.text(QStringLiteral("No")), balances.text(QStringLiteral("ClientName")),
                     amount(balances.value(QStringLiteral("Money1"))), amount(balances.value(QStringLiteral("Moeny2")))});

    // The letters themselves, in their order; the key is the table's first field.
    Recordset letters;
    if (Result<> r = openOrFail(db, LetterRun::counterpartyQuery(), {}, &letters); !r)
        return r;
    for (; !letters.eof(); letters.moveNext()) {
        ControlRow row;
        row.letterId = letters.value(0).toLongLong();
        row.letterNo = letters.text(QStringLiteral("No"));
        row.name = letters.text(QStringLiteral("ClientName"));
        row.book1 = amount(letters.value(QStringLiteral("Money1")));
        row.book2 = amount(letters.value(QStringLiteral("Moeny2")));
        rows->append(row);
    }
    return {};
}

Result<> loadBanks(Database &db, QList<ControlRow> *rows, QHash<qint64, QString> *names,
                   QHash<qint64, BankTotal> *deposits, QHash<qint64, BankTotal> *loans)
{
    // The totals and client names cover the whole account set, not only the letter banks, for the
    // same later use with cancelled lines.
    if (Result<> r = totals(db, Statements::DepositTotals, deposits); !r)
        return r;
    if (Result<> r = totals(db, Statements::LoanTotals, loans); !r)
        return r;
    Recordset clients;
    if (Result<> r = openOrFail(db, QString::fromLatin1(Statements::ClientNames), {}, &clients); !r)
        return r;
    for (; !clients.eof(); clients.moveNext())
        names->insert(clients.value(0).toLongLong(), clients.text(1));

    // The banks of the letters, numbered as the letters number them.
    Recordset banks;
    if (Result<> r = openOrFail(db, LetterRun::bankQuery(db), {}, &banks); !r)
        return r;
    if (Result<> r = banks.requireFields({QStringLiteral("ClientID"), QStringLiteral("ClientName")}); !r)
        return r;
    // Bank letter numbers are counted from 1 in the query's order, matching the numbering
    // LetterValues::sequence gives.
    int n = 0;
    for (; !banks.eof(); banks.moveNext()) {
        ControlRow row;
        row.letterId = banks.value(QStringLiteral("ClientID")).toLongLong();
        row.letterNo = LetterValues::sequence(++n);
        row.name = banks.text(QStringLiteral("ClientName"));
        takeTotals(*deposits, *loans, &row);
        rows->append(row);
    }
    return {};
}

} // namespace

QString ControlSheet::title(LetterKind kind)
{
    return kind == LetterKind::Bank ? QStringLiteral("银行回函情况表") : QStringLiteral("往来函证回函情况表");
}

Result<QList<ControlRow>> ControlSheet::load(Database &db, LetterKind kind)
{
    QList<ControlRow> out;
    QHash<qint64, Balance> balances;
    QHash<qint64, QString> bankNames;
    QHash<qint64, BankTotal> deposits;
    QHash<qint64, BankTotal> loans;
    const Result<> letters = kind == LetterKind::Bank ? loadBanks(db, &out, &bankNames, &deposits, &loans)
                                                      : loadCounterparties(db, &out, &balances);
    if (!letters)
        return letters.error();
    if (!AccountSetSchema::hasReplyTable(db))
        return out;

    QHash<qint64, int> lineOf;
    // If two lines share a letter key, the later one wins, and only that line receives the reply.
    for (int i = 0; i < out.size(); ++i)
        lineOf.insert(out.at(i).letterId, i);

    Recordset replies;
    if (Result<> r = openOrFail(db, QString::fromLatin1(ReplyStatements::RepliesOfKind),
                                {ReplyTable::kindCode(kind)}, &replies);
        !r)
        return r.error();
    const QString letterIdField = QString::fromLatin1(ReplyTable::LetterID);
    QList<ControlRow> cancelled;
    for (; !replies.eof(); replies.moveNext()) {
        const qint64 letterId = replies.value(letterIdField).toLongLong();
        if (const auto it = lineOf.constFind(letterId); it != lineOf.constEnd()) {
            takeReply(replies, &out[*it]);
            continue;
        }
        // A letter no longer made: its line stays, as it was last saved, with
        // the amounts the books show now where the letter's source still exists.
        ControlRow row;
        row.letterId = letterId;
        row.active = false;
        row.letterNo = replies.text(QString::fromLatin1(ReplyTable::LetterNo));
        row.name = replies.text(QString::fromLatin1(ReplyTable::ClientName));
        // For a bank, the current client name replaces the stored name. For a counterparty, the
        // balance gives the name and amounts, while a stored letter number is kept unless it is
        // empty.
        if (kind == LetterKind::Bank) {
            if (bankNames.contains(letterId))
                row.name = bankNames.value(letterId);
            takeTotals(deposits, loans, &row);
        } else if (const auto b = balances.constFind(letterId); b != balances.constEnd()) {
            row.name = b->name;
            if (row.letterNo.isEmpty())
                row.letterNo = b->no;
            row.book1 = b->money1;
            row.book2 = b->money2;
        }
        // takeReply runs after the fields above, so the reply's own fields, including replyId, are
        // filled in over them.
        takeReply(replies, &row);
        cancelled.append(row);
    }
    // Cancelled lines follow every active line, in the order the replies were read.
    out.append(cancelled);
    return out;
}

Result<ControlSheet::Engagement> ControlSheet::loadEngagement(Database &db)
{
    Recordset rs;
    if (Result<> r = openOrFail(db, QString::fromLatin1(Statements::SelectProject), {}, &rs); !r)
        return r.error();
    Engagement engagement;
    // An account set with no project row gives an empty engagement, not an error.
    if (!rs.eof()) {
        engagement.clientName = rs.text(QStringLiteral("ClientName"));
        engagement.cutOffDate = rs.text(QStringLiteral("BusinessYear"));
    }
    return engagement;
}
