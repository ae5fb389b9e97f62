#include "grid/export/ExcelExporter.h"

#include "base/Units.h"
#include "grid/export/ExcelCellValue.h"
#include "grid/export/ExcelPageSetup.h"
#include "grid/export/ExportArea.h"
#include "grid/export/ExportFile.h"
#include "grid/export/XlsxCheck.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Excel's longest cell text.
constexpr qsizetype MaxCellText = 32767;

// UTF-16 to UTF-8 into a reused buffer, without the characters XML cannot
// hold (control characters other than tab and line breaks, unpaired
// surrogates), cut to Excel's longest cell text.
const char *utf8(const QString &text, std::string &out)
{
    out.clear();
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + std::min(text.size(), MaxCellText);
    while (p < end) {
        char32_t u = *p++;
        if (u < 0x80) {
            if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
                continue;
            out.push_back(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u)) {
            if (p == end || !QChar::isLowSurrogate(*p))
                continue;
            u = QChar::surrogateToUcs4(char16_t(u), *p++);
        } else if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
            continue;
        }
        if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
        } else if (u < 0x10000) {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (u >> 18)));
            out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (u & 0x3F)));
    }
    return out.c_str();
}

lxw_color_t rgb(const QColor &c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

uint8_t borderType(BorderLine line)
{
    switch (line) {
    case BorderLine::None: return LXW_BORDER_NONE;
    case BorderLine::Thin: return LXW_BORDER_THIN;
    case BorderLine::Medium: return LXW_BORDER_MEDIUM;
    case BorderLine::Thick: return LXW_BORDER_THICK;
    case BorderLine::Dash: return LXW_BORDER_DASHED;
    case BorderLine::Dot: return LXW_BORDER_DOTTED;
    case BorderLine::Double: return LXW_BORDER_DOUBLE;
    }
    return LXW_BORDER_NONE;
}

QString reasonText(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("无法创建文件。");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("无法创建临时文件。");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足。");
    default: break;
    }
    return QStringLiteral("写入 Excel 文件时出错（%1）。").arg(QString::fromUtf8(lxw_strerror(error)));
}

// Moves the finished temporary file over the target in one step.
Result<> replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return Result<>::failure(qt_error_string(int(GetLastError())));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return Result<>::failure(qt_error_string(errno));
#endif
}

// A span cut to the rows of one worksheet.
struct Merge
{
    int firstRow, firstCol, lastRow, lastCol;
};

// One export run: the workbook, its formats (made once per style) and the
// worksheets.
class WorkbookWriter
{
public:
    WorkbookWriter(const Sheet &sheet, const ExportArea &area) : m_sheet(sheet), m_area(area)
    {
        m_formats.assign(size_t(sheet.styleCount()) * 2, nullptr);
        m_columnStyles.resize(size_t(area.lastColumn()) + 1, 0);
        for (int c = 1; c <= area.lastColumn(); ++c)
            m_columnStyles[size_t(c)] = sheet.columnStyleIndex(c);
    }
    ~WorkbookWriter()
    {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
    }

    lxw_error run(const QString &path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray encodedPath = QFile::encodeName(path);
        m_workbook = workbook_new_opt(encodedPath.constData(), &options);
        if (!m_workbook)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;

        const int captionRows = m_area.hasCaptions() ? 1 : 0;
        const auto parts = ExcelExporter::worksheetRows(m_sheet, m_area.lastRow(), captionRows);
        m_breaks.resize(parts.size());
        std::vector<Merge> carried;
        for (size_t i = 0; i < parts.size(); ++i) {
            const QByteArray name = "Sheet" + QByteArray::number(qulonglong(i + 1));
            lxw_worksheet *ws = workbook_add_worksheet(m_workbook, name.constData());
            if (!ws)
                return LXW_ERROR_CREATING_TMPFILE; // constant-memory worksheets live in temporary files
            setUp(ws, parts[i], m_breaks[i], captionRows);
            if (lxw_error e = writeRows(ws, parts[i], captionRows, carried))
                return e;
        }
        lxw_error e = workbook_close(m_workbook);
        m_workbook = nullptr; // closed and freed, whatever the result
        return e;
    }

private:
    lxw_format *format(quint32 index, bool wrap)
    {
        lxw_format *&slot = m_formats[size_t(index) * 2 + (wrap ? 1 : 0)];
        if (!slot)
            slot = makeFormat(m_sheet.style(index), wrap);
        return slot;
    }

    lxw_format *makeFormat(const SheetStyle &s, bool wrap)
    {
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_font_name(f, utf8(s.fontName, m_text));
        // East Asian fonts carry the GB2312 character set, as Excel writes them.
        if (std::any_of(s.fontName.cbegin(), s.fontName.cend(), [](QChar c) { return c.unicode() >= 0x80; })) {
            format_set_font_family(f, 3);
            format_set_font_charset(f, 134);
        }
        format_set_font_size(f, s.fontSize);
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.foreColor.isValid())
            format_set_font_color(f, rgb(s.foreColor));
        if (s.backColor.isValid())
            format_set_bg_color(f, rgb(s.backColor));
        switch (s.hAlign) {
        case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        }
        switch (s.vAlign) {
        case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        }
        if (s.wordWrap || wrap)
            format_set_text_wrap(f);
        const auto side = [&](int index, void (*setType)(lxw_format *, uint8_t),
                              void (*setColor)(lxw_format *, lxw_color_t)) {
            const SheetBorder &b = s.borders[size_t(index)];
            if (!b.isSet())
                return;
            setType(f, borderType(b.line));
            setColor(f, rgb(b.color.isValid() ? b.color : QColor(Qt::black)));
        };
        side(BorderLeft, format_set_left, format_set_left_color);
        side(BorderRight, format_set_right, format_set_right_color);
        side(BorderTop, format_set_top, format_set_top_color);
        side(BorderBottom, format_set_bottom, format_set_bottom_color);
        if (s.type == CellType::Number && !s.numberFormat.isEmpty())
            format_set_num_format(f, utf8(s.numberFormat, m_text));
        else if (s.type == CellType::Date && !s.dateFormat.isEmpty())
            format_set_num_format(f, utf8(ExcelExporter::excelDateFormat(s.dateFormat), m_text));
        return f;
    }

    lxw_format *captionFormat()
    {
        if (!m_captionFormat) {
            m_captionFormat = workbook_add_format(m_workbook);
            format_set_font_name(m_captionFormat, "宋体");
            format_set_font_family(m_captionFormat, 3);
            format_set_font_charset(m_captionFormat, 134);
            format_set_font_size(m_captionFormat, 9);
            format_set_bold(m_captionFormat);
            format_set_align(m_captionFormat, LXW_ALIGN_CENTER);
            format_set_align(m_captionFormat, LXW_ALIGN_VERTICAL_CENTER);
            format_set_text_wrap(m_captionFormat);
            format_set_border(m_captionFormat, LXW_BORDER_THIN);
            format_set_bg_color(m_captionFormat, 0xF0F0F0);
        }
        return m_captionFormat;
    }

    void setUp(lxw_worksheet *ws, const ExcelExporter::WorksheetRows &part, std::vector<lxw_row_t> &breakRows,
               int captionRows)
    {
        for (int c = 1; c <= m_area.lastColumn(); ++c) {
            lxw_row_col_options options{};
            options.hidden = m_sheet.isColumnHidden(c) ? LXW_TRUE : LXW_FALSE;
            worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                     ExcelExporter::columnWidthCharacters(m_sheet.columnWidth(c)),
                                     format(m_columnStyles[size_t(c)], false), &options);
        }
        if (m_sheet.defaultRowHeight() != Sheet::DefaultRowHeight)
            worksheet_set_default_row(ws, Units::twipsToPoints(m_sheet.defaultRowHeight()), LXW_FALSE);
        ExcelPageSetup::apply(ws, m_sheet, {part.first, part.last, m_area.lastColumn(), captionRows}, breakRows);
    }

    lxw_error writeRows(lxw_worksheet *ws, const ExcelExporter::WorksheetRows &part, int captionRows,
                        std::vector<Merge> &carried)
    {
        const int lastColumn = m_area.lastColumn();
        if (captionRows > 0) {
            for (int c = 1; c <= lastColumn; ++c) {
                const QString caption = m_sheet.columnHeaderText(c);
                if (lxw_error e = worksheet_write_string(ws, 0, lxw_col_t(c - 1), utf8(caption, m_text),
                                                         captionFormat()))
                    return e;
            }
        }

        // The spans of this worksheet, cut to its rows, in the order of their
        // last row. In constant-memory mode a merged range is registered when
        // its last row is reached, before that row's cells are written: that
        // row's cells then overwrite the blanks it leaves, while rows already
        // written are not touched.
        std::vector<Merge> merges;
        std::vector<Merge> nextCarried;
        const auto take = [&](Merge m) {
            if (m.lastRow > part.last) {
                nextCarried.push_back({part.last + 1, m.firstCol, m.lastRow, m.lastCol});
                m.lastRow = part.last;
            }
            if (m.lastRow > m.firstRow || m.lastCol > m.firstCol)
                merges.push_back(m);
        };
        for (const Merge &m : carried)
            take(m);
        const auto &spans = m_sheet.spans();
        auto it = std::lower_bound(spans.begin(), spans.end(), part.first,
                                   [](const SheetSpan &s, int row) { return s.row < row; });
        for (; it != spans.end() && it->row <= part.last; ++it) {
            if (it->col <= lastColumn)
                take({it->row, it->col, it->lastRow(), std::min(it->lastCol(), lastColumn)});
        }
        carried = std::move(nextCarried);
        std::stable_sort(merges.begin(), merges.end(),
                         [](const Merge &a, const Merge &b) { return a.lastRow < b.lastRow; });

        const int defaultHeight = m_sheet.defaultRowHeight();
        const int offset = captionRows - part.first; // sheet row -> zero-based worksheet row
        auto merge = merges.cbegin();
        for (int r = part.first; r <= part.last; ++r) {
            const lxw_row_t xr = lxw_row_t(r + offset);
            for (; merge != merges.cend() && merge->lastRow == r; ++merge) {
                worksheet_merge_range(ws, lxw_row_t(merge->firstRow + offset), lxw_col_t(merge->firstCol - 1),
                                      xr, lxw_col_t(merge->lastCol - 1), "", nullptr);
            }
            const Sheet::RowData &row = m_sheet.rowData(r);
            const bool hidden = row.flags & Sheet::RowHidden;
            if (hidden || (row.height >= 0 && row.height != defaultHeight)) {
                lxw_row_col_options options{};
                options.hidden = hidden ? LXW_TRUE : LXW_FALSE;
                worksheet_set_row_opt(ws, xr, Units::twipsToPoints(m_sheet.rowHeight(r)), nullptr, &options);
            }
            if (const Sheet::RowCells *cells = row.cells.data())
                if (lxw_error e = writeCells(ws, xr, r, *cells, lastColumn))
                    return e;
        }
        return LXW_NO_ERROR;
    }

    lxw_error writeCells(lxw_worksheet *ws, lxw_row_t xr, int r, const Sheet::RowCells &cells, int lastColumn)
    {
        const std::vector<SheetCellText> &texts = cells.texts;
        const std::vector<quint32> &styles = cells.styles;
        size_t t = 0;
        for (int c = 1; c <= lastColumn; ++c) {
            const quint32 columnStyle = m_columnStyles[size_t(c)];
            const quint32 own = size_t(c) < styles.size() ? styles[size_t(c)] : 0;
            const quint32 index = own ? own - 1 : columnStyle;
            while (t < texts.size() && texts[t].col < c)
                ++t;
            const lxw_col_t xc = lxw_col_t(c - 1);
            if (t == texts.size() || texts[t].col != c) {
                // An empty cell only needs writing when its format is not the column's.
                if (index != columnStyle)
                    if (lxw_error e = worksheet_write_blank(ws, xr, xc, format(index, false)))
                        return e;
                continue;
            }
            if (lxw_error e = writeText(ws, xr, xc, c, r, texts[t].text, index))
                return e;
        }
        return LXW_NO_ERROR;
    }

    // A cell's text: as a number or a date where the cell holds one (number
    // and date cells by their type, plain cells by ExcelCellValue), otherwise
    // as text.
    lxw_error writeText(lxw_worksheet *ws, lxw_row_t xr, lxw_col_t xc, int c, int r, const QString &text,
                        quint32 index)
    {
        const SheetStyle &style = m_sheet.style(index);
        if (style.type == CellType::Number) {
            if (const auto value = NumberFormat::parse(text))
                return worksheet_write_number(ws, xr, xc, *value, format(index, false));
        } else if (style.type == CellType::Date) {
            if (const QDate date = m_sheet.cellDate(c, r); date.isValid())
                return writeDate(ws, xr, xc, date, format(index, false));
        } else if (const auto amount = ExcelCellValue::amount(text, style)) {
            const QString amountFormat = QString::fromLatin1(ExcelCellValue::AmountFormat);
            return worksheet_write_number(ws, xr, xc, *amount, valueFormat(index, CellType::Number, amountFormat));
        } else if (const auto date = ExcelCellValue::date(text, style)) {
            return writeDate(ws, xr, xc, date->date, valueFormat(index, CellType::Date, date->format));
        }
        // Excel shows line breaks inside a cell only when it wraps.
        const bool wrap = !style.wordWrap && text.contains(u'\n');
        return worksheet_write_string(ws, xr, xc, utf8(text, m_text), format(index, wrap));
    }

    static lxw_error writeDate(lxw_worksheet *ws, lxw_row_t xr, lxw_col_t xc, QDate date, lxw_format *f)
    {
        lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
        return worksheet_write_datetime(ws, xr, xc, &dt, f);
    }

    // The format of a plain cell's style turned into a number or date cell's
    // with the given format, made once per workbook.
    lxw_format *valueFormat(quint32 index, CellType type, const QString &valueFormat)
    {
        const QString key = QString::number(index) + u'|' + QString::number(int(type)) + u'|' + valueFormat;
        lxw_format *&slot = m_valueFormats[key];
        if (!slot) {
            SheetStyle style = m_sheet.style(index);
            style.type = type;
            (type == CellType::Date ? style.dateFormat : style.numberFormat) = valueFormat;
            slot = makeFormat(style, false);
        }
        return slot;
    }

    const Sheet &m_sheet;
    const ExportArea &m_area;
    lxw_workbook *m_workbook = nullptr;
    std::vector<lxw_format *> m_formats; // per style index: plain, with forced wrap
    QHash<QString, lxw_format *> m_valueFormats; // plain cells' formats as number or date cells
    lxw_format *m_captionFormat = nullptr;
    std::vector<quint32> m_columnStyles;
    std::vector<std::vector<lxw_row_t>> m_breaks; // per worksheet, alive until closing
    std::string m_text;
};

} // namespace

double ExcelExporter::columnWidthCharacters(int twips)
{
    // Excel measures widths in digits of the standard font (7 pixels at 96
    // dots per inch, plus 5 pixels of padding); twips are 15 to such a pixel.
    const double pixels = twips / 15.0;
    if (pixels <= 0)
        return 0;
    return pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

QString ExcelExporter::excelDateFormat(const QString &qtFormat)
{
    // Day, month and year letters become Excel's; separators stay; any other
    // text is quoted, so Excel does not read it as a code.
    QString out;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            out += u'"' + literal + u'"';
        literal.clear();
    };
    const auto addLiteral = [&](QChar c) {
        if (c == u'"') {
            flushLiteral();
            out += QLatin1String("\\\"");
        } else {
            literal += c;
        }
    };
    for (qsizetype i = 0; i < qtFormat.size();) {
        const QChar c = qtFormat.at(i);
        if (c == u'\'') { // quoted text; '' is a quote
            qsizetype j = i + 1;
            if (j < qtFormat.size() && qtFormat.at(j) == u'\'') {
                addLiteral(u'\'');
                i = j + 1;
                continue;
            }
            while (j < qtFormat.size() && qtFormat.at(j) != u'\'')
                addLiteral(qtFormat.at(j++));
            i = j + 1;
            continue;
        }
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype n = 1;
            while (i + n < qtFormat.size() && qtFormat.at(i + n) == c)
                ++n;
            flushLiteral();
            if (c == u'y')
                out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            else
                out += QString(int(std::min<qsizetype>(n, 4)), c == u'M' ? QChar(u'm') : QChar(u'd'));
            i += n;
            continue;
        }
        if (c == u'-' || c == u'/' || c == u'.' || c == u' ' || c == u':' || c == u',') {
            flushLiteral();
            out += c;
        } else {
            addLiteral(c);
        }
        ++i;
    }
    flushLiteral();
    return out;
}

std::vector<ExcelExporter::WorksheetRows> ExcelExporter::worksheetRows(const Sheet &sheet, int lastRow,
                                                                        int captionRows, const Limits &limits)
{
    std::vector<WorksheetRows> parts;
    if (lastRow < 1) {
        parts.push_back({1, 0});
        return parts;
    }
    const int maxRows = std::max(1, limits.rows - captionRows);
    const int maxMerges = std::max(1, limits.mergedRanges);

    // Pages: the rows from one break to the next.
    std::vector<int> starts{1};
    for (int b : sheet.pageBreakRows()) {
        if (b > 1 && b <= lastRow)
            starts.push_back(b);
    }
    const auto &spans = sheet.spans();
    auto countIt = spans.cbegin(); // counts the spans of a page ahead
    auto walkIt = spans.cbegin();  // walks them for forced cuts

    WorksheetRows current{1, 0};
    int breaks = 0;
    int merges = 0;
    const auto cut = [&](int at) {
        parts.push_back({current.first, at - 1});
        current.first = at;
        breaks = 0;
        merges = 0;
    };
    for (size_t i = 0; i < starts.size(); ++i) {
        const int pageFirst = starts[i];
        const int pageLast = i + 1 < starts.size() ? starts[i + 1] - 1 : lastRow;
        int pageMerges = 0;
        for (; countIt != spans.cend() && countIt->row <= pageLast; ++countIt)
            ++pageMerges;
        if (i > 0) {
            const int rows = pageFirst - current.first;
            if (breaks + 1 > limits.pageBreaks || rows + (pageLast - pageFirst + 1) > maxRows
                || merges + pageMerges > maxMerges)
                cut(pageFirst);
            else
                ++breaks;
        }
        // A page that alone does not fit one worksheet is cut where it must be.
        for (; walkIt != spans.cend() && walkIt->row <= pageLast; ++walkIt) {
            while (walkIt->row - current.first + 1 > maxRows)
                cut(current.first + maxRows);
            if (merges + 1 > maxMerges && walkIt->row > current.first)
                cut(walkIt->row);
            ++merges;
        }
        while (pageLast - current.first + 1 > maxRows)
            cut(current.first + maxRows);
    }
    current.last = lastRow;
    parts.push_back(current);
    return parts;
}

Result<> ExcelExporter::write(const Sheet &sheet, const QString &fileName) const
{
    const QFileInfo target(fileName);
    // libxlsxwriter writes the whole file at its end; it writes into a
    // temporary file beside the target, which replaces the target only when
    // it is complete.
    QString tempName;
    {
        QTemporaryFile temp(target.absolutePath() + QLatin1String("/~") + target.fileName()
                            + QLatin1String(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open())
            return Result<>::failure(ExportFile::errorText(fileName, temp.errorString()));
        tempName = temp.fileName();
    }

    const ExportArea area(sheet);
    lxw_error error;
    {
        WorkbookWriter writer(sheet, area);
        error = writer.run(tempName);
    }
    // Reported as written, yet possibly cut short: see XlsxCheck.
    Result<> done = error != LXW_NO_ERROR ? Result<>::failure(reasonText(error)) : XlsxCheck::isWhole(tempName);
    if (done) {
        // Keep the permissions of the file replaced; a new file gets the usual ones
        // instead of the temporary file's owner-only ones.
        QFile::setPermissions(tempName, target.exists() ? QFile::permissions(fileName)
                                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                              | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        done = replaceFile(tempName, target.absoluteFilePath());
        if (done)
            return {};
    }
    QFile::remove(tempName);
    return Result<>::failure(ExportFile::errorText(fileName, done.errorText()));
}
