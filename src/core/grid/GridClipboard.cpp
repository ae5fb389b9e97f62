/*
 * Converts between grid blocks and tab-separated clipboard text, and writes users' entries into
 * cells. blockText turns the visible cells into text, quoting cells through appendCell; parseText
 * reads such text back, using readQuoted for quoted cells. pasteText walks the parsed rows over
 * the visible rows and columns and writes each value through isCellWritable and cellEntry.
 * clearBlock applies the same rules with an empty entry. pasteLastRow repeats pasteText's row walk
 * without writing, so a caller can grow the grid first.
 */
#include "grid/GridClipboard.h"

#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

#include <QClipboard>
#include <QGuiApplication>

namespace GridClipboard {

namespace {

// A quote inside a cell does not force quoting, because parseText treats a quote as opening only
// at the start of a cell: 5"3 is written and read back as 5"3.
bool needsQuotes(const QString &cell)
{
    return cell.startsWith(u'"') || cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r');
}

void appendCell(QString &out, const QString &cell)
{
    if (!needsQuotes(cell)) {
        out += cell;
        return;
    }
    // Each inner quote is doubled: the cell "a becomes """a", which readQuoted turns back into "a.
    out += u'"';
    for (QChar ch : cell) {
        if (ch == u'"')
            out += u'"';
        out += ch;
    }
    out += u'"';
}

bool isLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r';
}

// Reads one quoted cell starting at the opening quote text[i]; on success
// returns the cell and moves i past the closing quote (and anything up to
// the next separator, kept as written). No closing quote: nullopt.
std::optional<QString> readQuoted(const QString &text, qsizetype &i)
{
    QString cell;
    // Scanning starts after the opening quote. A doubled quote adds one quote to the cell and
    // skips both characters.
    qsizetype j = i + 1;
    const qsizetype n = text.size();
    while (j < n) {
        const QChar ch = text.at(j);
        if (ch == u'"') {
            if (j + 1 < n && text.at(j + 1) == u'"') {
                cell += u'"';
                j += 2;
                continue;
            }
            ++j;
            // Text after the closing quote up to the separator belongs to the cell.
            while (j < n && text.at(j) != u'\t' && !isLineBreak(text.at(j)))
                cell += text.at(j++);
            // With "a"b the cell is ab, and i stops at the tab or line break, which parseText then
            // handles as a separator.
            i = j;
            return cell;
        }
        cell += ch;
        ++j;
    }
    // The caller then reads the quote as plain text: "a followed by a tab and b gives the cells "a
    // and b.
    return std::nullopt;
}

bool isWritableStyle(const SheetStyle &s)
{
    return !s.locked && s.type != CellType::StaticText;
}

int nextVisibleRow(const Sheet &sheet, int row)
{
    // Returns rowCount() + 1 when every row from row on is hidden, so callers must check the
    // bound.
    while (row <= sheet.rowCount() && sheet.isRowHidden(row))
        ++row;
    return row;
}

int nextVisibleColumn(const Sheet &sheet, int col)
{
    while (col <= sheet.columnCount() && sheet.isColumnHidden(col))
        ++col;
    return col;
}

} // namespace

QString blockText(const Sheet &sheet, const SheetRange &block)
{
    // Without a resolved block the text is empty. Resolved coordinates below 1 are raised to 1.
    const std::optional<SheetRange> b = sheet.resolve(block);
    QString out;
    if (!b)
        return out;
    const int c1 = std::max(b->col1, 1), r1 = std::max(b->row1, 1);
    // The visible columns are gathered once, so every row gets the same number of tabs even where
    // its cells are empty.
    std::vector<int> cols;
    for (int c = c1; c <= b->col2; ++c) {
        if (!sheet.isColumnHidden(c))
            cols.push_back(c);
    }
    if (cols.empty())
        return out;
    for (int r = r1; r <= b->row2; ++r) {
        if (sheet.isRowHidden(r))
            continue;
        // rowTexts lists only cells that hold text. The iterator only moves forward, so each
        // column's text is found when the list runs in ascending column order.
        const std::vector<SheetCellText> &texts = sheet.rowTexts(r);
        auto it = texts.begin();
        bool first = true;
        for (int c : cols) {
            if (!first)
                out += u'\t';
            first = false;
            while (it != texts.end() && it->col < c)
                ++it;
            if (it != texts.end() && it->col == c)
                appendCell(out, it->text);
        }
        // Every row ends with CR LF, the last one too. parseText drops that final break, so
        // copying two rows and pasting them gives two rows, not three.
        out += QLatin1String("\r\n");
    }
    return out;
}

QList<QStringList> parseText(const QString &text)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList row;
    QString cell;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A quote opens a quoted cell only at the start of a cell. Elsewhere it is an ordinary
    // character.
    bool atCellStart = true;
    while (i < n) {
        const QChar ch = text.at(i);
        if (atCellStart && ch == u'"') {
            qsizetype j = i;
            if (std::optional<QString> quoted = readQuoted(text, j)) {
                cell = *quoted;
                i = j;
                atCellStart = false;
                continue;
            }
        }
        atCellStart = false;
        if (ch == u'\t') {
            row << cell;
            cell.clear();
            atCellStart = true;
            ++i;
        } else if (isLineBreak(ch)) {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
            atCellStart = true;
            // CR LF is one break, while a lone CR or LF is one break each.
            i += (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
            // Only one trailing break is swallowed: "a\n\n" gives the rows [a] and [""].
            if (i >= n)
                return rows; // the line break ended the last row
        } else {
            cell += ch;
            ++i;
        }
    }
    // Text without a final break ends here: "a" gives [[a]], and "a\t" gives [[a, ""]].
    row << cell;
    rows << row;
    return rows;
}

bool isCellWritable(const Sheet &sheet, int col, int row)
{
    // Sheet coordinates are 1-based.
    if (col < 1 || row < 1 || col > sheet.columnCount() || row > sheet.rowCount())
        return false;
    if (!isWritableStyle(sheet.cellStyle(col, row)))
        return false;
    // A cell covered by a span anchored in another cell is refused, but the anchor cell itself can
    // be written.
    return sheet.cellSpan(col, row).status != SpanStatus::Inside;
}

std::optional<QString> cellEntry(const Sheet &sheet, int col, int row, const QString &text)
{
    const SheetStyle &s = sheet.cellStyle(col, row);
    switch (s.type) {
    case CellType::Number:
        // A blank entry clears a number cell.
        if (text.trimmed().isEmpty())
            return QString();
        // "(5)" parses to -5 and is stored as "-5". "12%" is stored as "0.12".
        if (const std::optional<double> v = NumberFormat::parse(text))
            return NumberFormat::plain(*v);
        return std::nullopt;
    case CellType::CheckBox: {
        const QString t = text.trimmed();
        bool on = false;
        // A number ticks the box unless it is zero: "2" gives "1" and "0.0" gives "0". Anything
        // else unrecognised, including empty text, gives "0".
        if (const std::optional<double> v = NumberFormat::parse(t))
            on = *v != 0;
        else
            on = t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                 || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("是")
                 || t == QStringLiteral("√") || t == QStringLiteral("✓");
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }
    case CellType::Edit:
        // A maxLength of 0 or less means no limit. The cut counts UTF-16 units.
        return s.maxLength > 0 ? text.left(s.maxLength) : text;
    default:
        return text;
    }
}

CellList pasteText(Sheet &sheet, int col, int row, const QString &text)
{
    CellList changed;
    const QList<QStringList> rows = parseText(text);
    int r = nextVisibleRow(sheet, row);
    for (const QStringList &cells : rows) {
        if (r > sheet.rowCount() || r < 1)
            break;
        int c = nextVisibleColumn(sheet, col);
        for (const QString &value : cells) {
            if (c > sheet.columnCount() || c < 1)
                break;
            // A cell that is not writable still uses up its value, and the next value goes to the
            // next column.
            if (isCellWritable(sheet, c, r)) {
                // A number cell given text that is no number keeps the text as typed.
                const QString entry = cellEntry(sheet, c, r, value).value_or(value);
                // Unchanged cells are not reported, so an undo step records only real changes.
                if (sheet.cellText(c, r) != entry) {
                    sheet.setCellText(c, r, entry);
                    changed.emplace_back(c, r);
                }
            }
            // With column 4 hidden, pasting "1\t2" at column 3 writes 1 into column 3 and 2 into
            // column 5.
            c = nextVisibleColumn(sheet, c + 1);
        }
        r = nextVisibleRow(sheet, r + 1);
    }
    return changed;
}

int pasteLastRow(const Sheet &sheet, int row, const QString &text)
{
    // The whole text is parsed only to count its rows.
    const qsizetype n = parseText(text).size();
    if (n == 0)
        return 0;
    int r = nextVisibleRow(sheet, row);
    // Three rows pasted at row 5 with row 6 hidden land on rows 5, 7 and 8, so the result is 8.
    // Past the row count nothing is hidden, so the count runs on.
    for (qsizetype i = 1; i < n; ++i)
        r = nextVisibleRow(sheet, r + 1);
    return r;
}

CellList clearBlock(Sheet &sheet, const SheetRange &block)
{
    CellList changed;
    const std::optional<SheetRange> b = sheet.resolve(block);
    if (!b)
        return changed;
    const int c1 = std::max(b->col1, 1), r1 = std::max(b->row1, 1);
    for (int r = r1; r <= b->row2; ++r) {
        if (sheet.isRowHidden(r))
            continue;
        // Only a cell holding a text can change (an empty check box is unticked already).
        std::vector<int> cols;
        // The columns are gathered before any write, because setCellText changes the row whose
        // texts are listed here.
        for (const SheetCellText &t : sheet.rowTexts(r)) {
            if (t.col >= c1 && t.col <= b->col2)
                cols.push_back(t.col);
        }
        for (int c : cols) {
            if (sheet.isColumnHidden(c) || !isCellWritable(sheet, c, r))
                continue;
            // The empty entry stores "0" in a check box and an empty text elsewhere.
            const QString entry = cellEntry(sheet, c, r, QString()).value_or(QString());
            if (sheet.cellText(c, r) != entry) {
                sheet.setCellText(c, r, entry);
                changed.emplace_back(c, r);
            }
        }
    }
    return changed;
}

QString systemText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Without an application clipboard, the text is empty and setting it does nothing.
    return clipboard ? clipboard->text() : QString();
}

void setSystemText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace GridClipboard
