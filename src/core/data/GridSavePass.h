#pragma once

#include "data/DbError.h"
#include "grid/Sheet.h"

#include <QString>

class Database;

// Outcome of writing a grid back: success, or why it stopped and, when a cell
// is the reason (a missing required value, a number or a date that is none),
// that cell; and what was written.
struct GridSaveResult
{
    Result<> result;
    int col = 0; // the cell to put the cursor on; 0 when the failure is no cell's
    int row = 0;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;

    explicit operator bool() const { return result.ok(); }
    bool ok() const { return result.ok(); }
    QString errorText() const { return result.errorText(); }
};

// The table a grid is written into, as the pass asks it for one row at a time.
class GridSaveTarget
{
public:
    // What writing one row did.
    struct RowWrite
    {
        Result<> result;        // a failure stops the pass at this row
        int col = 0;            // the cell at fault, if any
        bool counted = true;    // a record was added, changed or deleted
        bool clearMark = true;  // the row is saved: its mark goes
        qint64 newKey = 0;      // the key of an added record
    };

    virtual ~GridSaveTarget() = default;
    virtual bool isMarked(const Sheet &sheet, int row) const = 0;
    virtual void clearMark(Sheet &sheet, int row) const = 0;
    // Whether a visible row without a key is added even when it carries no
    // mark (a record grid's new rows) or only when marked (a control sheet).
    virtual bool addsUnmarkedRows() const = 0;
    virtual RowWrite add(const Sheet &sheet, int row) = 0;
    virtual RowWrite change(const Sheet &sheet, int row, qint64 key) = 0;
    virtual RowWrite remove(qint64 key) = 0;
};

// Writes every recorded change of a grid into its table, row by row in grid
// order (rows 1..lastRow). The grid records changes as marks: column 1 holds
// the record's key (empty for a row not yet in the table; a text that is no
// number is no key of ours and the row is left alone), a deleted row is
// hidden, a changed row is marked.
//   key, hidden             -> remove
//   key, visible, marked    -> change
//   key, visible, unmarked  -> nothing
//   no key, hidden          -> nothing (added and deleted before it was written)
//   no key, visible         -> add (unmarked rows only when the target says so)
// A failure stops the pass at that row: the rows before it stay written, that
// row and the rows after it keep their marks. The pass is one savepoint,
// released either way, so a save of many rows costs one write to disk. Once
// it is released, written rows lose their mark and added rows get their key,
// so that a second save after a failure neither loses nor repeats anything.
GridSaveResult runGridSave(Database &db, const QString &savepointName, Sheet &sheet, int lastRow,
                           GridSaveTarget &target);

// The rows of a big grid lie all over the heap, each a block, its list of
// texts and every text apart: a loop over all of them in order waits on
// memory at every row. Called for each row it visits, this asks for the rows
// a little ahead, one level of that chain at a time: the block eight rows
// ahead, the list of texts four rows ahead (its block has arrived by then),
// the texts themselves two rows ahead. (Always inlined: GCC drops a call to
// a function that does nothing but prefetch.)
Q_ALWAYS_INLINE void prefetchRowsAhead(const Sheet &sheet, int row)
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
