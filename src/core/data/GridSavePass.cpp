#include "data/GridSavePass.h"

#include "data/Database.h"
#include "data/Savepoint.h"
#include "grid/Sheet.h"

#include <algorithm>
#include <vector>

namespace {

// What a written row leaves behind once the pass has been committed.
struct Written
{
    int row;
    qint64 newKey; // the key of a row that was added, else 0
};

// The text of a row's key (column 1), read in place: after the row header,
// the first text a row can hold.
QStringView keyTextOf(const Sheet &sheet, int row)
{
    for (const SheetCellText &t : sheet.rowTexts(row)) {
        if (t.col == 1)
            return t.text;
        if (t.col > 1)
            break;
    }
    return {};
}

// The rows of a big grid lie all over the heap, each a block, its list of
// texts and every text apart: visiting them in order waits on memory at
// every step. So each visit asks for the rows a little ahead, one level of
// that chain at a time: the block eight rows ahead, the list of texts four
// rows ahead (its block has arrived by then), the texts themselves two rows
// ahead. (Always inlined: GCC drops a call to a function that does nothing
// but prefetch.)
Q_ALWAYS_INLINE void prefetchAhead(const Sheet &sheet, int row)
{
#if defined(__GNUC__)
    const int last = sheet.rowCount();
    if (row + 8 <= last) {
        if (const Sheet::RowCells *cells = sheet.rowData(row + 8).cells.data())
            __builtin_prefetch(cells);
    }
    if (row + 4 <= last) {
        if (const Sheet::RowCells *cells = sheet.rowData(row + 4).cells.data()) {
            const char *texts = reinterpret_cast<const char *>(cells->texts.data());
            const std::size_t bytes = cells->texts.size() * sizeof(SheetCellText);
            for (std::size_t at = 0; at < bytes; at += 64)
                __builtin_prefetch(texts + at);
        }
    }
    if (row + 2 <= last) {
        if (const Sheet::RowCells *cells = sheet.rowData(row + 2).cells.data())
            for (const SheetCellText &t : cells->texts)
                __builtin_prefetch(t.text.constData());
    }
#else
    Q_UNUSED(sheet);
    Q_UNUSED(row);
#endif
}

} // namespace

GridSaveResult runGridSave(Database &db, const QString &savepointName, Sheet &sheet, int lastRow,
                           GridSaveTarget &target)
{
    GridSaveResult out;
    Database::Savepoint savepoint(db, savepointName);
    if (!savepoint.begun()) {
        out.result = savepoint.begun();
        return out;
    }

    std::vector<Written> written;
    const int last = std::min(lastRow, sheet.rowCount());
    for (int row = 1; row <= last; ++row) {
        prefetchAhead(sheet, row);
        const QStringView keyText = keyTextOf(sheet, row).trimmed();
        const bool hidden = sheet.isRowHidden(row);
        GridSaveTarget::RowWrite w;
        int *count = nullptr;
        if (keyText.isEmpty()) {
            if (hidden || (!target.addsUnmarkedRows() && !target.isMarked(sheet, row)))
                continue;
            w = target.add(sheet, row);
            count = &out.inserted;
        } else {
            bool numberOk = false;
            const qint64 key = keyText.toLongLong(&numberOk);
            if (!numberOk)
                continue;
            if (hidden) {
                w = target.remove(key);
                w.clearMark = false; // a deleted row stays hidden as it is
                count = &out.deleted;
            } else if (target.isMarked(sheet, row)) {
                w = target.change(sheet, row, key);
                count = &out.updated;
            } else {
                continue;
            }
        }
        if (!w.result) {
            out.result = w.result;
            out.col = w.col;
            out.row = row;
            break;
        }
        if (w.counted)
            ++*count;
        if (w.clearMark)
            written.push_back({row, w.newKey});
    }

    // What was written before a failure is kept: the savepoint is released
    // (committed) either way.
    if (const Result<> released = savepoint.release(); !released) {
        out.inserted = out.updated = out.deleted = 0;
        if (out.result.ok())
            out.result = released;
        return out;
    }

    // One change notice for all of them: a view repainted per row would
    // cost more than the save itself.
    Sheet::UpdateGuard batch(sheet);
    for (const Written &w : written) {
        prefetchAhead(sheet, w.row);
        if (w.newKey != 0)
            sheet.setCellText(1, w.row, QString::number(w.newKey));
        target.clearMark(sheet, w.row);
    }
    return out;
}
