#pragma once

#include "data/DbError.h"

#include <QString>

class Database;
class Sheet;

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
