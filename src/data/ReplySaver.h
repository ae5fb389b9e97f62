#pragma once

#include "data/DbResult.h"
#include "letters/LetterKind.h"

#include <QString>

#include <memory>

class Database;
class Sheet;

// Outcome of a save of a control sheet: success, or why it stopped and, when
// a cell is the reason, that cell.
struct ReplySaveResult
{
    DbResult result;
    int col = 0;
    int row = 0;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;

    explicit operator bool() const { return result.ok; }
    QString errorText() const { return result.errorText; }
};

// Writes the changes of a control sheet grid (ControlSheetLayout) into the
// reply table, row by row in grid order, with the marks of the record grids:
//   key, hidden            -> the reply is deleted (the letter's line comes back empty at the next fill)
//   no key, hidden         -> nothing
//   not marked modified    -> nothing
//   key, marked            -> the reply is updated (a key no longer in the table is skipped)
//   no key, marked         -> a reply is added for the letter, unless nothing is typed in the row
// The letter's number and name are copied with every write.
//
// Typed values are checked first: an amount that is no number, a date that is
// no date, a text longer than its field stop the pass at that cell with a
// message in the program's words. The rows before it stay written, that row
// and the rows after it keep their marks. The pass is one transaction,
// committed either way; written rows get their key and lose their mark.
class ReplySaver
{
public:
    ReplySaver(std::shared_ptr<Database> db, LetterKind kind);

    ReplySaveResult save(Sheet &sheet);

    static QString notANumberText(const QString &header, const QString &text);
    static QString notADateText(const QString &header, const QString &text);
    static QString tooLongText(const QString &header, int maxLength);
    static QString noTableText();

private:
    std::shared_ptr<Database> m_db;
    LetterKind m_kind;
};
