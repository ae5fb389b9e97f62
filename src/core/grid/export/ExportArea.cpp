#include "grid/export/ExportArea.h"

#include "grid/Sheet.h"

#include <algorithm>

ExportArea::ExportArea(const Sheet &sheet) : m_sheet(sheet)
{
    m_lastRow = sheet.lastUsedRow(true);
    m_lastColumn = sheet.lastUsedColumn(true);
    for (const SheetSpan &s : sheet.spans()) {
        m_lastRow = std::max(m_lastRow, s.lastRow());
        m_lastColumn = std::max(m_lastColumn, s.lastCol());
    }
    m_lastRow = std::min(m_lastRow, sheet.rowCount());
    m_lastColumn = std::min(m_lastColumn, sheet.columnCount());

    m_shownRows.reserve(size_t(std::max(0, m_lastRow)));
    for (int r = 1; r <= m_lastRow; ++r) {
        if (!sheet.isRowHidden(r))
            m_shownRows.push_back(r);
    }
    for (int c = 1; c <= m_lastColumn; ++c) {
        if (sheet.isColumnHidden(c))
            continue;
        m_shownColumns.push_back(c);
        if (!sheet.columnHeaderText(c).isEmpty())
            m_hasCaptions = true;
    }
}

int ExportArea::countShown(const std::vector<int> &shown, int first, int last) const
{
    return int(std::upper_bound(shown.begin(), shown.end(), last)
               - std::lower_bound(shown.begin(), shown.end(), first));
}

int ExportArea::firstShown(const std::vector<int> &shown, int from) const
{
    auto it = std::lower_bound(shown.begin(), shown.end(), from);
    return it == shown.end() ? 0 : *it;
}

ExportArea::Piece ExportArea::piece(int col, int row) const
{
    Piece p;
    p.sourceCol = col;
    p.sourceRow = row;
    if (m_sheet.spans().empty())
        return p;
    const SheetSpanInfo info = m_sheet.cellSpan(col, row);
    if (!info.inSpan())
        return p;
    const SheetSpan &s = info.span;
    const int lastCol = std::min(s.lastCol(), m_lastColumn);
    const int lastRow = std::min(s.lastRow(), m_lastRow);
    p.sourceCol = s.col;
    p.sourceRow = s.row;
    if (col != firstShown(m_shownColumns, s.col) || row != firstShown(m_shownRows, s.row)) {
        p.kind = Piece::Covered;
        return p;
    }
    p.cols = countShown(m_shownColumns, s.col, lastCol);
    p.rows = countShown(m_shownRows, s.row, lastRow);
    p.kind = (p.cols > 1 || p.rows > 1) ? Piece::Anchor : Piece::Single;
    return p;
}

QString ExportArea::shownText(int col, int row) const
{
    return printable(m_sheet.displayText(col, row));
}

QString ExportArea::printable(const QString &text)
{
    const auto bad = [](const QChar *p, const QChar *end) {
        const char16_t u = p->unicode();
        if (u < 0x20)
            return u != u'\t' && u != u'\n' && u != u'\r';
        if (u == 0xFFFE || u == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(u))
            return p + 1 >= end || !QChar::isLowSurrogate(p[1].unicode());
        if (QChar::isLowSurrogate(u))
            return true; // a low surrogate is only fine after a high one (skipped below)
        return false;
    };
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *p = begin;
    for (; p < end; ++p) {
        if (QChar::isHighSurrogate(p->unicode()) && p + 1 < end && QChar::isLowSurrogate(p[1].unicode())) {
            ++p;
            continue;
        }
        if (bad(p, end))
            break;
    }
    if (p == end)
        return text; // the usual case: nothing to remove, no copy
    QString out;
    out.reserve(text.size());
    out.append(begin, p - begin);
    for (; p < end; ++p) {
        if (QChar::isHighSurrogate(p->unicode()) && p + 1 < end && QChar::isLowSurrogate(p[1].unicode())) {
            out.append(p, 2);
            ++p;
            continue;
        }
        if (!bad(p, end))
            out.append(*p);
    }
    return out;
}
