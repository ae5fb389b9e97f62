/*
 * Turns one worksheet part's XML into the rows and merges of a LedgerTable. read wraps the part's
 * device in a QXmlStreamReader and hands it to readCells, which tracks the current row and column
 * from <row> and <c> elements, with or without r references, and collects <mergeCell> ranges.
 * cellText turns each cell's value into display text through its type and cell format, and place
 * stores it. The limits, shared strings, styles and Taken counters are shared with the rest of the
 * read, so cells and text add up across all sheets. m_cellRow is set while a cell is read, so that
 * a fault found by the device can name the row.
 */
#include "import/XlsxSheetReader.h"

#include "import/XlsxMessages.h"
#include "import/XlsxPartDevice.h"
#include "import/XlsxReader.h"

#include <QXmlStreamReader>

#include <cmath>

namespace XlsxReader::detail {

namespace {

QString numberText(const QString &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that does not parse, or parses to infinity or NaN, is kept as written.
    if (!ok || !std::isfinite(d))
        return v;
    return LedgerFile::numberText(d);
}

// "BC12" → row 11, column 54 (from 0); false when it is no reference or lies
// outside the limits.
enum class RefResult { Ok, Bad, TooFar };
// Letters are read as a base-26 count from 1 (A=1, Z=26, AA=27), then digits as the row from 1:
// AA3 gives 1·26+1 = 27, so column 26, and row 2. Each loop checks the limit as it adds, so a long
// run of letters or digits stops at TooFar before the count can overflow. row and column are
// written only on Ok.
RefResult parseRef(QStringView ref, int &row, int &column, const LedgerLimits &limits)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Only ASCII letters count, lower case taken as upper; any other letter ends the loop short of
    // the end, so the reference comes out Bad.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > limits.maxColumns)
            return RefResult::TooFar;
        ++i;
    }
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > limits.maxRows)
            return RefResult::TooFar;
        ++i;
    }
    // Bad when there are no letters, no digits, a row of 0 ("A0"), or anything after the digits.
    if (c == 0 || r == 0 || i != ref.size() || digits == i)
        return RefResult::Bad;
    row = int(r - 1);
    column = int(c - 1);
    return RefResult::Ok;
}

} // namespace

Result<> SheetReader::read(PartDevice &device, const QString &part, LedgerTable &table)
{
    QXmlStreamReader xml(&device);
    // When readCells fails inside a cell it leaves m_cellRow at that cell's row; the LongRun check
    // below reads it.
    const Result<> read = readCells(xml, part, table);
    // A text without end inside a cell is that cell's too long text.
    if (device.fault() == PartDevice::Fault::LongRun && m_cellRow >= 0)
        return Result<>::failure(LedgerFile::tooLongField(m_cellRow + 1, m_limits.maxFieldChars));
    // A device fault is reported ahead of whatever readCells returned.
    if (device.fault() != PartDevice::Fault::None)
        return Result<>::failure(device.faultText());
    if (!read)
        return read;
    // outcome is consulted only once the device and readCells have both come through without
    // fault.
    return outcome(device, xml, part);
}

Result<> SheetReader::readCells(QXmlStreamReader &xml, const QString &part, LedgerTable &table)
{
    // Both counters start at -1, so a first <row> or <c> without r lands on index 0.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        const auto a = xml.attributes();
        if (name == u"row") {
            const QStringView r = a.value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const qint64 n = r.toLongLong(&ok);
                // r must be a whole number from 1; one past maxRows is reported as too many rows,
                // not as a broken part.
                if (!ok || n < 1)
                    return Result<>::failure(broken(part));
                if (n > m_limits.maxRows)
                    return Result<>::failure(LedgerFile::tooManyRows(m_limits.maxRows));
                row = int(n - 1);
            }
            // Each row starts its cells again, so an unreferenced first cell is column 0.
            column = -1;
        } else if (name == u"c") {
            const QStringView ref = a.value(QLatin1String("r"));
            // A <c> without r is the cell right of the previous one; a cell before any <row> goes
            // to row 0.
            if (ref.isEmpty()) {
                ++column;
                if (row < 0)
                    row = 0;
                if (column >= m_limits.maxColumns)
                    return Result<>::failure(LedgerFile::tooManyColumns(m_limits.maxColumns));
            } else {
                // A cell's r overrides both counters, so later unreferenced cells continue from
                // it.
                switch (parseRef(ref, row, column, m_limits)) {
                case RefResult::Ok: break;
                case RefResult::Bad: return Result<>::failure(broken(part));
                case RefResult::TooFar:
                    return Result<>::failure(QStringLiteral("Excel 工作簿中有超出范围的单元格位置（%1），没有读入。")
                                                 .arg(ref.left(20).toString()));
                }
            }
            // On success this is cleared again after the cell; on failure it stays set for read.
            m_cellRow = row;
            // A missing or unreadable s attribute gives 0, the first cell format.
            Result<CellText> text = cellText(xml, a.value(QLatin1String("t")).toString(),
                                             a.value(QLatin1String("s")).toInt(), part);
            if (!text)
                return Result<>(text.error());
            m_cellRow = -1;
            // Empty cells are not stored, so they neither grow the table nor count as cells.
            if (!text->text.isEmpty()) {
                const Result<> put = place(table, row, column, *text);
                if (!put)
                    return put;
            }
        } else if (name == u"mergeCell") {
            const QString ref = a.value(QLatin1String("ref")).toString();
            const qsizetype colon = ref.indexOf(u':');
            int r1, c1, r2, c2;
            // A ref without a colon, with an end that does not parse or that runs backwards is
            // skipped without error. A1:B3 gives rows 0 to 2 and columns 0 to 1, stored as {0, 0,
            // 3, 2}.
            if (colon > 0 && parseRef(QStringView(ref).left(colon), r1, c1, m_limits) == RefResult::Ok
                && parseRef(QStringView(ref).mid(colon + 1), r2, c2, m_limits) == RefResult::Ok && r2 >= r1
                && c2 >= c1) {
                // Merges are capped at maxCells on their own; they are not added to m_taken.
                if (table.merges.size() >= size_t(m_limits.maxCells))
                    return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
                table.merges.push_back({r1, c1, r2 - r1 + 1, c2 - c1 + 1});
            }
        }
    }
    return {};
}

// Rows and cells grow as values come, whatever size the sheet claims. A
// shared string's text is shared, not copied: one long text in many
// cells costs its length once.
Result<> SheetReader::place(LedgerTable &table, int row, int column, const CellText &text)
{
    // Each row added counts as one cell and each slot added to a row as one more: with 3 rows,
    // placing at row 9 adds 7, then column 4 in that new, empty row adds 5.
    if (size_t(row) >= table.rows.size()) {
        m_taken.cells += row + 1 - qint64(table.rows.size());
        if (m_taken.cells > m_limits.maxCells)
            return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
        table.rows.resize(size_t(row) + 1);
    }
    QStringList &cells = table.rows[size_t(row)];
    if (column >= cells.size()) {
        m_taken.cells += column + 1 - cells.size();
        if (m_taken.cells > m_limits.maxCells)
            return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
        cells.resize(column + 1);
    }
    // A shared string was charged when the shared strings were read; only other text is charged
    // here.
    if (!text.shared && !takeText(m_taken, text.text.size(), m_limits))
        return Result<>::failure(tooMuchText(m_limits.maxPartBytes));
    cells[column] = text.text;
    return {};
}

Result<CellText> SheetReader::cellText(QXmlStreamReader &xml, const QString &type, int style, const QString &part)
{
    using R = Result<CellText>;
    const auto tooLong = [&] { return R::failure(LedgerFile::tooLongField(m_cellRow + 1, m_limits.maxFieldChars)); };
    QString value;
    bool inlineText = false;
    // <v> holds the value and <is> an inline string; any other child is skipped, and a later <v>
    // or <is> replaces an earlier one.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value.clear();
            if (!readText(xml, value, m_limits.maxFieldChars))
                return tooLong();
        } else if (xml.name() == u"is") {
            inlineText = true;
            value.clear();
            if (!readStringItem(xml, value, m_limits.maxFieldChars))
                return tooLong();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return R::failure(brokenXml(part, xml));
    // Inline and other text types, errors and empty values are returned as read.
    if (inlineText || type == u"inlineStr" || type == u"str" || type == u"e" || value.isEmpty())
        return CellText{value};
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that is no number or lies outside the shared strings marks the part broken.
        if (!ok || index < 0 || index >= m_shared.texts.size())
            return R::failure(broken(part));
        if (m_shared.tooLong[size_t(index)])
            return tooLong();
        // Marked shared, so place does not charge its text again.
        return CellText{m_shared.texts[index], true};
    }
    if (type == u"b")
        return CellText{value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    // A style index outside the cell formats falls back to a plain number.
    const NumberStyle format = style >= 0 && size_t(style) < m_styles.cellStyles.size()
                                   ? m_styles.cellStyles[size_t(style)]
                                   : NumberStyle{};
    if (type == u"d")
        return CellText{format.kind == NumberStyle::Kind::Date ? value.left(10) : value};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A serial that dateText cannot show (negative, too large, or day 0 in the 1900 system) falls
    // through to the plain number.
    if (ok && format.kind == NumberStyle::Kind::Date) {
        const QString text = dateText(number, m_date1904);
        if (!text.isEmpty())
            return CellText{text};
    }
    if (ok && std::isfinite(number) && format.kind == NumberStyle::Kind::Percent)
        return CellText{LedgerFile::percentText(number, format.decimals)};
    return CellText{numberText(value)};
}

} // namespace XlsxReader::detail
