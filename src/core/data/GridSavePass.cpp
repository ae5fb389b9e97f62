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
        prefetchRowsAhead(sheet, row);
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
        prefetchRowsAhead(sheet, w.row);
        if (w.newKey != 0)
            sheet.setCellText(1, w.row, QString::number(w.newKey));
        target.clearMark(sheet, w.row);
    }
    return out;
}
