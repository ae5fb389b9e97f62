#pragma once

#include "letters/LetterKind.h"

#include <QString>

#include <functional>
#include <vector>

class Database;
class MergeMap;
class MergeMaps;
class Sheet;

// The letter run (Generate1) of both letter windows: one copy of the letter
// template per record, below the template rows, filled with the engagement's
// and the record's values; each letter after the first starts a new printed
// page; at the end the template rows are hidden and the empty rows after the
// last letter are dropped.
//
// Counterparty letters take the ticked balances in letter-number order. Bank
// letters take every bank with a deposit, loan or item line in the order of
// their ClientID, numbered 0001, 0002, ..., and expand the template's marker
// rows into one line per deposit account, loan and item line
// (BankLetterLines; BankLineKinds lists the markers).
//
// The sheet's change notifications are batched for the whole run (repaint off).
// An error stops the run where it happens: the letters made so far stay, the
// template rows stay visible and the row count is not trimmed; the result
// carries the error's text for the window to show.
class LetterRun
{
public:
    // Who a letter of the run goes to, in the order the letters were made:
    // its number ("{发函编号}") and addressee ("{客户名称}") as merged.
    struct Letter
    {
        QString number;
        QString addressee;
    };

    // sheet: the letter sheet, its first maxRowLetter rows the template.
    // maps: the window's merge state; it keeps the engagement values and the
    // last record's values after the run.
    static RunResult Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps);
    static RunResult Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db);
    // The same, listing the letters made into made (emptied first).
    static RunResult Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                               std::vector<Letter> &made);

    // Chooses the letters of a run and adds values of their own: called with
    // each letter's key (the ARAP key of the balance, or the bank's ClientID)
    // and its record values once filled; false leaves the letter out. A left
    // out bank still counts for the numbering, so every letter made keeps the
    // number it has in the full run.
    using Filter = std::function<bool(qint64 key, MergeMap &record)>;
    static RunResult Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                               std::vector<Letter> &made, const Filter &filter);

    // The record queries.
    static QString counterpartyQuery();
    // The banks with a line to confirm (deposits, loans, items 3 to 14 as far
    // as the account set has their tables), by ClientID.
    static QString bankQuery(Database &db);

private:
    static RunResult generate(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                              std::vector<Letter> *made, const Filter *filter);
};
