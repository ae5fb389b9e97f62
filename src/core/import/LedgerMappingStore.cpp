/*
 * Keeps one column mapping per import kind in an ImportMapping table and applies it to later
 * files. save replaces the kind's rows with a pseudo-field row holding the header row, plus one
 * row per mapped field with its header text and column number; load reads them back. apply finds
 * each kept field's column in a new sheet by normalised header text, or by position for columns
 * without a header. propose uses the kept mapping when it fits, adds columns it never knew, and
 * otherwise falls back to guessing from the header.
 */
#include "import/LedgerMappingStore.h"

#include "data/Database.h"
#include "data/Recordset.h"

#include <algorithm>

namespace LedgerMappingStore {

namespace {

// Stored in the Field column with the header row in ColumnNo; the leading '*' keeps it apart from
// field keys.
const QString HeaderRowField = QStringLiteral("*headerRow");

// The table is created only by save, so account sets that never kept a mapping lack it; the name
// is compared without case.
Result<bool> hasTable(Database &db)
{
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ImportMapping' COLLATE NOCASE"));
    if (!rs.openResult())
        return rs.openResult().error();
    return !rs.eof() && rs.value(0).toInt() > 0;
}

} // namespace

// A missing table or no rows for the kind gives an empty optional, not an error. A NULL ColumnNo
// becomes -1, and rowid order returns the fields in the order save wrote them.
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

// All of the kind's rows are deleted before inserting, so fields no longer mapped disappear.
// Unmapped fields are not stored, and the header text is cut to 100 characters; a column beyond
// the headers stores an empty header and is later matched by position.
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

// Fields the kind does not know are dropped silently. A field with a header takes the first column
// whose normalised header equals it; a field without one keeps its column only if that column is
// still headerless. The result fits only when nothing is missing and at least one field has a
// column.
Applied apply(const Stored &stored, ImportKind kind, const QStringList &headers)
{
    Applied out;
    out.mapping = LedgerFields::emptyMapping(kind);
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
            if (column < 0)
                out.missing << c.header.trimmed();
        } else if (c.column >= 0 && c.column < headers.size() + 1 && headers.value(c.column).trimmed().isEmpty()) {
            column = c.column;
        } else {
            out.missing << QStringLiteral("%1 列（无表头）").arg(LedgerFields::columnLetters(c.column));
        }
        if (column >= 0)
            out.mapping.set(c.field, column);
    }
    out.fits = out.missing.isEmpty() && std::any_of(out.mapping.columns.begin(), out.mapping.columns.end(),
                                                    [](const auto &m) { return m.second >= 0; });
    return out;
}

} // namespace LedgerMappingStore

namespace LedgerMappingStore {

namespace {

// A failed load is treated as no kept mapping.
std::optional<Stored> kept(Database &db, ImportKind kind)
{
    const Result<std::optional<Stored>> s = load(db, kind);
    return s ? *s : std::nullopt; // an unreadable kept mapping is no reason not to import
}

// A column the kept mapping did not know (a 方向 or 应付 column this year's
// ledger has and last year's had not) is taken as the header proposes it,
// where its field is free and it does not mix a 余额 with 应收/应付.
void addNewColumns(Proposal &p, const LedgerHeader::Proposal &fresh, ImportKind kind)
{
    const auto mapped = [&](const QString &key) { return p.mapping.isMapped(key); };
    // Computed once from the kept mapping, before any column is added.
    const bool sides = mapped(QStringLiteral("receivable")) || mapped(QStringLiteral("payable"));
    QStringList added;
    for (const auto &[key, column] : fresh.mapping.columns) {
        if (column < 0 || mapped(key))
            continue;
        const bool used = std::any_of(p.mapping.columns.begin(), p.mapping.columns.end(),
                                      [column = column](const auto &m) { return m.second == column; });
        if (used)
            continue;
        // Skips a column that would put a balance beside receivable/payable sides, the combination
        // checkMapping rejects.
        if ((key == u"balance" && sides) || ((key == u"receivable" || key == u"payable") && mapped(QStringLiteral("balance"))))
            continue;
        p.mapping.assign(key, column);
        const ImportField *f = LedgerFields::find(kind, key);
        added << QStringLiteral("%1 ← %2").arg(f ? f->caption : key, LedgerHeader::columnLabel(p.captions, column));
    }
    if (!added.isEmpty())
        p.notes << QStringLiteral("沿用上次导入的对应；这个文件多出的列按表头推测：%1。").arg(added.join(QStringLiteral("、")));
}

// The kept mapping where every column it names is found in the sheet's
// header; else the fresh proposal, saying why the kept one was not used.
Proposal proposal(const std::optional<Stored> &stored, ImportKind kind, const LedgerTable &table, int headerRow)
{
    // Fills the base part with the header's own guess at headerRow, which is returned as is when
    // nothing is kept.
    Proposal p;
    static_cast<LedgerHeader::Proposal &>(p) = LedgerHeader::proposeAt(table, kind, headerRow);
    if (!stored)
        return p;
    const Applied applied = apply(*stored, kind, p.captions);
    if (applied.fits) {
        // The fresh guess is copied first so addNewColumns can take what it proposes; choices and
        // notes are cleared because they described the guess being replaced.
        const LedgerHeader::Proposal fresh = p;
        p.mapping = applied.mapping;
        p.choices.clear();
        p.notes.clear();
        p.remembered = true;
        addNewColumns(p, fresh, kind);
        LedgerHeader::sideOfBalance(table, p);
    } else if (!applied.missing.isEmpty()) {
        p.notes.prepend(QStringLiteral("上次导入的列对应不适用于这个文件（找不到：%1），已按表头重新推测。")
                            .arg(applied.missing.mid(0, 6).join(QStringLiteral("、"))));
    }
    return p;
}

} // namespace

// Tries the kept header row when it lies inside the table; if the kept mapping does not fit there,
// the detected header row is used, with the kept mapping tried again against it.
Proposal propose(Database &db, ImportKind kind, const LedgerTable &table)
{
    const std::optional<Stored> stored = kept(db, kind);
    if (stored && stored->headerRow >= 0 && stored->headerRow < table.rowCount()) {
        Proposal p = proposal(stored, kind, table, stored->headerRow);
        if (p.remembered)
            return p;
    }
    return proposal(stored, kind, table, LedgerHeader::propose(table, kind).headerRow);
}

// The caller fixes the header row; the kept mapping is still tried against it.
Proposal propose(Database &db, ImportKind kind, const LedgerTable &table, int headerRow)
{
    return proposal(kept(db, kind), kind, table, headerRow);
}

} // namespace LedgerMappingStore
