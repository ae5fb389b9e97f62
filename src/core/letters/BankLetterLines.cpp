#include "letters/BankLetterLines.h"

#include "data/BankItemTables.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/MergeMaps.h"
#include "letters/RunSteps.h"
#include "letters/TemplateBlock.h"

#include <algorithm>

namespace {

bool hasSource(const std::vector<const BankLineKind *> &kinds, BankLineKind::Source source)
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const BankLineKind *k) { return k->source == source; });
}

// A struck-through cell: the "/" in its middle, whatever the column's alignment.
void strikeCell(Sheet &sheet, int col, int row, const QString &text)
{
    sheet.setCellText(col, row, text);
    sheet.modifyStyle(SheetRange(col, row, col, row), [](SheetStyle &s) { s.hAlign = HAlign::Center; });
}

// A marker row without a line: a note across the used columns from column
// 2, or the fill text in every cell of the line's layout.
void markEmpty(Sheet &sheet, int row, const BankLineKind &kind)
{
    const int columns = sheet.columnCount();
    if (!kind.noteWhenEmpty.isEmpty()) {
        if (columns - 2 >= 1)
            sheet.addCellSpan(2, row, columns - 2, 1);
        sheet.setCellText(2, row, kind.noteWhenEmpty);
        // The cells under the note still hold the line's placeholders; they
        // are not seen, but would travel into copies and exports.
        for (int c = 3; c < columns; ++c)
            sheet.setCellText(c, row, QString());
    } else {
        for (int c = 2; c <= columns; ++c) {
            if (sheet.cellText(c, row).isEmpty())
                continue;
            if (kind.fillWhenEmpty == BankLineKinds::strike())
                strikeCell(sheet, c, row, kind.fillWhenEmpty);
            else
                sheet.setCellText(c, row, kind.fillWhenEmpty);
        }
    }
    sheet.setCellText(1, row, QString());
}

// The rows right above a table's header that title it: rows with a text and
// without a line under any of their cells (a table's last line has one), at
// most three, so that a title never ends a page without its table.
int titleRows(const Sheet &sheet, int header, int first)
{
    int lead = 0;
    for (int r = header - 1; r >= first && lead < 3; --r, ++lead) {
        const std::vector<SheetCellText> texts = sheet.rowTexts(r);
        if (texts.empty())
            break;
        const bool ruled = std::any_of(texts.begin(), texts.end(), [&](const SheetCellText &t) {
            return sheet.cellStyle(t.col, r).borders[BorderBottom].line != BorderLine::None;
        });
        if (ruled)
            break;
    }
    return lead;
}

} // namespace

BankLetterLines::BankLetterLines(const Sheet &sheet, int templateRows, Database &db) : m_db(db)
{
    std::vector<const BankLineKind *> marked;
    for (int r = 1; r <= templateRows; ++r)
        if (const BankLineKind *k = BankLineKinds::ofMarker(sheet.cellText(1, r)))
            if (std::find(marked.begin(), marked.end(), k) == marked.end())
                marked.push_back(k);
    const std::vector<const BankItemTables::Table *> present = BankItemTables::present(db);
    auto add = [&](const BankLineKind *k, bool isMarked) {
        Lines l;
        l.kind = k;
        l.marked = isMarked;
        l.present = !k->item || std::find(present.begin(), present.end(), k->item) != present.end();
        l.fields = std::make_unique<RecordFields>(*k->rules);
        m_lines.push_back(std::move(l));
    };
    for (const BankLineKind *k : marked)
        add(k, true);
    const auto &all = BankLineKinds::all();
    if (!hasSource(marked, BankLineKind::Source::Deposits))
        add(&all[0], false);
    if (!hasSource(marked, BankLineKind::Source::Loans))
        add(&all[1], false);
}

Result<> BankLetterLines::load()
{
    for (Lines &l : m_lines) {
        l.banks.clear();
        l.rows = Recordset();
        if (!l.present)
            continue;
        l.rows = m_db.openRecordset(l.kind->allStatement());
        if (!l.rows.isOpen())
            return l.rows.openResult();
        if (Result<> bound = l.rows.requireFields({QStringLiteral("BankID")}); !bound)
            return bound;
        const int bankColumn = l.rows.fieldIndex(QStringLiteral("BankID"));
        int row = 0;
        for (l.rows.moveFirst(); !l.rows.eof(); l.rows.moveNext(), ++row) {
            auto &range = l.banks[l.rows.value(bankColumn).toLongLong()];
            if (range.second == 0)
                range.first = row;
            ++range.second;
        }
    }
    return {};
}

void BankLetterLines::select(qint64 bankId)
{
    for (Lines &l : m_lines)
        l.selected = l.banks.value(bankId, {0, 0});
}

int BankLetterLines::extraRows() const
{
    int extra = 0;
    for (const Lines &l : m_lines)
        extra += l.count() - 1;
    return extra;
}

Result<std::vector<LetterPager::Table>> BankLetterLines::expand(TemplateBlock &block, int first, MergeMaps &maps)
{
    // The marker rows in the merged copy; the lowest of each kind counts.
    Sheet &sheet = block.sheet();
    std::vector<std::pair<int, Lines *>> rows;
    for (Lines &l : m_lines) {
        if (!l.marked)
            continue;
        int at = 0;
        for (int r = first; r < first + block.templateRows(); ++r)
            if (BankLineKinds::ofMarker(sheet.cellText(1, r)) == l.kind)
                at = r;
        if (at > 0)
            rows.emplace_back(at, &l);
    }
    // From the top down: the lines a marker row becomes push the markers
    // below it down by as many rows.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<LetterPager::Table> tables;
    int shift = 0;
    for (auto &[row, lines] : rows) {
        const int firstLine = row + shift;
        if (Result<> r = expandAt(block, firstLine, *lines, maps); !r)
            return r.error();
        const int count = lines->count();
        tables.push_back({firstLine - 1, firstLine, firstLine + count - 1, 0});
        shift += count - 1;
    }
    // The titles, once every row is where it stays.
    for (LetterPager::Table &t : tables)
        t.lead = titleRows(sheet, t.header, first);
    return tables;
}

Result<> BankLetterLines::expandAt(TemplateBlock &block, int row, Lines &lines, MergeMaps &maps)
{
    Sheet &sheet = block.sheet();
    const BankLineKind &kind = *lines.kind;
    if (lines.lineCount() == 0) {
        markEmpty(sheet, row, kind);
        return {};
    }
    const int count = lines.count();
    const int columns = sheet.columnCount();
    // The cells of the line's layout: those with a text in the marker row.
    std::vector<int> valueCells;
    if (kind.strikeEmptyCells)
        for (int c = 2; c <= columns; ++c)
            if (!sheet.cellText(c, row).isEmpty())
                valueCells.push_back(c);
    if (count > 1)
        sheet.insertRows(row, count - 1);
    const int marker = row + count - 1;
    const std::vector<SheetSpan> spans = sheet.spansInRows(marker, marker);
    for (int r = row; r <= marker; ++r) {
        if (r != marker) {
            sheet.copyRowRange(marker, marker, r);
            for (const SheetSpan &s : spans)
                sheet.addCellSpan(s.col, r, s.cols, s.rows);
        }
        sheet.setCellText(1, r, QString());
    }
    lines.rows.moveTo(lines.selected.first);
    for (int r = row; r <= marker && !lines.rows.eof(); ++r, lines.rows.moveNext()) {
        const Result<> filled = RunSteps::fillRecord(*lines.fields, lines.rows, maps);
        if (!filled)
            return filled;
        block.mergeRow(r, maps);
        for (int c : valueCells)
            if (sheet.cellText(c, r).trimmed().isEmpty())
                strikeCell(sheet, c, r, BankLineKinds::strike());
    }
    return {};
}
