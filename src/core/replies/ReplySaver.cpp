#include "replies/ReplySaver.h"

#include "data/Database.h"
#include "data/GridSavePass.h"
#include "data/TypedCells.h"
#include "grid/Sheet.h"
#include "replies/AccountSetSchema.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ReplyStatements.h"
#include "replies/ReplyTable.h"

#include <QDate>


using namespace ControlSheetLayout;

namespace {

const QString SavepointName = QStringLiteral("reply_save");

// The values of one row in the order of typedColumns(), checked.
struct RowValues
{
    QVariantList values;
    int badCol = 0;
    QString error;
};

RowValues valuesOf(const Sheet &sheet, int row)
{
    RowValues out;
    for (int col : typedColumns()) {
        const QString text = sheet.cellText(col, row);
        const QString header = sheet.columnHeaderText(col);
        QVariant value;
        if (isCheck(col)) {
            const std::optional<double> v = sheet.cellValue(col, row);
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

// A copy of a text for a field of the given size.
QString fitted(const QString &text, int size)
{
    return text.size() > size ? text.left(size) : text;
}

} // namespace

ReplySaver::ReplySaver(std::shared_ptr<Database> db, LetterKind kind) : m_db(std::move(db)), m_kind(kind) {}

QString ReplySaver::tooLongText(const QString &header, int maxLength)
{
    return QStringLiteral("[%1]最多 %2 个字。").arg(header).arg(maxLength);
}

QString ReplySaver::noTableText()
{
    return QStringLiteral("帐套中没有回函情况表，而且无法添加（帐套文件可能是只读的），回函情况不能保存。");
}

namespace {

// The reply table as a control sheet writes it: one reply per letter line.
class ReplyTarget : public GridSaveTarget
{
public:
    ReplyTarget(Database &db, LetterKind kind)
        : m_db(db), m_kind(ReplyTable::kindCode(kind)), m_insert(ReplyStatements::insertReply()),
          m_update(ReplyStatements::updateReply())
    {
    }

    bool isMarked(const Sheet &sheet, int row) const override { return isRowModified(sheet, row); }
    void clearMark(Sheet &sheet, int row) const override { setRowModified(sheet, row, false); }
    bool addsUnmarkedRows() const override { return false; }

    RowWrite add(const Sheet &sheet, int row) override
    {
        RowWrite w = checked(sheet, row);
        if (!w.result)
            return w;
        if (!readRow(sheet, row).hasReplyData()) {
            w.counted = false; // nothing typed: nothing to keep, the mark goes
            return w;
        }
        const qint64 letterId = sheet.cellText(ColLetterId, row).trimmed().toLongLong();
        QVariantList params{m_kind, letterId, number(sheet, row), name(sheet, row)};
        params.append(m_values.values);
        w.result = m_db.execute(m_insert, params);
        if (w.result)
            w.newKey = m_db.lastInsertedKey();
        return w;
    }

    RowWrite change(const Sheet &sheet, int row, qint64 key) override
    {
        RowWrite w = checked(sheet, row);
        if (!w.result)
            return w;
        QVariantList params{number(sheet, row), name(sheet, row)};
        params.append(m_values.values);
        params.append(key);
        w.result = m_db.execute(m_update, params);
        // A reply removed by another path since the fill is not brought back.
        w.counted = m_db.recordsAffected() > 0;
        return w;
    }

    RowWrite remove(qint64 key) override
    {
        // The letter's line comes back empty at the next fill.
        RowWrite w;
        w.result = m_db.execute(QString::fromLatin1(ReplyStatements::DeleteReply), {key});
        w.counted = m_db.recordsAffected() > 0;
        return w;
    }

private:
    // The typed values of the row, in m_values, or the cell that refuses.
    RowWrite checked(const Sheet &sheet, int row)
    {
        RowWrite w;
        m_values = valuesOf(sheet, row);
        if (m_values.badCol > 0) {
            w.result = Result<>::failure(m_values.error, DbError::ConversionError);
            w.col = m_values.badCol;
        }
        return w;
    }
    // The letter's number and name are copied with every write.
    static QString number(const Sheet &sheet, int row) { return fitted(sheet.cellText(ColNo, row), 10); }
    static QString name(const Sheet &sheet, int row) { return fitted(sheet.cellText(ColName, row), 100); }

    Database &m_db;
    const int m_kind;
    const QString m_insert;
    const QString m_update;
    RowValues m_values;
};

} // namespace

GridSaveResult ReplySaver::save(Sheet &sheet)
{
    GridSaveResult out;
    if (!m_db || !m_db->isOpen()) {
        out.result = Result<>::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
        return out;
    }
    if (!AccountSetSchema::hasSecondRequests(*m_db)) {
        // An account set opened before the table could be added: try once more.
        if (!AccountSetSchema::ensureReplyTable(*m_db)) {
            out.result = Result<>::failure(noTableText(), DbError::TableNotFound);
            return out;
        }
    }
    ReplyTarget target(*m_db, m_kind);
    return runGridSave(*m_db, SavepointName, sheet, sheet.rowCount(), target);
}
