#pragma once

#include "data/GridSavePass.h"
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

// The write-back pass of the input windows, without any window: every
// recorded change of a grid (its Sheet) goes into one table of the account
// set by the rules of runGridSave (GridSavePass.h). Column c shows field
// c - 1 of the table (column 1 = the key, never written). A failure (a
// required field left empty, a value the field cannot take, a database
// error) stops the pass at that row, with the cell at fault.
class RecordSaver
{
public:
    RecordSaver(std::shared_ptr<Database> db, QString tableName);

    GridSaveResult save(Sheet &sheet, const RecordSaveRules &rules);

    // The message for a required value left empty: "尚未输入[" + header + "]".
    static QString missingValueText(const QString &header);

private:
    std::shared_ptr<Database> m_db;
    QString m_tableName;
};
