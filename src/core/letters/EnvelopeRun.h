#pragma once

#include "letters/LetterKind.h"
#include "letters/LetterRun.h"

#include <QString>

#include <functional>
#include <vector>

class Database;
class MergeMaps;
class Sheet;

// How many rows of the sheet one printed page holds, as its print layout
// breaks the sheet now (template rows hidden, no manual breaks among the
// envelopes). 0 or less when it cannot tell; then no page breaks are set.
// The window and the command-line tool plug in the page layout here.
using PageLengthRows = std::function<int(const Sheet &)>;

// The envelope run (Generate2) of both letter windows: one copy of the
// envelope template per record, below the template rows, filled with the
// engagement's and the record's values, then page breaks so that a printed
// page holds whole envelopes only; on envelope paper each envelope is a
// page of its own (A4 holds three of our envelopes).
//
// Counterparty envelopes: the ticked balances whose counterparty is in the
// master, in letter-number order. Bank envelopes: the banks of the bank
// letters in the same order (by ClientID), numbered like them.
//
// Errors stop the run as in the letter run: envelopes made so far stay, the
// template rows stay visible, the row count is not trimmed.
class EnvelopeRun
{
public:
    static RunResult Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                               const PageLengthRows &pageLength);
    static RunResult Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db,
                               const PageLengthRows &pageLength);
    // The same, listing whom each envelope goes to into made (emptied first).
    static RunResult Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                               const PageLengthRows &pageLength, std::vector<LetterRun::Letter> &made);

    // The page-break pass on a generated envelope sheet: the page length is
    // rounded down to whole envelopes of templateRows rows, and a break is set
    // before every envelope that begins a new page. A page shorter than one
    // envelope sets none. Returns the rows that got a break.
    static std::vector<int> setPageBreaks(Sheet &sheet, int templateRows, int pageLengthRows);

    // The page length that the sheet's own print layout gives on the paper of
    // its print settings: the rows from the start of the first printed page
    // to the start of the second (the hidden template rows not counted); 0
    // when everything fits on one page. What the command-line tool passes as
    // pageLength.
    static int printedPageLength(const Sheet &sheet);

    // The page length the page-break pass uses: on envelope paper one
    // envelope (templateRows), on other paper what pageLength tells.
    static int envelopePageLength(const Sheet &sheet, int templateRows, const PageLengthRows &pageLength);

    // The record queries.
    static QString counterpartyQuery();
    // The banks of the bank letters, in their order (LetterRun::bankQuery).
    static QString bankQuery(Database &db);

private:
    static RunResult generate(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                              const PageLengthRows &pageLength, std::vector<LetterRun::Letter> *made);
};
