#include "import/LedgerImporter.h"

#include "data/Database.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerNames.h"
#include "data/Recordset.h"
#include "data/Savepoint.h"

#include <QRegularExpression>

#include <span>

namespace {

int failureAfterRows = 0;

// Field key -> column of the line table, for deposits and loans.
struct LineColumn
{
    const char *key;
    const char *column;
};

constexpr LineColumn DepositColumns[] = {
    {"accountName", "AccountName"}, {"account", "BankAccount"}, {"currency", "CurrencyName"}, {"amount", "Money"},
    {"rate", "Rate"},               {"note", "Note"},           {"accountType", "AccountType"}, {"term", "Term"},
    {"pooled", "Pooled"},           {"restriction", "Restriction"},
};

constexpr LineColumn LoanColumns[] = {
    {"account", "BankAccount"}, {"currency", "CurrencyName"}, {"amount", "Money"},  {"start", "StartDate"},
    {"end", "EndDate"},         {"rate", "Rate"},             {"interest", "Interest"}, {"condition", "LoadCondition"},
    {"note", "Note"},           {"collateral", "Collateral"},
};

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
    ImportRun(Database &db, ImportKind kind, const LedgerFields::Mapping &mapping, const LedgerImporter::Options &options)
        : m_db(db), m_kind(kind), m_mapping(mapping), m_options(options)
    {
    }

    Result<> prepare();
    Result<> take(const ImportRow &row, ImportReport &report);

private:
    bool isBank() const { return m_kind != ImportKind::Receivable; }
    QString nameKey() const { return isBank() ? QStringLiteral("bank") : QStringLiteral("name"); }
    // The counterparty or bank of the row, found or added; 0 and a reason
    // when the name is ambiguous.
    Result<qint64> party(const ImportRow &row, ImportReport &report, bool *addressChanged, QString *reason);
    Result<> balance(qint64 clientId, const ImportRow &row, ImportReport::Line &line, bool addressChanged);
    Result<> bankLine(qint64 bankId, const ImportRow &row, ImportReport::Line &line, bool addressChanged);
    Result<> loadLines();
    QString lineKey(qint64 bankId, const ImportRow &row) const;
    QString lineTable() const { return m_kind == ImportKind::Deposits ? QStringLiteral("BankSaving") : QStringLiteral("BankLoan"); }

    Database &m_db;
    ImportKind m_kind;
    const LedgerFields::Mapping &m_mapping;
    LedgerImporter::Options m_options;
    NameMatcher m_parties;
    QHash<qint64, QString> m_names;           // kept name of each party
    QHash<qint64, qint64> m_firstBalance;      // client -> its first ARAP row
    QHash<QString, qint64> m_lines;            // lineKey -> line key
    std::vector<std::pair<QString, QString>> m_lineColumns; // mapped: field key, table column
};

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

Result<> ImportRun::loadLines()
{
    const auto &columns = m_kind == ImportKind::Deposits ? std::span<const LineColumn>(DepositColumns)
                                                         : std::span<const LineColumn>(LoanColumns);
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
    const QString start = m_kind == ImportKind::Loans ? QStringLiteral("StartDate") : QStringLiteral("NULL");
    Recordset lines = m_db.openRecordset(
        QStringLiteral("SELECT %1, BankID, BankAccount, CurrencyName, %2 FROM %3 ORDER BY 1")
            .arg(m_kind == ImportKind::Deposits ? QStringLiteral("SavingID") : QStringLiteral("LoanID"), start, lineTable()));
    if (!lines.openResult())
        return lines.openResult();
    for (; !lines.eof(); lines.moveNext()) {
        ImportRow probe;
        probe.values.insert(QStringLiteral("account"), lines.text(2));
        probe.values.insert(QStringLiteral("currency"), lines.text(3));
        probe.values.insert(QStringLiteral("start"), lines.text(4));
        const QString key = lineKey(lines.value(1).toLongLong(), probe);
        if (!m_lines.contains(key))
            m_lines.insert(key, lines.value(0).toLongLong());
    }
    return {};
}

QString ImportRun::lineKey(qint64 bankId, const ImportRow &row) const
{
    QStringList parts{QString::number(bankId), accountKey(row.value(QStringLiteral("account"))),
                      LedgerNames::normalised(row.value(QStringLiteral("currency")))};
    // Two loans on one account differ by their start date, when the ledger has it.
    if (m_kind == ImportKind::Loans && m_mapping.isMapped(QStringLiteral("start")))
        parts << row.value(QStringLiteral("start"));
    return parts.join(u'\n');
}

QVariant valueOrNull(const ImportRow &row, const QString &key)
{
    return row.has(key) ? row.values.value(key) : QVariant();
}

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
    // An amount column mapped but empty in this row clears the kept amount:
    // the ledger says there is none. An amount not mapped stays as it was.
    const bool amounts = m_mapping.isMapped(QStringLiteral("balance"));
    const bool receivable = amounts || m_mapping.isMapped(QStringLiteral("receivable"));
    const bool payable = amounts || m_mapping.isMapped(QStringLiteral("payable"));
    const QVariant money1 = valueOrNull(row, QStringLiteral("receivable"));
    const QVariant money2 = valueOrNull(row, QStringLiteral("payable"));
    const QVariant note = valueOrNull(row, QStringLiteral("note"));
    const QString name = m_names.value(clientId);

    if (const auto it = m_firstBalance.constFind(clientId); it != m_firstBalance.constEnd()) {
        if (!m_options.updateBalances) {
            line.action = addressChanged ? ImportReport::Action::Updated : ImportReport::Action::Skipped;
            line.reason = QStringLiteral("已有余额，按选择未更新余额");
            return {};
        }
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
    m_firstBalance.insert(clientId, m_db.lastInsertedKey());
    line.action = ImportReport::Action::Added;
    return {};
}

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
        if (!m_options.updateBalances) {
            line.action = addressChanged ? ImportReport::Action::Updated : ImportReport::Action::Skipped;
            line.reason = QStringLiteral("帐套中已有这一行，按选择未更新");
            return {};
        }
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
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
    columns.prepend(QStringLiteral("BankID"));
    values.prepend(bankId);
    const Result<> r = m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(lineTable(), columns.join(QStringLiteral(", ")),
                                             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                                    values);
    if (!r)
        return r;
    m_lines.insert(key, m_db.lastInsertedKey());
    line.action = ImportReport::Action::Added;
    return {};
}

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
    bool addressChanged = false;
    QString reason;
    const Result<qint64> id = party(row, report, &addressChanged, &reason);
    if (!id)
        return id.error();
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
    }
    // Imported with a note (a postcode that is not six digits ...): listed too.
    if (line.reason.isEmpty())
        line.reason = row.problemText();
    if (!line.reason.isEmpty())
        report.lines.push_back(line);
    return {};
}

} // namespace

QString ImportReport::summary(ImportKind kind) const
{
    const QString parties = kind == ImportKind::Receivable ? QStringLiteral("新往来户") : QStringLiteral("新银行");
    QString s = QStringLiteral("新增 %1 行（%2 %3 个），更新 %4 行，跳过 %5 行。")
                    .arg(added)
                    .arg(parties)
                    .arg(newParties)
                    .arg(updated)
                    .arg(skipped);
    if (dryRun)
        s.prepend(QStringLiteral("试导入，帐套未改动："));
    return s;
}

QString ImportReport::text(ImportKind kind) const
{
    QStringList out{summary(kind)};
    for (const Line &l : lines) {
        const QString action = l.action == Action::Skipped ? QStringLiteral("跳过")
                               : l.action == Action::Added ? QStringLiteral("新增")
                                                           : QStringLiteral("更新");
        const QString name = l.name.isEmpty() ? QStringLiteral("（无名称）") : l.name;
        // A row imported with a note says what to look at; a skipped row why.
        const QString joint = l.action == Action::Skipped || !l.reason.startsWith(QStringLiteral("已有")) ? QStringLiteral("；请核对：") : QStringLiteral("，");
        out << QStringLiteral("第 %1 行 %2：%3%4%5")
                   .arg(l.sourceRow + 1)
                   .arg(name, action, l.action == Action::Skipped ? QStringLiteral("，") : joint, l.reason);
    }
    return out.join(u'\n');
}

LedgerImporter::LedgerImporter(Database &db, ImportKind kind) : m_db(db), m_kind(kind) {}

Result<> LedgerImporter::checkMapping(ImportKind kind, const LedgerFields::Mapping &mapping)
{
    for (const ImportField &f : LedgerFields::forKind(kind))
        if (f.required && !mapping.isMapped(f.key))
            return Result<>::failure(QStringLiteral("请为“%1”选择一列：没有它无法导入。").arg(f.caption));
    if (const auto [later, earlier] = mapping.sharedColumn(); !later.isEmpty()) {
        const ImportField *a = LedgerFields::find(kind, earlier);
        const ImportField *b = LedgerFields::find(kind, later);
        return Result<>::failure(QStringLiteral("“%1”和“%2”对应了同一列 %3：一列只能导入一个字段，请改选。")
                                     .arg(a->caption, b->caption, LedgerFields::columnLetters(mapping.column(later))));
    }
    return {};
}

void LedgerImporter::setFailureAfterRowsForTesting(int rows)
{
    failureAfterRows = rows;
}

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
    int written = 0;
    for (const ImportRow &row : rows) {
        if (failureAfterRows > 0 && written == failureAfterRows)
            return ::Failure{QStringLiteral("导入在第 %1 行中断（测试）。").arg(row.sourceRow + 1)};
        if (Result<> r = run.take(row, report); !r)
            return ::Failure{QStringLiteral("导入第 %1 行时出错，帐套未改动：%2").arg(row.sourceRow + 1).arg(r.errorText()),
                             r.error().code};
        ++written;
    }
    if (options.dryRun) {
        savepoint.rollBack();
        return report;
    }
    if (headerRow >= 0)
        if (Result<> r = LedgerMappingStore::save(m_db, m_kind, headerRow, headers, mapping); !r)
            return r.error();
    if (Result<> r = savepoint.release(); !r)
        return r.error();
    return report;
}
