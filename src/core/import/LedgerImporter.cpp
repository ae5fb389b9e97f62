/*
 * Brings ledger rows into the account set's Client, ARAP, BankSaving or BankLoan tables inside one
 * savepoint. LedgerImporter::run checks the mapping, opens the savepoint and has an ImportRun load
 * the existing parties and their balances or bank lines into in-memory indexes. Each row then goes
 * through ImportRun::take, which finds or adds the party, then adds or updates its balance or line
 * and tallies the outcome into an ImportReport. Totals of the amount columns, taken from the
 * ledger's own total rows, are computed beside this for reconciliation. A dry run rolls the
 * savepoint back; otherwise the mapping is saved and the savepoint released.
 */
#include "import/LedgerImporter.h"

#include "data/Database.h"
#include "import/LedgerAmount.h"
#include "import/LedgerHeader.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerNames.h"
#include "data/Recordset.h"
#include "data/Savepoint.h"

#include <QLocale>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <span>

namespace {

// Number of rows run() takes before it fails on purpose; 0 turns this off. It is shared by every
// run in the process and set only through setFailureAfterRowsForTesting.
int failureAfterRows = 0;

// Field key -> column of the line table, for deposits and loans.
struct LineColumn
{
    const char *key;
    const char *column;
};

// The order of these entries is the order of the columns in the INSERT and UPDATE that bankLine
// builds. loadLines uses only the keys that are mapped and whose column the table has.
constexpr LineColumn DepositColumns[] = {
    {"accountName", "AccountName"}, {"account", "BankAccount"}, {"currency", "CurrencyName"}, {"amount", "Money"},
    {"rate", "Rate"},               {"note", "Note"},           {"accountType", "AccountType"}, {"term", "Term"},
    {"pooled", "Pooled"},           {"restriction", "Restriction"},
};

// Same role as DepositColumns, for BankLoan; the "condition" field goes to the column named
// LoadCondition.
constexpr LineColumn LoanColumns[] = {
    {"account", "BankAccount"}, {"currency", "CurrencyName"}, {"amount", "Money"},  {"start", "StartDate"},
    {"end", "EndDate"},         {"rate", "Rate"},             {"interest", "Interest"}, {"condition", "LoadCondition"},
    {"note", "Note"},           {"collateral", "Collateral"},
};

// Account numbers are compared without whitespace, hyphens or case, so "6222 01-AB" and "622201ab"
// give the same key.
QString accountKey(const QString &account)
{
    QString a = account;
    a.remove(QRegularExpression(QStringLiteral("[\\s\\-]")));
    return a.toLower();
}

// One import inside its savepoint.
class ImportRun
{
public:
    // Keeps references to the database and the mapping, so both must outlive the run; the options
    // are copied.
    ImportRun(Database &db, ImportKind kind, const LedgerFields::Mapping &mapping, const LedgerImporter::Options &options)
        : m_db(db), m_kind(kind), m_mapping(mapping), m_options(options)
    {
    }

    // Must succeed before the first take(), which relies on the indexes it fills.
    Result<> prepare();
    // Handles one ledger row, recording it in the report; a failure returned here aborts the whole
    // import.
    Result<> take(const ImportRow &row, ImportReport &report);

private:
    // Deposits and Loans are both bank imports: any kind other than Receivable.
    bool isBank() const { return m_kind != ImportKind::Receivable; }
    QString nameKey() const { return isBank() ? QStringLiteral("bank") : QStringLiteral("name"); }
    // The counterparty or bank of the row, found or added; 0 and a reason
    // when the name is ambiguous.
    Result<qint64> party(const ImportRow &row, ImportReport &report, bool *addressChanged, QString *reason);
    Result<> balance(qint64 clientId, const ImportRow &row, ImportReport::Line &line, bool addressChanged);
    Result<> bankLine(qint64 bankId, const ImportRow &row, ImportReport::Line &line, bool addressChanged);
    Result<> loadLines();
    QString lineKey(qint64 bankId, const ImportRow &row) const;
    QString lineKey(qint64 bankId, const QString &account, const QString &currency, const QString &accountType,
                    const QString &term, const QString &start) const;
    // Every bank kind other than Deposits writes to BankLoan.
    QString lineTable() const { return m_kind == ImportKind::Deposits ? QStringLiteral("BankSaving") : QStringLiteral("BankLoan"); }

    Database &m_db;
    ImportKind m_kind;
    const LedgerFields::Mapping &m_mapping;
    LedgerImporter::Options m_options;
    // Matches names against Client rows of this run's type; parties added during the run are added
    // to it, so later rows find them.
    NameMatcher m_parties;
    QHash<qint64, QString> m_names;           // kept name of each party
    // Holds only the lowest ARAPID of each client, so an update always targets that one row even
    // when a client has several.
    QHash<qint64, qint64> m_firstBalance;      // client -> its first ARAP row
    // Maps each lineKey to the SavingID or LoanID of the lowest-numbered existing line with that
    // key; lines added during the run are added too.
    QHash<QString, qint64> m_lines;            // lineKey -> line key
    // Filled by loadLines; empty for receivable imports.
    std::vector<std::pair<QString, QString>> m_lineColumns; // mapped: field key, table column
};

// Banks are Client rows of Type 1, counterparties of Type 0. Names go into the matcher trimmed but
// are kept in m_names as stored, since that form is written to ARAP.ClientName and the line
// tables' BankName.
Result<> ImportRun::prepare()
{
    Recordset parties = m_db.openRecordset(QStringLiteral("SELECT ClientID, ClientName FROM Client WHERE Type = ? ORDER BY ClientID"),
                                           {isBank() ? 1 : 0});
    if (!parties.openResult())
        return parties.openResult();
    for (; !parties.eof(); parties.moveNext()) {
        const qint64 id = parties.value(0).toLongLong();
        const QString name = parties.text(1);
        m_parties.add(id, name.trimmed());
        m_names.insert(id, name);
    }
    if (!isBank()) {
        Recordset balances = m_db.openRecordset(QStringLiteral("SELECT ClientID, min(ARAPID) FROM ARAP GROUP BY ClientID"));
        if (!balances.openResult())
            return balances.openResult();
        for (; !balances.eof(); balances.moveNext())
            m_firstBalance.insert(balances.value(0).toLongLong(), balances.value(1).toLongLong());
        return {};
    }
    return loadLines();
}

// Fails the import when a mapped field has no column in the line table, naming the field's caption
// (or its key when it has no caption), then indexes the existing lines.
Result<> ImportRun::loadLines()
{
    const auto &columns = m_kind == ImportKind::Deposits ? std::span<const LineColumn>(DepositColumns)
                                                         : std::span<const LineColumn>(LoanColumns);
    // "WHERE 0" returns no rows; the query serves only to learn which columns the table has.
    Recordset shape = m_db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 0").arg(lineTable()));
    if (!shape.openResult())
        return shape.openResult();
    for (const LineColumn &c : columns) {
        const QString key = QString::fromLatin1(c.key);
        if (!m_mapping.isMapped(key))
            continue;
        const QString column = QString::fromLatin1(c.column);
        if (!shape.hasField(column)) {
            const ImportField *f = LedgerFields::find(m_kind, key);
            return Result<>::failure(QStringLiteral("这个帐套还没有“%1”字段（较早的帐套格式）：请先在程序中打开并保存一次帐套，"
                                                    "或不导入这一列。")
                                         .arg(f ? f->caption : key));
        }
        m_lineColumns.emplace_back(key, column);
    }
    const bool deposits = m_kind == ImportKind::Deposits;
    // Deposits have no start date, and type and term may be absent; NULL is selected in their
    // place so the result keeps the same seven columns.
    const QString start = deposits ? QStringLiteral("NULL") : QStringLiteral("StartDate");
    // Older account sets lack the columns of a deposit's type and term.
    const QString type = deposits && shape.hasField(QStringLiteral("AccountType")) ? QStringLiteral("AccountType") : QStringLiteral("NULL");
    const QString term = deposits && shape.hasField(QStringLiteral("Term")) ? QStringLiteral("Term") : QStringLiteral("NULL");
    Recordset lines = m_db.openRecordset(
        QStringLiteral("SELECT %1, BankID, BankAccount, CurrencyName, %2, %3, %4 FROM %5 ORDER BY 1")
            .arg(deposits ? QStringLiteral("SavingID") : QStringLiteral("LoanID"), start, type, term, lineTable()));
    if (!lines.openResult())
        return lines.openResult();
    for (; !lines.eof(); lines.moveNext()) {
        // The select returns start, type, term in columns 4 to 6; they are passed here in
        // lineKey's order (type, term, start).
        const QString key = lineKey(lines.value(1).toLongLong(), lines.text(2), lines.text(3), lines.text(5), lines.text(6),
                                    lines.text(4));
        // Rows come ordered by id, so the first line with a key keeps it and later duplicates are
        // not indexed.
        if (!m_lines.contains(key))
            m_lines.insert(key, lines.value(0).toLongLong());
    }
    return {};
}

QString ImportRun::lineKey(qint64 bankId, const ImportRow &row) const
{
    return lineKey(bankId, row.value(QStringLiteral("account")), row.value(QStringLiteral("currency")),
                   row.value(QStringLiteral("accountType")), row.value(QStringLiteral("term")), row.value(QStringLiteral("start")));
}

// The parts are joined with newlines, e.g. bank 3, account "6222-01" and a currency give "3",
// "622201" and the normalised currency on separate lines. A part is added only when its field is
// mapped, so stored lines and ledger rows are keyed alike within one run. The start date goes in
// unnormalised.
QString ImportRun::lineKey(qint64 bankId, const QString &account, const QString &currency, const QString &accountType,
                           const QString &term, const QString &start) const
{
    QStringList parts{QString::number(bankId), accountKey(account), LedgerNames::normalised(currency)};
    // Two loans on one account differ by their start date, when the ledger
    // has it; fixed-term deposits under one account by their type and term.
    if (m_kind == ImportKind::Loans && m_mapping.isMapped(QStringLiteral("start")))
        parts << start;
    if (m_kind == ImportKind::Deposits) {
        if (m_mapping.isMapped(QStringLiteral("accountType")))
            parts << LedgerNames::normalised(accountType);
        if (m_mapping.isMapped(QStringLiteral("term")))
            parts << LedgerNames::normalised(term);
    }
    return parts.join(u'\n');
}

// A field the row does not have becomes a null QVariant, which writes NULL on insert and leaves
// the stored value under coalesce.
QVariant valueOrNull(const ImportRow &row, const QString &key)
{
    return row.has(key) ? row.values.value(key) : QVariant();
}

// An ambiguous name is not an error: it returns 0 and sets *reason, and take() skips the row. A
// found party is updated only when the option is on and at least one of address, postcode and
// contact is given; coalesce keeps the stored value for each one left empty. *addressChanged is
// set whenever that UPDATE runs, even if the values are unchanged. An unknown name is inserted and
// indexed, so a later row with the same name finds it.
Result<qint64> ImportRun::party(const ImportRow &row, ImportReport &report, bool *addressChanged, QString *reason)
{
    const QString name = row.value(nameKey());
    const NameMatcher::Match match = m_parties.find(name);
    if (match.ambiguous) {
        *reason = QStringLiteral("帐套中有 %1 个%2与这个名称相同或相近，无法确定是哪一个")
                      .arg(match.candidates)
                      .arg(isBank() ? QStringLiteral("银行") : QStringLiteral("往来户"));
        return qint64(0);
    }
    const QVariant address = valueOrNull(row, QStringLiteral("address"));
    const QVariant zip = valueOrNull(row, QStringLiteral("zip"));
    const QVariant contact = valueOrNull(row, QStringLiteral("contact"));
    if (match.id) {
        if (m_options.updateAddresses && (!address.isNull() || !zip.isNull() || !contact.isNull())) {
            const Result<> r = m_db.execute(
                QStringLiteral("UPDATE Client SET Address = coalesce(?, Address), Zip = coalesce(?, Zip), "
                               "Receiptor = coalesce(?, Receiptor) WHERE ClientID = ?"),
                {address, zip, contact, match.id});
            if (!r)
                return r.error();
            *addressChanged = true;
        }
        return match.id;
    }
    const Result<> r = m_db.execute(
        QStringLiteral("INSERT INTO Client (ClientName, Address, Zip, Receiptor, Type) VALUES (?, ?, ?, ?, ?)"),
        {name, address, zip, contact, isBank() ? 1 : 0});
    if (!r)
        return r.error();
    const qint64 id = m_db.lastInsertedKey();
    m_parties.add(id, name);
    m_names.insert(id, name);
    ++report.newParties;
    return id;
}

Result<> ImportRun::balance(qint64 clientId, const ImportRow &row, ImportReport::Line &line, bool addressChanged)
{
    // A side is written when the row carries an amount on it, or when the
    // ledger has a column of its own for it (empty there: the ledger says
    // there is none). A side the file says nothing about keeps what the
    // account set holds: a 余额 column with 借 says nothing about 应付.
    const bool receivable = row.has(QStringLiteral("receivable")) || m_mapping.isMapped(QStringLiteral("receivable"));
    const bool payable = row.has(QStringLiteral("payable")) || m_mapping.isMapped(QStringLiteral("payable"));
    const QVariant money1 = valueOrNull(row, QStringLiteral("receivable"));
    const QVariant money2 = valueOrNull(row, QStringLiteral("payable"));
    const QVariant note = valueOrNull(row, QStringLiteral("note"));
    const QString name = m_names.value(clientId);

    // The stored balance exists. With updates off, the row is reported as Updated if its address
    // changed and otherwise as Skipped, with a reason starting "已有" that text() prints without
    // asking for a check.
    if (const auto it = m_firstBalance.constFind(clientId); it != m_firstBalance.constEnd()) {
        if (!m_options.updateBalances) {
            line.action = addressChanged ? ImportReport::Action::Updated : ImportReport::Action::Skipped;
            line.reason = QStringLiteral("已有余额，按选择未更新余额");
            return {};
        }
        // Each CASE is driven by the receivable/payable flags: a side the row and mapping say
        // nothing about keeps Money1 or Moeny2 as stored. ClientName is refreshed from the kept
        // name.
        const Result<> r = m_db.execute(
            QStringLiteral("UPDATE ARAP SET Money1 = CASE WHEN ? THEN ? ELSE Money1 END, "
                           "Moeny2 = CASE WHEN ? THEN ? ELSE Moeny2 END, Note = coalesce(?, Note), ClientName = ? "
                           "WHERE ARAPID = ?"),
            {receivable, money1, payable, money2, note, name, *it});
        if (!r)
            return r;
        line.action = ImportReport::Action::Updated;
        return {};
    }
    const Result<> r = m_db.execute(
        QStringLiteral("INSERT INTO ARAP (selected, ClientID, ClientName, Money1, Moeny2, Note) VALUES (0, ?, ?, ?, ?, ?)"),
        {clientId, name, money1, money2, note});
    if (!r)
        return r;
    // Recording the new row means a later ledger row for the same client updates this row instead
    // of adding a second one.
    m_firstBalance.insert(clientId, m_db.lastInsertedKey());
    line.action = ImportReport::Action::Added;
    return {};
}

// Builds the column list as BankName followed by the mapped line columns in table order, with a
// parallel list of values. In both the UPDATE and the INSERT, a mapped field that the row leaves
// empty is written as NULL.
Result<> ImportRun::bankLine(qint64 bankId, const ImportRow &row, ImportReport::Line &line, bool addressChanged)
{
    const QString key = lineKey(bankId, row);
    QStringList columns{QStringLiteral("BankName")};
    QVariantList values{m_names.value(bankId)};
    for (const auto &[field, column] : m_lineColumns) {
        columns << column;
        values << valueOrNull(row, field);
    }
    if (const auto it = m_lines.constFind(key); it != m_lines.constEnd()) {
        // With updates off, the outcome follows the same rule as in balance(), and its reason also
        // starts with "已有".
        if (!m_options.updateBalances) {
            line.action = addressChanged ? ImportReport::Action::Updated : ImportReport::Action::Skipped;
            line.reason = QStringLiteral("帐套中已有这一行，按选择未更新");
            return {};
        }
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        // The id is appended last so it binds to the WHERE placeholder after every SET
        // placeholder.
        values << *it;
        const Result<> r = m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                            .arg(lineTable(), sets.join(QStringLiteral(", ")),
                                                 m_kind == ImportKind::Deposits ? QStringLiteral("SavingID")
                                                                                : QStringLiteral("LoanID")),
                                        values);
        if (!r)
            return r;
        line.action = ImportReport::Action::Updated;
        return {};
    }
    // BankID is prepended to both lists so they stay parallel. For a deposit with only currency
    // and amount mapped this gives "INSERT INTO BankSaving (BankID, BankName, CurrencyName, Money)
    // VALUES (?, ?, ?, ?)".
    columns.prepend(QStringLiteral("BankID"));
    values.prepend(bankId);
    const Result<> r = m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(lineTable(), columns.join(QStringLiteral(", ")),
                                             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                                    values);
    if (!r)
        return r;
    // A later row with the same key then updates this line instead of adding another.
    m_lines.insert(key, m_db.lastInsertedKey());
    line.action = ImportReport::Action::Added;
    return {};
}

// Rows marked as skipped or merged are only reported; the rest get their party and then their
// balance or line. Database errors propagate and end the run, while an ambiguous name skips only
// this row.
Result<> ImportRun::take(const ImportRow &row, ImportReport &report)
{
    ImportReport::Line line;
    line.sourceRow = row.sourceRow;
    line.name = row.value(nameKey());
    if (isBank() && row.has(QStringLiteral("account")))
        line.name += QStringLiteral(" ") + row.value(QStringLiteral("account"));
    if (row.isSkipped()) {
        line.reason = row.problemText();
        report.lines.push_back(line);
        ++report.skipped;
        return {};
    }
    if (row.isMerged()) {
        line.action = ImportReport::Action::Merged;
        // mergedInto is 0-based, so 1 is added to match the row numbers the user sees.
        line.reason = QStringLiteral("与第 %1 行是同一%2，金额已加到第 %1 行")
                          .arg(row.mergedInto + 1)
                          .arg(isBank() ? QStringLiteral("账户") : QStringLiteral("往来户"));
        report.lines.push_back(line);
        ++report.merged;
        return {};
    }
    bool addressChanged = false;
    QString reason;
    const Result<qint64> id = party(row, report, &addressChanged, &reason);
    if (!id)
        return id.error();
    // A party id of 0 means party() found the name ambiguous and put the reason in reason.
    if (*id == 0) {
        line.reason = reason;
        report.lines.push_back(line);
        ++report.skipped;
        return {};
    }
    const Result<> done = isBank() ? bankLine(*id, row, line, addressChanged)
                                   : balance(*id, row, line, addressChanged);
    if (!done)
        return done;
    switch (line.action) {
    case ImportReport::Action::Added: ++report.added; break;
    case ImportReport::Action::Updated: ++report.updated; break;
    case ImportReport::Action::Skipped: ++report.skipped; break;
    case ImportReport::Action::Merged: ++report.merged; break;
    }
    // Imported with a note (a postcode that is not six digits ...): listed too.
    if (line.reason.isEmpty())
        line.reason = row.problemText();
    // Rows taken without a reason or a problem are counted but get no line in the report.
    if (!line.reason.isEmpty())
        report.lines.push_back(line);
    return {};
}

} // namespace

// For example, added 12, new parties 10, updated 3, merged 1 and skipped 2 give the header's
// example. The merged part appears only when it is above 0, and a dry run adds a prefix saying the
// account set was not changed.
QString ImportReport::summary(ImportKind kind) const
{
    const QString parties = kind == ImportKind::Receivable ? QStringLiteral("新往来户") : QStringLiteral("新银行");
    QString s = QStringLiteral("新增 %1 行（%2 %3 个），更新 %4 行，").arg(added).arg(parties).arg(newParties).arg(updated);
    if (merged > 0)
        s += QStringLiteral("合并 %1 行，").arg(merged);
    s += QStringLiteral("跳过 %1 行。").arg(skipped);
    if (dryRun)
        s.prepend(QStringLiteral("试导入，帐套未改动："));
    return s;
}

// Row numbers are printed 1-based.
QString ImportReport::text(ImportKind kind) const
{
    QStringList out{summary(kind)};
    out << reconciliationText();
    out << notes;
    for (const Line &l : lines) {
        const QString action = l.action == Action::Skipped ? QStringLiteral("跳过")
                               : l.action == Action::Added ? QStringLiteral("新增")
                               : l.action == Action::Merged ? QStringLiteral("合并")
                                                            : QStringLiteral("更新");
        const QString name = l.name.isEmpty() ? QStringLiteral("（无名称）") : l.name;
        // A row imported with a note says what to look at; a skipped row why.
        const bool plain = l.action == Action::Skipped || l.action == Action::Merged || l.reason.startsWith(QStringLiteral("已有"));
        out << QStringLiteral("第 %1 行 %2：%3%4%5")
                   .arg(l.sourceRow + 1)
                   .arg(name, action, plain ? QStringLiteral("，") : QStringLiteral("；请核对："), l.reason);
    }
    return out.join(u'\n');
}

LedgerImporter::LedgerImporter(Database &db, ImportKind kind) : m_db(db), m_kind(kind) {}

// Fails when a required field is unmapped, when two fields share a column, or when the amount
// columns are unusable. A receivable import needs either a balance column or receivable/payable
// columns, but not both; a bank import needs the amount column.
Result<> LedgerImporter::checkMapping(ImportKind kind, const LedgerFields::Mapping &mapping)
{
    for (const ImportField &f : LedgerFields::forKind(kind))
        if (f.required && !mapping.isMapped(f.key))
            return Result<>::failure(QStringLiteral("请为“%1”选择一列：没有它无法导入。").arg(f.caption));
    // sharedColumn yields the later and the earlier field on one column; an empty later key means
    // no column is shared. The message names both fields and the column's letters.
    if (const auto [later, earlier] = mapping.sharedColumn(); !later.isEmpty()) {
        const ImportField *a = LedgerFields::find(kind, earlier);
        const ImportField *b = LedgerFields::find(kind, later);
        return Result<>::failure(QStringLiteral("“%1”和“%2”对应了同一列 %3：一列只能导入一个字段，请改选。")
                                     .arg(a->caption, b->caption, LedgerFields::columnLetters(mapping.column(later))));
    }
    if (kind == ImportKind::Receivable) {
        const bool sides = mapping.isMapped(QStringLiteral("receivable")) || mapping.isMapped(QStringLiteral("payable"));
        const bool balance = mapping.isMapped(QStringLiteral("balance"));
        if (!sides && !balance)
            return Result<>::failure(QStringLiteral("没有金额列：请为“应收”“应付”或“余额”选择一列。"));
        // One of them would be left out without a word.
        if (sides && balance)
            return Result<>::failure(QStringLiteral("“余额”与“应收”“应付”不能同时导入：一行的余额要么由余额列（及方向）给出，"
                                                    "要么由应收、应付两列给出，请只选其一。"));
    } else if (!mapping.isMapped(QStringLiteral("amount"))) {
        return Result<>::failure(QStringLiteral("没有金额列：请为“余额”选择一列。"));
    }
    return {};
}

namespace {

// The ledger's amount columns checked against its total row: a receivable's
// two sides as one net column (debit less credit; parent accounts in a
// 科目余额表 show their balance net, so only the net adds up), a balance with
// its direction signed the same way, a deposit's or loan's amount as it is.
std::vector<ImportReport::ColumnTotal> columnTotals(ImportKind kind, const std::vector<ImportRow> &rows,
                                                    const LedgerFields::Mapping &mapping, const QStringList &captions)
{
    // Only rows marked as the grand total count; with none there is nothing to check.
    std::vector<const ImportRow *> grandTotals;
    for (const ImportRow &row : rows)
        if (row.role == ImportRow::Role::Total && row.grandTotal)
            grandTotals.push_back(&row);
    if (grandTotals.empty())
        return {};
    // Mapped amount columns in key order; labels come from the sheet captions and are joined with
    // " − " for the report.
    std::vector<int> columns;
    QStringList labels;
    const QStringList keys = kind == ImportKind::Receivable
                                 ? QStringList{QStringLiteral("balance"), QStringLiteral("receivable"), QStringLiteral("payable")}
                                 : QStringList{QStringLiteral("amount")};
    for (const QString &k : keys)
        if (const int c = mapping.column(k); c >= 0) {
            columns.push_back(c);
            labels << LedgerHeader::columnLabel(captions, c);
        }
    if (columns.empty())
        return {};
    // A column the row has no amount in counts as 0.
    const auto sumOf = [&columns](const ImportRow &row) {
        double sum = 0;
        for (int c : columns)
            sum += row.columnAmounts.value(c);
        return sum;
    };
    const auto hasAmounts = [&columns](const ImportRow &row) {
        return std::any_of(columns.begin(), columns.end(), [&](int c) { return row.columnAmounts.contains(c); });
    };
    // A total row with nothing in the amount columns totals something else.
    if (!hasAmounts(*grandTotals.back()))
        return {};
    // A ledger of sections has a 合计 under each: the file's total is theirs
    // added up, unless the last is already the total of the ones before.
    double fileTotal = sumOf(*grandTotals.back());
    // Example: section totals 100 and 50 followed by 150 give 150, because the last equals the sum
    // before it; 100 and 50 followed by 30 give 30 + 150 = 180. The comparison is made in whole
    // cents.
    if (grandTotals.size() > 1) {
        double before = 0;
        for (size_t i = 0; i + 1 < grandTotals.size(); ++i)
            before += sumOf(*grandTotals[i]);
        if (std::llround(before * 100) != std::llround(fileTotal * 100))
            fileTotal += before;
    }
    // Amounts of several currencies add up to nothing a total row could show.
    if (kind != ImportKind::Receivable) {
        QSet<QString> currencies;
        for (const ImportRow &row : rows) {
            if (row.role != ImportRow::Role::Data || row.isSkipped())
                continue;
            const QString stated = row.value(QStringLiteral("currency"));
            const QString code = stated.isEmpty() ? QStringLiteral("CNY") : LedgerAmount::currencyCode(stated);
            currencies.insert(code.isEmpty() ? LedgerNames::normalised(stated) : code);
        }
        if (currencies.size() > 1)
            return {};
    }
    // The reconciled column is the first mapped one. The imported total sums the same columns over
    // every data row not marked as skipped.
    ImportReport::ColumnTotal t;
    t.column = columns.front();
    t.caption = labels.join(QStringLiteral(" − "));
    t.fileTotal = fileTotal;
    for (const ImportRow &row : rows) {
        if (row.role != ImportRow::Role::Data || row.isSkipped())
            continue;
        for (int c : columns)
            t.importedTotal += row.columnAmounts.value(c);
    }
    return {t};
}

// English locale with two decimals and group separators: 1234.5 becomes "1,234.50".
QString money(double v)
{
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

} // namespace

// Rounding to cents absorbs floating-point noise, so 0.1 + 0.2 matches 0.3.
bool ImportReport::ColumnTotal::matches() const
{
    return std::llround(fileTotal * 100) == std::llround(importedTotal * 100);
}

// The difference is importedTotal − fileTotal: 1200 imported against 1234 in the file prints
// -34.00.
QString ImportReport::ColumnTotal::text() const
{
    if (matches())
        return QStringLiteral("%1：表内合计 %2，导入合计 %3，相符").arg(caption, money(fileTotal), money(importedTotal));
    return QStringLiteral("%1：表内合计 %2，导入合计 %3，相差 %4")
        .arg(caption, money(fileTotal), money(importedTotal), money(importedTotal - fileTotal));
}

// An empty totals list counts as matching.
bool ImportReport::totalsMatch() const
{
    return std::all_of(totals.begin(), totals.end(), [](const ColumnTotal &t) { return t.matches(); });
}

// Three cases: no total row at all; a total row with nothing to compare, either because its amount
// cells are empty or because several currencies were imported; and matching or differing totals,
// the latter listed per column. totalRow is printed 1-based.
QString ImportReport::reconciliationText() const
{
    if (totalRow < 0)
        return QStringLiteral("表内没有合计行，未核对合计。");
    if (totals.empty())
        return QStringLiteral("第 %1 行是合计行，但其中没有导入的金额列的合计，或导入的行有多种币种，未核对合计。").arg(totalRow + 1);
    if (totalsMatch())
        return QStringLiteral("导入合计与表内合计（第 %1 行）相符。").arg(totalRow + 1);
    QStringList out{QStringLiteral("导入合计与表内合计（第 %1 行）不符，请核对跳过的行：").arg(totalRow + 1)};
    for (const ColumnTotal &t : totals)
        out << t.text();
    return out.join(u'\n');
}

void LedgerImporter::setFailureAfterRowsForTesting(int rows)
{
    failureAfterRows = rows;
}

// The mapping is checked, and a read-only account set refused, before the savepoint opens. The
// totals come from the rows, not from the database, so they are computed before any row is
// written. Every early return leaves the savepoint without releasing it.
Result<ImportReport> LedgerImporter::run(const std::vector<ImportRow> &rows, const LedgerFields::Mapping &mapping,
                                         const Options &options, int headerRow, const QStringList &headers)
{
    if (Result<> r = checkMapping(m_kind, mapping); !r)
        return r.error();
    if (m_db.isReadOnly())
        return ::Failure{QStringLiteral("帐套以只读方式打开，不能导入。")};

    Database::Savepoint savepoint(m_db, QStringLiteral("ledger_import"));
    if (!savepoint.begun())
        return savepoint.begun().error();
    ImportRun run(m_db, m_kind, mapping, options);
    if (Result<> r = run.prepare(); !r)
        return r.error();
    ImportReport report;
    report.dryRun = options.dryRun;
    if (const ImportRow *total = LedgerRows::grandTotal(rows))
        report.totalRow = total->sourceRow;
    report.totals = columnTotals(m_kind, rows, mapping, headers);
    int written = 0;
    for (const ImportRow &row : rows) {
        // written counts every row handed to take(), skipped and merged rows included, so the hook
        // fires before row failureAfterRows + 1.
        if (failureAfterRows > 0 && written == failureAfterRows)
            return ::Failure{QStringLiteral("导入在第 %1 行中断（测试）。").arg(row.sourceRow + 1)};
        // The row number (1-based) and the error code of the underlying failure are kept in the
        // message.
        if (Result<> r = run.take(row, report); !r)
            return ::Failure{QStringLiteral("导入第 %1 行时出错，帐套未改动：%2").arg(row.sourceRow + 1).arg(r.errorText()),
                             r.error().code};
        ++written;
    }
    // The rollback comes before the mapping is saved, so a dry run keeps neither rows nor mapping.
    if (options.dryRun) {
        savepoint.rollBack();
        return report;
    }
    // The mapping is written inside the same savepoint, so it is kept only if the whole import is.
    if (headerRow >= 0)
        if (Result<> r = LedgerMappingStore::save(m_db, m_kind, headerRow, headers, mapping); !r)
            return r.error();
    if (Result<> r = savepoint.release(); !r)
        return r.error();
    return report;
}
