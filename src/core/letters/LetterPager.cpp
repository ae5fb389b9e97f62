#include "letters/LetterPager.h"

#include "grid/Sheet.h"
#include "letters/TemplateBlock.h"

#include <algorithm>

namespace {

int shownHeight(const Sheet &sheet, int row)
{
    return sheet.isRowHidden(row) ? 0 : sheet.rowHeight(row);
}

// The columns a heading spans: those of the widest merged range among the
// letter's first rows (its title), so it lines up with the letter's text.
std::pair<int, int> headingColumns(const Sheet &sheet, int first)
{
    std::pair<int, int> cols{1, std::max(1, sheet.columnCount() - 1)};
    int widest = 0;
    for (const SheetSpan &s : sheet.spansInRows(first, first + 3)) {
        if (s.cols > widest) {
            widest = s.cols;
            cols = {s.col, s.col + s.cols - 1};
        }
    }
    return cols;
}

} // namespace

Result<int> LetterPager::continueAt(TemplateBlock &block, int first, int row, const Table *table,
                                    const QString &heading)
{
    Sheet &sheet = block.sheet();
    const int count = table ? 2 : 1;
    const Result<> room = block.insertRows(row, count);
    if (!room)
        return room.error();
    // The heading takes the look of the letter's first text (its number),
    // aligned left across the letter.
    const auto [c1, c2] = headingColumns(sheet, first);
    int styleCol = c1;
    for (const SheetCellText &t : sheet.rowTexts(first)) {
        if (t.col >= 1) {
            styleCol = t.col;
            break;
        }
    }
    SheetStyle look = sheet.cellStyle(styleCol, first);
    look.hAlign = HAlign::Left;
    look.wordWrap = false;
    sheet.setCellStyle(SheetRange(c1, row, c2, row), look);
    if (c2 > c1)
        sheet.addCellSpan(c1, row, c2 - c1 + 1, 1);
    sheet.setCellText(c1, row, heading);
    sheet.setRowHeight(row, HeadingHeight);
    sheet.setRowPageBreak(row, true);
    sheet.setRowBreakContinues(row, true);
    if (table) {
        const int header = table->header; // above row, not moved by the insertion
        sheet.copyRowRange(header, header, row + 1);
        for (const SheetSpan &s : sheet.spansInRows(header, header))
            sheet.addCellSpan(s.col, row + 1, s.cols, s.rows);
        sheet.setRowPageBreak(row + 1, false);
    }
    return count;
}

Result<> LetterPager::paginate(TemplateBlock &block, int first, std::vector<Table> tables, const QString &heading)
{
    Sheet &sheet = block.sheet();
    int used = 0;
    // The first of the letter's own rows on the current page: it stays there
    // however tall it is, so a row taller than a page cannot break forever.
    int pageStart = first;
    for (int r = first; r <= block.rowsInUse(); ++r) {
        const int h = shownHeight(sheet, r);
        if (r == pageStart || used + h <= m_pageHeight) {
            used += h;
            continue;
        }
        // A table whose header or first line does not fit takes its header
        // and title along.
        const Table *inside = nullptr;
        int at = r;
        for (const Table &t : tables) {
            const int top = t.header - t.lead;
            if ((r == t.firstLine || (r >= top && r <= t.header)) && top > pageStart && top < r)
                at = top;
            else if (r == t.firstLine && t.header > pageStart && t.header < r)
                at = t.header;
            else if (r > t.firstLine && r <= t.lastLine)
                inside = &t;
        }
        const Result<int> inserted = continueAt(block, first, at, inside, heading);
        if (!inserted)
            return inserted.error();
        const int n = *inserted;
        for (Table &t : tables) {
            if (t.header - t.lead < at && t.header >= at)
                t.lead = 0; // the title stayed behind on the page before
            for (int *row : {&t.header, &t.firstLine, &t.lastLine}) {
                if (*row >= at)
                    *row += n;
            }
        }
        used = 0;
        for (int k = at; k < at + n; ++k)
            used += shownHeight(sheet, k);
        pageStart = at + n;
        r = at + n - 1; // the loop goes on with the row that did not fit
    }
    return {};
}
