#pragma once

#include "data/GridSavePass.h"
#include "letters/LetterKind.h"

#include <QString>

#include <memory>

class Database;
class Sheet;

// Writes the changes of a control sheet grid (ControlSheetLayout) into the
// reply table by the rules of runGridSave (GridSavePass.h), the pass the
// record grids use:
//   key, hidden            -> the reply is deleted (the letter's line comes back empty at the next fill)
//   no key, hidden         -> nothing
//   not marked modified    -> nothing
//   key, marked            -> the reply is updated (a key no longer in the table is skipped)
//   no key, marked         -> a reply is added for the letter, unless nothing is typed in the row
// The letter's number and name are copied with every write.
//
// Typed values are checked first: an amount that is no number, a date that is
// no date, a text longer than its field stop the pass at that cell with a
// message in the program's words.
class ReplySaver
{
public:
    ReplySaver(std::shared_ptr<Database> db, LetterKind kind);

    GridSaveResult save(Sheet &sheet);

    static QString tooLongText(const QString &header, int maxLength);
    static QString noTableText();

private:
    std::shared_ptr<Database> m_db;
    LetterKind m_kind;
};
