/*
 * Decides which control-sheet lines may get a second request and records how it was sent. choose
 * filters the rows through refusal. record loads the control sheet into a fresh grid and lets
 * recordInGrid write the date and method into the matching rows and mark them modified. It then
 * hands the grid to ReplySaver, all inside one savepoint.
 */
#include "replies/SecondRequest.h"

#include "data/Database.h"
#include "data/Savepoint.h"
#include "grid/Sheet.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ReplySaver.h"

using namespace ControlSheetLayout;

SecondRequest::Refusal SecondRequest::refusal(const ControlRow &row)
{
    // The checks run in this order, so a cancelled letter that was also answered is reported as
    // cancelled.
    if (!row.active)
        return Refusal::Cancelled;
    if (row.replied)
        return Refusal::Replied;
    // A reminder of a letter that never went out would remind of nothing.
    if (row.sendDate.trimmed().isEmpty())
        return Refusal::NotSent;
    return Refusal::None;
}

QString SecondRequest::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Cancelled: return QStringLiteral("已取消发函");
    case Refusal::Replied: return QStringLiteral("已回函");
    case Refusal::NotSent: return QStringLiteral("尚未记录第一次发函日期");
    case Refusal::None: break;
    }
    return {};
}

SecondRequest::Choice SecondRequest::choose(const QList<ControlRow> &rows, const QSet<qint64> &selected)
{
    Choice out;
    for (const ControlRow &row : rows) {
        // With a selection, rows outside it are ignored; an empty selection makes every row a
        // candidate.
        if (!selected.isEmpty() && !selected.contains(row.letterId))
            continue;
        const Refusal why = refusal(row);
        // Unasked, a letter whose alternative procedure is done needs no
        // reminder; chosen by the user, it gets one.
        if (selected.isEmpty() && why == Refusal::None && !row.altProcedure.trimmed().isEmpty())
            continue;
        // An unasked run drops refused rows silently; only a chosen row gets a line in skipped, or
        // just its name when the letter has no number.
        if (why == Refusal::None) {
            out.letters.append(row);
        } else if (!selected.isEmpty()) {
            const QString who = row.letterNo.isEmpty() ? row.name : row.letterNo + u' ' + row.name;
            out.skipped << who + QStringLiteral("：") + refusalText(why);
        }
    }
    return out;
}

QSet<qint64> SecondRequest::keysOf(const QList<ControlRow> &letters)
{
    QSet<qint64> keys;
    for (const ControlRow &row : letters)
        keys.insert(row.letterId);
    return keys;
}

int SecondRequest::recordInGrid(Sheet &grid, const QSet<qint64> &letterIds, const Sending &sending)
{
    const Sheet::UpdateGuard batch(grid);
    int written = 0;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        // A hidden row would be deleted by the save (see ReplySaver), so writing to it would be
        // lost; rows carrying CancelledMark are left as they are.
        if (grid.isRowHidden(row) || grid.rowItemData(row) == CancelledMark)
            continue;
        // A letter id cell that is empty or not a number reads as 0, so it matches only if 0 is in
        // letterIds.
        if (!letterIds.contains(grid.cellText(ColLetterId, row).trimmed().toLongLong()))
            continue;
        grid.setCellText(ColSecondDate, row, sending.date.toString(QStringLiteral("yyyy-MM-dd")));
        grid.setCellText(ColSecondMethod, row, sending.method);
        updateComputed(grid, row);
        // Without this mark ReplySaver passes the row over, and the new date and method would
        // never reach the table.
        setRowModified(grid, row, true);
        ++written;
    }
    return written;
}

Result<int> SecondRequest::record(const std::shared_ptr<Database> &db, LetterKind kind, const QSet<qint64> &letterIds,
                                  const Sending &sending)
{
    if (!db || !db->isOpen())
        return Failure{QStringLiteral("没有打开的帐套。")};
    // The grid's save keeps the rows before a failure; here it is all or nothing.
    Database::Savepoint all(*db, QStringLiteral("second_requests"));
    // If the savepoint cannot begin, nothing has been written yet.
    if (!all.begun())
        return all.begun().error();
    // The grid is filled from the table itself, so each row carries its stored reply key: the save
    // updates existing replies and adds new ones for letters without one.
    const Result<QList<ControlRow>> rows = ControlSheet::load(*db, kind);
    if (!rows)
        return rows.error();
    Sheet grid;
    setUp(grid, kind);
    fill(grid, *rows);
    const int written = recordInGrid(grid, letterIds, sending);
    const GridSaveResult saved = ReplySaver(db, kind).save(grid);
    // An early return skips release, so the rows saved so far are not kept.
    if (!saved.result)
        return saved.result.error();
    if (Result<> released = all.release(); !released)
        return released.error();
    return written;
}
