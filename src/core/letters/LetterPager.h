#pragma once

#include "base/Result.h"

#include <QString>

#include <vector>

class TemplateBlock;

// Splits a letter that is longer than a page, while the run makes it, so
// that every page of it says whose it is: before the first row that does not
// fit, a page break, a heading row with the letter's number and addressee,
// and, where a table continues over the break, the table's header row again.
// A table that would begin with its header alone at the foot of a page moves
// to the next page whole. Rows are never split.
//
// The page numbers of a letter ("第 x 页 共 y 页") come from the template's
// footer: the pages between two manual breaks are one letter's pages.
class LetterPager
{
public:
    // A table of the letter: its header row and its lines (sheet rows), and
    // how many rows above the header (its title) go to the next page with it.
    struct Table
    {
        int header = 0;
        int firstLine = 0;
        int lastLine = -1;
        int lead = 0;
    };

    // pageHeight: the twips a page holds for cells (PageLayout::cellAreaHeight).
    explicit LetterPager(int pageHeight) : m_pageHeight(pageHeight) {}

    // The last copy of the block, rows first to the end of the copy, one
    // letter; heading: its continuation heading text, already merged.
    // Inserting rows can fail only when the sheet cannot hold more.
    Result<> paginate(TemplateBlock &block, int first, std::vector<Table> tables, const QString &heading);

    // Height of the continuation heading row in twips.
    static constexpr int HeadingHeight = 420;

private:
    // Inserts the continuation rows before row; returns the rows inserted.
    Result<int> continueAt(TemplateBlock &block, int first, int row, const Table *table, const QString &heading);

    int m_pageHeight;
};
