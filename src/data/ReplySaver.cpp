/*
 * Writes the edited rows of a control sheet into the Reply table inside one savepoint. valuesOf
 * reads and checks the typed columns of a row in typedColumns() order, and insertStatement and
 * updateStatement list their fields in that same order, so the parameter lists built in save line
 * up with the placeholders. save walks the rows once, deleting, updating or inserting per row, and
 * stops at the first failure. Only after the savepoint is released does it write new keys into the
 * key column and clear the modified marks of the rows it wrote.
 */
#include "data/ReplySaver.h"

#include "data/AccountSetSchema.h"
#include "data/ControlSheetLayout.h"
#include "data/Database.h"
#include "data/TypedCells.h"
#include "data/ReplyTable.h"
#include "grid/Sheet.h"

#include <QDate>

#include <vector>

using namespace ControlSheetLayout;

namespace {

const QString SavepointName = QStringLiteral("reply_save");

struct Written
{
    int row;
    qint64 newKey; // the key of an added reply, else 0
};

// The values of one row in the order of typedColumns(), checked.
struct RowValues
{
    QVariantList values;
    int badCol = 0;
    QString error;
};

// A check column gives 1 or 0, an amount a number, a date its text and any other column its text,
// with null for an empty value. The first unreadable cell sets badCol and error and ends the walk,
// leaving values incomplete.
RowValues valuesOf(const Sheet &sheet, int row)
{
    RowValues out;
    for (int col : typedColumns()) {
        const QString text = sheet.cellText(col, row);
        const QString header = sheet.columnHeaderText(col);
        QVariant value;
        if (isCheck(col)) {
            const std::optional<double> v = sheet.cellValue(col, row);
            // Any nonzero number counts as ticked; empty or non-numeric text gives 0.
            value = v && *v != 0 ? 1 : 0;
        } else if (isAmount(col)) {
            const TypedCells::Read<double> v = TypedCells::number(sheet, col, row);
            if (v.refused()) {
                out.badCol = col;
                out.error = v.error;
                return out;
            }
            if (v.value)
                value = *v.value;
        } else if (isDate(col)) {
            const TypedCells::Read<QDate> d = TypedCells::date(sheet, col, row);
            if (d.refused()) {
                out.badCol = col;
                out.error = d.error;
                return out;
            }
            // Bound as text, so 7 March 2025 is written as "2025-03-07".
            if (d.value)
                value = d.value->toString(QStringLiteral("yyyy-MM-dd"));
        } else {
            const int max = maxLength(col);
            if (max > 0 && text.size() > max) {
                out.badCol = col;
                out.error = ReplySaver::tooLongText(header, max);
                return out;
            }
            if (!text.isEmpty())
                value = text;
        }
        out.values.append(value);
    }
    return out;
}

// save binds kind, letter id, number, name and then the values of valuesOf, so this column order
// and that parameter order must stay the same.
QString insertStatement()
{
    QStringList names{QString::fromLatin1(ReplyTable::Kind), QString::fromLatin1(ReplyTable::LetterID),
                      QString::fromLatin1(ReplyTable::LetterNo), QString::fromLatin1(ReplyTable::ClientName)};
    for (int col : typedColumns())
        names << fieldName(col);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Reply (%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
}

// The key comes last, after the number, the name and the typed fields, as in the parameter list
// save builds for an update.
QString updateStatement()
{
    QStringList sets{QString::fromLatin1(ReplyTable::LetterNo) + QStringLiteral("=?"),
                     QString::fromLatin1(ReplyTable::ClientName) + QStringLiteral("=?")};
    for (int col : typedColumns())
        sets << fieldName(col) + QStringLiteral("=?");
    return QStringLiteral("UPDATE Reply SET %1 WHERE ReplyID=?").arg(sets.join(u','));
}

// A copy of a text for a field of the given size.
QString fitted(const QString &text, int size)
{
    return text.size() > size ? text.left(size) : text;
}

} // namespace

ReplySaver::ReplySaver(std::shared_ptr<Database> db, LetterKind kind) : m_db(std::move(db)), m_kind(kind) {}

QString ReplySaver::notANumberText(const QString &header, const QString &text)
{
    return TypedCells::notANumberText(header, text);
}

QString ReplySaver::notADateText(const QString &header, const QString &text)
{
    return TypedCells::notADateText(header, text);
}

QString ReplySaver::tooLongText(const QString &header, int maxLength)
{
    return QStringLiteral("[%1]最多 %2 个字。").arg(header).arg(maxLength);
}

QString ReplySaver::noTableText()
{
    return QStringLiteral("帐套中没有回函情况表，而且无法添加（帐套文件可能是只读的），回函情况不能保存。");
}

ReplySaveResult ReplySaver::save(Sheet &sheet)
{
    ReplySaveResult out;
    if (!m_db || !m_db->isOpen()) {
        out.result = DbResult::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
        return out;
    }
    if (!AccountSetSchema::hasReplyTable(*m_db)) {
        // An account set opened before the table could be added: try once more.
        if (!AccountSetSchema::ensureReplyTable(*m_db)) {
            out.result = DbResult::failure(noTableText(), DbError::TableNotFound);
            return out;
        }
    }
    if (DbResult r = m_db->execute(QStringLiteral("SAVEPOINT ") + SavepointName); !r) {
        out.result = r;
        return out;
    }

    const QString insert = insertStatement();
    const QString update = updateStatement();
    const int kind = ReplyTable::kindCode(m_kind);
    std::vector<Written> written;

    for (int row = 1; row <= sheet.rowCount(); ++row) {
        const QString keyText = sheet.cellText(ColKey, row).trimmed();
        const bool hidden = sheet.isRowHidden(row);
        bool keyOk = false;
        const qint64 key = keyText.toLongLong(&keyOk);
        // Text that is no whole number, such as "12a", counts as no key: if the row is hidden it
        // is skipped, and if it is marked it is added as a new reply.
        const bool hasKey = !keyText.isEmpty() && keyOk;

        if (hidden) {
            if (!hasKey)
                continue;
            if (DbResult r = m_db->execute(QStringLiteral("DELETE FROM Reply WHERE ReplyID=?"), {key}); !r) {
                out.result = r;
                out.row = row;
                break;
            }
            // A key already gone from the table adds 0 here instead of failing.
            out.deleted += int(m_db->recordsAffected());
            continue;
        }
        if (!isRowModified(sheet, row))
            continue;

        const RowValues v = valuesOf(sheet, row);
        if (v.badCol > 0) {
            out.result = DbResult::failure(v.error, DbError::ConversionError);
            out.col = v.badCol;
            out.row = row;
            break;
        }
        // The number is cut to 10 characters and the name to 100, without a message.
        const QString no = fitted(sheet.cellText(ColNo, row), 10);
        const QString name = fitted(sheet.cellText(ColName, row), 100);

        if (!hasKey) {
            // A new row with nothing typed gets no reply but is listed so that its mark is
            // cleared.
            if (!readRow(sheet, row).hasReplyData()) {
                written.push_back({row, 0}); // nothing to keep: the mark goes
                continue;
            }
            const qint64 letterId = sheet.cellText(ColLetterId, row).trimmed().toLongLong();
            QVariantList params{kind, letterId, no, name};
            params.append(v.values);
            if (DbResult r = m_db->execute(insert, params); !r) {
                out.result = r;
                out.row = row;
                break;
            }
            written.push_back({row, m_db->lastInsertedKey()});
            ++out.inserted;
            continue;
        }

        QVariantList params{no, name};
        params.append(v.values);
        params.append(key);
        if (DbResult r = m_db->execute(update, params); !r) {
            out.result = r;
            out.row = row;
            break;
        }
        // A reply removed by another path since the fill is not brought back.
        if (m_db->recordsAffected() > 0)
            ++out.updated;
        // Listed even when the key was gone, so the mark is cleared rather than retried.
        written.push_back({row, 0});
    }

    const DbResult released = m_db->execute(QStringLiteral("RELEASE ") + SavepointName);
    // A failed release rolls back the whole pass and zeroes the counts. An earlier failure keeps
    // its own message, and the marks stay, so every row can be saved again.
    if (!released) {
        m_db->execute(QStringLiteral("ROLLBACK TO ") + SavepointName);
        m_db->execute(QStringLiteral("RELEASE ") + SavepointName);
        out.inserted = out.updated = out.deleted = 0;
        if (out.result.ok)
            out.result = released;
        return out;
    }
    // Keys and marks change only after the commit, so a rolled-back pass leaves the grid as it
    // was.
    for (const Written &w : written) {
        if (w.newKey != 0)
            sheet.setCellText(ColKey, w.row, QString::number(w.newKey));
        setRowModified(sheet, w.row, false);
    }
    return out;
}
