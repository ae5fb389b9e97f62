#include "grid/PageLayout.h"

#include "base/Units.h"
#include "grid/PaperSizes.h"
#include "grid/Sheet.h"

#include <algorithm>

namespace {

// However large the margins, this much of the paper stays for the cells, so a
// typing slip in the page setup cannot leave a page without room.
constexpr int MinimumRoom = 720;

// Shrinks two opposite margins (negative ones count as 0) so that at least
// MinimumRoom is left between them on a paper side of the given length.
void clampMargins(int length, int &a, int &b)
{
    a = std::max(a, 0);
    b = std::max(b, 0);
    const int room = std::max(length - MinimumRoom, 0);
    if (a + b > room) {
        const qint64 sum = qint64(a) + b;
        a = int(qint64(a) * room / sum);
        b = int(qint64(b) * room / sum);
    }
}

} // namespace

PageLayout::PageLayout(const Sheet &sheet, const QPageSize &paper)
    : PageLayout(sheet, sheet.printSettings(), paper)
{
}

PageLayout::PageLayout(const Sheet &sheet, const SheetPrintSettings &settings, const QPageSize &paper)
    : m_settings(settings), m_paper(paper.isValid() ? paper : PaperSizes::pageSize(settings.paper))
{
    build(sheet);
}

void PageLayout::build(const Sheet &sheet)
{
    measurePaper(sheet);
    // The printed block: the used area (with whole merged cells) or the whole sheet.
    const QSize used = usedArea(sheet);
    int lastRow = sheet.rowCount();
    int lastCol = sheet.columnCount();
    if (m_settings.printUsedAreaOnly || used.height() < 1 || used.width() < 1) {
        // Nothing used: nothing to print either way.
        lastRow = used.height();
        lastCol = used.width();
    }
    m_rows = Band{1, lastRow};
    m_columns = Band{1, lastCol};
    m_rowBands.clear();
    m_columnBands.clear();
    m_bandStartsFull.clear();
    m_bandContinues.clear();
    if (lastRow < 1 || lastCol < 1)
        return;
    if (!buildRowBands(sheet, lastRow))
        return;
    if (!buildColumnBands(sheet, lastCol)) {
        m_rowBands.clear();
        m_bandStartsFull.clear();
        m_bandContinues.clear();
        return;
    }

    // The whole sheet prints, but pages that would only hold empty rows or
    // columns after the used area (the empty row and the narrow column the
    // letter runs leave at the end) are left out.
    while (m_rowBands.size() > 1 && m_rowBands.back().first > used.height()) {
        m_rowBands.pop_back();
        m_bandStartsFull.pop_back();
    }
    while (m_columnBands.size() > 1 && m_columnBands.back().first > used.width())
        m_columnBands.pop_back();
}

void PageLayout::measurePaper(const Sheet &sheet)
{
    // Millimetres are exact for the ISO sizes, points are rounded to whole ones.
    const QSizeF points = m_paper.size(QPageSize::Millimeter) * (72.0 / 25.4);
    int w = qRound(Units::pointsToTwips(points.width()));
    int h = qRound(Units::pointsToTwips(points.height()));
    if (isLandscape())
        std::swap(w, h);
    m_paperSize = QSize(w, h);
    int left = m_settings.marginLeft, right = m_settings.marginRight;
    int top = m_settings.marginTop, bottom = m_settings.marginBottom;
    clampMargins(w, left, right);
    clampMargins(h, top, bottom);
    m_printable = QRect(left, top, w - left - right, h - top - bottom);

    m_headerRowHeight = m_settings.printColHeaders ? std::max(sheet.rowHeight(0), 0) : 0;
    if (m_settings.printRowHeaders)
        m_headerColumnWidth = sheet.isColumnWidthSet(0) ? std::max(sheet.columnWidth(0), 0) : DefaultRowHeaderWidth;
    // Headers never take the whole page.
    m_headerRowHeight = std::min(m_headerRowHeight, m_printable.height() / 2);
    m_headerColumnWidth = std::min(m_headerColumnWidth, m_printable.width() / 2);
}

QSize PageLayout::usedArea(const Sheet &sheet)
{
    int usedRow = sheet.lastUsedRow(true);
    int usedCol = sheet.lastUsedColumn(true);
    const int textRow = usedRow, textCol = usedCol;
    // A merged cell anchored in the used area prints whole.
    for (const SheetSpan &s : sheet.spans()) {
        if (s.row > textRow)
            break;
        if (s.col <= textCol) {
            usedRow = std::max(usedRow, s.lastRow());
            usedCol = std::max(usedCol, s.lastCol());
        }
    }
    return QSize(std::min(usedCol, sheet.columnCount()), std::min(usedRow, sheet.rowCount()));
}

bool PageLayout::buildRowBands(const Sheet &sheet, int lastRow)
{
    // A new page at a manual break (a break on a hidden row moves on to the
    // next visible row) or when the next row does not fit any more.
    const int roomY = std::max(cellAreaHeight(), 1);
    const int defaultHeight = sheet.defaultRowHeight();
    int used = 0;
    bool pendingBreak = false;
    bool pendingContinues = false;
    Band band{0, -1};
    bool bandFull = false;
    bool bandContinues = false;
    for (int r = 1; r <= lastRow; ++r) {
        const Sheet::RowData &rd = sheet.rowData(r);
        if (rd.flags & Sheet::RowPageBreak) {
            pendingBreak = true;
            pendingContinues = rd.flags & Sheet::RowBreakContinues;
        }
        if (rd.flags & Sheet::RowHidden)
            continue;
        const int rh = rd.height < 0 ? defaultHeight : rd.height;
        if (band.first == 0) {
            band.first = r;
            used = rh;
            pendingBreak = false;
            pendingContinues = false;
            continue;
        }
        const bool full = used + rh > roomY;
        if (pendingBreak || full) {
            band.last = r - 1;
            m_rowBands.push_back(band);
            m_bandStartsFull.push_back(bandFull);
            m_bandContinues.push_back(bandContinues);
            bandFull = !pendingBreak && full;
            bandContinues = pendingBreak ? pendingContinues : full;
            band = Band{r, -1};
            used = rh;
            pendingBreak = false;
            pendingContinues = false;
        } else {
            used += rh;
        }
    }
    if (band.first == 0) // every row hidden
        return false;
    band.last = lastRow;
    m_rowBands.push_back(band);
    m_bandStartsFull.push_back(bandFull);
    m_bandContinues.push_back(bandContinues);
    return true;
}

bool PageLayout::buildColumnBands(const Sheet &sheet, int lastCol)
{
    // As wide as the room allows.
    const int roomX = std::max(cellAreaWidth(), 1);
    Band cols{0, -1};
    int width = 0;
    for (int c = 1; c <= lastCol; ++c) {
        if (sheet.isColumnHidden(c))
            continue;
        const int cw = std::max(sheet.columnWidth(c), 0);
        if (cols.first == 0) {
            cols.first = c;
            width = cw;
        } else if (width + cw > roomX) {
            cols.last = c - 1;
            m_columnBands.push_back(cols);
            cols = Band{c, -1};
            width = cw;
        } else {
            width += cw;
        }
    }
    if (cols.first == 0) // every column hidden
        return false;
    cols.last = lastCol;
    m_columnBands.push_back(cols);
    return true;
}

PageLayout::SectionPage PageLayout::sectionPage(int index) const
{
    const Page p = page(index);
    if (index < 0 || index >= pageCount())
        return {};
    int first = p.rowBand;
    while (first > 0 && m_bandContinues[size_t(first)])
        --first;
    int last = p.rowBand;
    while (last + 1 < int(m_rowBands.size()) && m_bandContinues[size_t(last + 1)])
        ++last;
    const int down = last - first + 1;
    return {p.columnBand * down + (p.rowBand - first) + 1, down * int(m_columnBands.size())};
}

PageLayout::Page PageLayout::page(int index) const
{
    Page p;
    if (index < 0 || index >= pageCount())
        return p;
    const int rowsCount = int(m_rowBands.size());
    p.rowBand = index % rowsCount;
    p.columnBand = index / rowsCount;
    const Band &rb = m_rowBands[size_t(p.rowBand)];
    const Band &cb = m_columnBands[size_t(p.columnBand)];
    p.firstRow = rb.first;
    p.lastRow = rb.last;
    p.firstColumn = cb.first;
    p.lastColumn = cb.last;
    return p;
}

std::vector<int> PageLayout::pageStartRows() const
{
    std::vector<int> out;
    out.reserve(m_rowBands.size());
    for (const Band &b : m_rowBands)
        out.push_back(b.first);
    return out;
}

std::vector<int> PageLayout::automaticBreakRows() const
{
    std::vector<int> out;
    for (size_t i = 1; i < m_rowBands.size(); ++i) {
        if (m_bandStartsFull[i])
            out.push_back(m_rowBands[i].first);
    }
    return out;
}

int PageLayout::nextPageBreakRow(int afterRow) const
{
    if (m_rowBands.size() < 2)
        return -1;
    auto it = std::upper_bound(m_rowBands.begin() + 1, m_rowBands.end(), afterRow,
                               [](int row, const Band &b) { return row < b.first; });
    return it == m_rowBands.end() ? -1 : it->first;
}

int PageLayout::pageLengthInRows() const
{
    if (m_rowBands.size() < 2)
        return 0;
    return m_rowBands[1].first - m_rowBands[0].first;
}

int PageLayout::rowBandOf(int row) const
{
    if (m_rowBands.empty() || row < m_rowBands.front().first || row > m_rowBands.back().last)
        return -1;
    auto it = std::upper_bound(m_rowBands.begin(), m_rowBands.end(), row,
                               [](int r, const Band &b) { return r < b.first; });
    return int(it - m_rowBands.begin()) - 1;
}
