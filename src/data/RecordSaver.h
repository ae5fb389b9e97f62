#pragma once

#include "data/DbResult.h"
#include "data/RecordMarks.h"

#include <QString>
#include <QStringList>

#include <memory>

class Database;
class Sheet;

// How one input window writes its grid back.
struct RecordSaveRules
{
    // Hidden columns from column 2 on: the master editor and the balances
    // window write them into new records only, from the column's item data
    // (the Type of a new client); the deposit and loan windows always write
    // them from the cell (the BankID that ties a row to its bank).
    enum class HiddenColumns { NewRecordsFromItemData, AlwaysFromCell };
    // Values: the master editor writes every field from the cell text; the
    // other windows write Double fields from the cell's plain numeric value
    // and Date fields from the date the cell holds; a cell that holds no
    // number or no date (one that does not exist, like 2025-02-30) stops the
    // save at that cell.
    enum class Values { Text, Typed };

    RecordMarkStore marks = RecordMarkStore::RowHeader;
    HiddenColumns hiddenColumns = HiddenColumns::NewRecordsFromItemData;
    Values values = Values::Typed;
    int lastRow = 0;            // rows 1..lastRow are visited (the master editor leaves out its entry row)
    QStringList requiredFields; // field names (any letter case) that must not be empty

    // The rules of the four input windows.
    // Master editor: marks in item data, Type of new rows from the column's
    // item data, every value as text; its entry row is not visited.
    static RecordSaveRules masterEditor(int lastRow, const QStringList &requiredFields);
    // Balances: marks in the row header, ClientID never written (no new rows),
    // numbers as numbers.
    static RecordSaveRules balances(int lastRow);
    // Deposits and loans: marks in the row header, the hidden BankID always
    // written, numbers as numbers, dates as dates.
    static RecordSaveRules bankLines(int lastRow);
};

// Outcome of a save: success, or the reason it stopped and, when the reason
// is a cell (a missing required value, a number or a date that is none), that cell.
struct RecordSaveResult
{
    DbResult result;
    int col = 0; // the cell to put the cursor on; 0 when the failure is no cell's
    int row = 0;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;

    explicit operator bool() const { return result.ok; }
    bool ok() const { return result.ok; }
    QString errorText() const { return result.errorText; }
};

// The write-back pass of the input windows, without any window: every
// recorded change of a grid (its Sheet) goes into one table of the account
// set, row by row in grid order.
//
// The grid records changes as marks: column 1 holds the record's key (empty
// for a row not yet in the table), a deleted row is hidden, a changed row
// carries the modified mark. Column c shows field c - 1 of the table (column
// 1 = the key, never written).
//
// Per row (rows 1..rules.lastRow):
//   key, hidden            -> the record is deleted (a key no longer in the table is skipped)
//   key, visible, marked   -> the record is updated from the row (unless its key is gone)
//   key, visible, unmarked -> nothing
//   no key, hidden         -> nothing (added and deleted before it was ever written)
//   no key, visible        -> a new record from the row
// Each written row gets its mark cleared, and a new row its key, so that a
// second save after a failure neither loses nor repeats anything.
//
// A failure (a required field left empty, a value the field cannot take, a
// database error) stops the pass at that row: the rows before it stay
// written, the failing row and the rows after it are not, and their marks
// stay. The whole pass is one transaction, committed when it ends either way,
// so a save of many rows costs one write to disk instead of one per row.
class RecordSaver
{
public:
    RecordSaver(std::shared_ptr<Database> db, QString tableName);

    RecordSaveResult save(Sheet &sheet, const RecordSaveRules &rules);

    // The message for a required value left empty: "尚未输入[" + header + "]".
    static QString missingValueText(const QString &header);
    // The message for text in a number column that is no number.
    static QString notANumberText(const QString &header, const QString &text);
    // The message for text in a date column that is no date.
    static QString notADateText(const QString &header, const QString &text);

private:
    std::shared_ptr<Database> m_db;
    QString m_tableName;
};
