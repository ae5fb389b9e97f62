#pragma once

#include "data/Recordset.h"
#include "letters/BankLineKinds.h"
#include "letters/LetterPager.h"
#include "letters/RecordFields.h"

#include <QHash>

#include <memory>
#include <vector>

class Database;
class MergeMaps;
class Sheet;
class TemplateBlock;

// The lines of one bank's letter: which marker rows the template has, the
// bank's deposit, loan and item lines for each, and the rows they become.
//
// A template's marker rows are found once, in the template, and load() reads
// the lines of every bank for each of them at once, one query per table (a
// query per bank and table costs more than the letters themselves). Then for
// every bank select() picks its lines, extraRows() says how many rows its
// copy needs beyond the template, and expand() turns each marker row of the
// copy into its lines, the lowest marker of a kind counting. Deposits and
// loans are counted even without their marker row: a letter always has room
// for them (the rows stay empty at its end), as letters always had.
class BankLetterLines
{
public:
    BankLetterLines(const Sheet &sheet, int templateRows, Database &db);

    Result<> load();
    void select(qint64 bankId);
    int extraRows() const;
    // The copy of the template starts at first; returns each expanded
    // table's header and lines for the pager.
    Result<std::vector<LetterPager::Table>> expand(TemplateBlock &block, int first, MergeMaps &maps);

private:
    struct Lines
    {
        const BankLineKind *kind = nullptr;
        bool marked = false;  // the template has the marker row
        bool present = true;  // the account set has the item's table
        std::unique_ptr<RecordFields> fields;
        Recordset rows;                          // every bank's, by bank
        QHash<qint64, std::pair<int, int>> banks; // bank -> first row, rows
        std::pair<int, int> selected{0, 0};       // the current bank's
        int lineCount() const { return selected.second; }
        int count() const { return std::max(1, lineCount()); }
    };
    Result<> expandAt(TemplateBlock &block, int row, Lines &lines, MergeMaps &maps);

    Database &m_db;
    std::vector<Lines> m_lines;
};
