#include "import/LedgerMappingStore.h"

#include "data/Database.h"
#include "data/Recordset.h"

namespace LedgerMappingStore {

namespace {

const QString HeaderRowField = QStringLiteral("*headerRow");

Result<bool> hasTable(Database &db)
{
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ImportMapping' COLLATE NOCASE"));
    if (!rs.openResult())
        return rs.openResult().error();
    return !rs.eof() && rs.value(0).toInt() > 0;
}

} // namespace

Result<std::optional<Stored>> load(Database &db, ImportKind kind)
{
    const Result<bool> exists = hasTable(db);
    if (!exists)
        return exists.error();
    if (!*exists)
        return std::optional<Stored>{};
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Field, Header, ColumnNo FROM ImportMapping WHERE Kind = ? ORDER BY rowid"), {ImportKinds::key(kind)});
    if (!rs.openResult())
        return rs.openResult().error();
    if (rs.eof())
        return std::optional<Stored>{};
    Stored s;
    for (; !rs.eof(); rs.moveNext()) {
        const QString field = rs.text(0);
        const int column = rs.value(2).isNull() ? -1 : rs.value(2).toInt();
        if (field == HeaderRowField)
            s.headerRow = column;
        else
            s.columns.push_back({field, rs.text(1), column});
    }
    return std::optional<Stored>{s};
}

Result<> save(Database &db, ImportKind kind, int headerRow, const QStringList &headers, const LedgerFields::Mapping &mapping)
{
    if (Result<> r = db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportMapping ("
                                               "Kind TEXT(20) NOT NULL, Field TEXT(30) NOT NULL, Header TEXT(100), "
                                               "ColumnNo INTEGER, PRIMARY KEY (Kind, Field))"));
        !r)
        return r;
    const QString k = ImportKinds::key(kind);
    if (Result<> r = db.execute(QStringLiteral("DELETE FROM ImportMapping WHERE Kind = ?"), {k}); !r)
        return r;
    const QString insert = QStringLiteral("INSERT INTO ImportMapping (Kind, Field, Header, ColumnNo) VALUES (?, ?, ?, ?)");
    if (Result<> r = db.execute(insert, {k, HeaderRowField, QVariant(), headerRow}); !r)
        return r;
    for (const auto &[field, column] : mapping.columns) {
        if (column < 0)
            continue;
        if (Result<> r = db.execute(insert, {k, field, headers.value(column).left(100), column}); !r)
            return r;
    }
    return {};
}

std::optional<LedgerFields::Mapping> apply(const Stored &stored, ImportKind kind, const QStringList &headers)
{
    LedgerFields::Mapping m = LedgerFields::proposeMapping(kind, {});
    bool any = false;
    for (const Stored::Column &c : stored.columns) {
        if (!LedgerFields::find(kind, c.field))
            continue;
        int column = -1;
        if (!c.header.trimmed().isEmpty()) {
            const QString wanted = LedgerFields::normalisedHeader(c.header);
            for (int i = 0; i < headers.size(); ++i)
                if (LedgerFields::normalisedHeader(headers[i]) == wanted) {
                    column = i;
                    break;
                }
        } else if (c.column >= 0 && headers.value(c.column).trimmed().isEmpty()) {
            column = c.column;
        }
        if (column >= 0) {
            m.set(c.field, column);
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    return m;
}

} // namespace LedgerMappingStore

namespace LedgerMappingStore {

namespace {

std::optional<Stored> kept(Database &db, ImportKind kind)
{
    const Result<std::optional<Stored>> s = load(db, kind);
    return s ? *s : std::nullopt; // an unreadable kept mapping is no reason not to import
}

Proposal proposal(const std::optional<Stored> &stored, ImportKind kind, const LedgerTable &table, int headerRow)
{
    Proposal p;
    p.headerRow = headerRow;
    const QStringList headers = LedgerFields::headerTexts(table, headerRow);
    if (stored) {
        if (std::optional<LedgerFields::Mapping> m = apply(*stored, kind, headers)) {
            p.mapping = *m;
            p.remembered = true;
            return p;
        }
    }
    p.mapping = LedgerFields::proposeMapping(kind, headers);
    return p;
}

} // namespace

Proposal propose(Database &db, ImportKind kind, const LedgerTable &table)
{
    const std::optional<Stored> stored = kept(db, kind);
    if (stored && stored->headerRow >= 0 && stored->headerRow < table.rowCount()) {
        Proposal p = proposal(stored, kind, table, stored->headerRow);
        if (p.remembered)
            return p;
    }
    return proposal(stored, kind, table, LedgerFields::proposeHeaderRow(table, kind));
}

Proposal propose(Database &db, ImportKind kind, const LedgerTable &table, int headerRow)
{
    return proposal(kept(db, kind), kind, table, headerRow);
}

} // namespace LedgerMappingStore
