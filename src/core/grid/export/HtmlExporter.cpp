#include "grid/export/HtmlExporter.h"

#include "grid/export/ExportArea.h"
#include "grid/export/ExportFile.h"
#include "grid/export/ExportPaper.h"
#include "grid/export/Markup.h"
#include "grid/Sheet.h"

#include <QFileInfo>
#include <QHash>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

const char *const SideNames[4] = {"left", "right", "top", "bottom"};

// A font name as a quoted CSS string; characters that would end the string
// or the rule are dropped.
QString cssFontName(const QString &name)
{
    QString clean;
    for (QChar c : name) {
        if (c != u'\'' && c != u'"' && c != u'\\' && c != u';' && c != u'{' && c != u'}' && c != u'<'
            && c != u'>' && c != u'&' && c.unicode() >= 0x20)
            clean += c;
    }
    return u'\'' + clean + u'\'';
}

} // namespace

QString HtmlExporter::cssBorder(const SheetBorder &border)
{
    const QString color = Markup::cssColor(border.color.isValid() ? border.color : QColor(Qt::black));
    switch (border.line) {
    case BorderLine::None: return QStringLiteral("none");
    case BorderLine::Thin: return QStringLiteral("1px solid ") + color;
    case BorderLine::Medium: return QStringLiteral("2px solid ") + color;
    case BorderLine::Thick: return QStringLiteral("3px solid ") + color;
    case BorderLine::Dash: return QStringLiteral("1px dashed ") + color;
    case BorderLine::Dot: return QStringLiteral("1px dotted ") + color;
    case BorderLine::Double: return QStringLiteral("3px double ") + color;
    }
    return QStringLiteral("none");
}

QString HtmlExporter::css(const SheetStyle &s)
{
    QString out = QStringLiteral("font-family: %1, serif; font-size: %2pt;")
                      .arg(cssFontName(s.fontName), QString::number(s.fontSize, 'g', 6));
    if (s.bold)
        out += QLatin1String(" font-weight: bold;");
    if (s.italic)
        out += QLatin1String(" font-style: italic;");
    if (s.underline)
        out += QLatin1String(" text-decoration: underline;");
    switch (s.hAlign) {
    case HAlign::Left: out += QLatin1String(" text-align: left;"); break;
    case HAlign::Right: out += QLatin1String(" text-align: right;"); break;
    case HAlign::Center: out += QLatin1String(" text-align: center;"); break;
    }
    switch (s.vAlign) {
    case VAlign::Top: out += QLatin1String(" vertical-align: top;"); break;
    case VAlign::Bottom: out += QLatin1String(" vertical-align: bottom;"); break;
    case VAlign::Center: out += QLatin1String(" vertical-align: middle;"); break;
    }
    out += s.wordWrap ? QLatin1String(" white-space: pre-wrap;") : QLatin1String(" white-space: pre;");
    if (s.foreColor.isValid())
        out += QStringLiteral(" color: %1;").arg(Markup::cssColor(s.foreColor));
    if (s.backColor.isValid())
        out += QStringLiteral(" background-color: %1;").arg(Markup::cssColor(s.backColor));
    for (int side = 0; side < 4; ++side) {
        if (s.borders[size_t(side)].isSet())
            out += QStringLiteral(" border-%1: %2;")
                       .arg(QLatin1String(SideNames[side]), cssBorder(s.borders[size_t(side)]));
    }
    return out;
}

namespace {

// One class per distinct look among the formats in use, numbered in the
// order of first use, so the page does not depend on how the sheet's style
// table grew (formats differing only in cell type look the same).
struct StyleClasses
{
    QHash<quint32, int> classOf; // style index -> class number
    QStringList css;             // declarations of each class
};

StyleClasses styleClasses(const Sheet &sheet, const ExportArea &area)
{
    StyleClasses out;
    QHash<QString, int> classOfCss;
    for (int row : area.shownRows()) {
        for (int col : area.shownColumns()) {
            const ExportArea::Piece p = area.piece(col, row);
            if (p.kind == ExportArea::Piece::Covered)
                continue;
            const quint32 index = sheet.cellStyleIndex(p.sourceCol, p.sourceRow);
            if (out.classOf.contains(index))
                continue;
            const QString declarations = HtmlExporter::css(sheet.style(index));
            auto it = classOfCss.constFind(declarations);
            if (it == classOfCss.constEnd()) {
                it = classOfCss.insert(declarations, int(out.css.size()));
                out.css << declarations;
            }
            out.classOf.insert(index, *it);
        }
    }
    return out;
}

// The printed page as ours: the sheet's paper in its orientation, and its
// margins; the body's own margin is for the screen only.
QString pageRule(const Sheet &sheet)
{
    const SheetPrintSettings &print = sheet.printSettings();
    QSizeF size = ExportPaper::of(sheet).size(QPageSize::Millimeter);
    if (print.orientation == PrintOrientation::Landscape)
        size.transpose();
    return QStringLiteral("@page { size: %1mm %2mm; margin: %3 %4 %5 %6; }\n"
                          "@media print { body { margin: 0; } }\n")
        .arg(QString::number(size.width(), 'g', 6), QString::number(size.height(), 'g', 6),
             Markup::points(print.marginTop), Markup::points(print.marginRight), Markup::points(print.marginBottom),
             Markup::points(print.marginLeft));
}

// Everything before the first table: the style sheet. A table of its own
// holds each printed page after the first and begins a new printed page;
// its captions (the page's header row) only print.
QString pageHead(const Sheet &sheet, const StyleClasses &classes, const QString &title)
{
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n")
                       .arg(Markup::escaped(ExportArea::printable(title)));
    head += QStringLiteral("<style>\n"
                           "table { border-collapse: collapse; table-layout: fixed; }\n"
                           "td, th { padding: 0 2px; overflow: hidden; }\n"
                           "th { font-family: '宋体', serif; font-size: 9pt; font-weight: bold; text-align: center;"
                           " vertical-align: middle; border: 1px solid #808080; background-color: #f0f0f0; }\n"
                           ".page { break-before: page; page-break-before: always; }\n"
                           "@media screen { thead.repeat { display: none; } }\n");
    head += pageRule(sheet);
    for (qsizetype i = 0; i < classes.css.size(); ++i)
        head += QStringLiteral(".c%1 { %2 }\n").arg(i).arg(classes.css[i]);
    head += QLatin1String("</style>\n</head>\n<body>\n");
    return head;
}

// The start of one table: the column widths, the captions and the body. A
// table after the first begins a printed page.
QString tableStart(const Sheet &sheet, const ExportArea &area, bool newPage)
{
    const auto &columns = area.shownColumns();
    int tableWidth = 0;
    for (int col : columns)
        tableWidth += sheet.columnWidth(col);

    QString head = QStringLiteral("<table%1 style=\"width: %2\">\n<colgroup>")
                       .arg(newPage ? QStringLiteral(" class=\"page\"") : QString(), Markup::points(tableWidth));
    for (int col : columns)
        head += QStringLiteral("<col style=\"width: %1\"/>").arg(Markup::points(sheet.columnWidth(col)));
    head += QLatin1String("</colgroup>\n");
    if (area.hasCaptions()) {
        head += newPage ? QLatin1String("<thead class=\"repeat\">\n<tr>") : QLatin1String("<thead>\n<tr>");
        for (int col : columns)
            head += QStringLiteral("<th>%1</th>")
                        .arg(Markup::escaped(ExportArea::printable(sheet.columnHeaderText(col))));
        head += QLatin1String("</tr>\n</thead>\n");
    }
    head += QLatin1String("<tbody>\n");
    return head;
}

// Indices into the shown rows of the rows that begin a printed page after
// the first: the first shown row at or after each manual page break.
std::vector<size_t> pageStarts(const Sheet &sheet, const ExportArea &area)
{
    const auto &rows = area.shownRows();
    std::vector<size_t> starts;
    for (int b : sheet.pageBreakRows()) {
        const size_t i = size_t(std::lower_bound(rows.begin(), rows.end(), b) - rows.begin());
        if (i > 0 && i < rows.size() && (starts.empty() || starts.back() != i))
            starts.push_back(i);
    }
    return starts;
}

// Whether a span runs from one shown row into the next: the table cannot
// end between them, so the break goes on the row instead (which newer
// browsers honour).
bool spanCrosses(const ExportArea &area, int previousRow, int row)
{
    for (int col : area.shownColumns()) {
        const ExportArea::Piece below = area.piece(col, row);
        if (below.kind != ExportArea::Piece::Covered)
            continue;
        const ExportArea::Piece above = area.piece(col, previousRow);
        if (above.kind != ExportArea::Piece::Single && above.sourceCol == below.sourceCol
            && above.sourceRow == below.sourceRow)
            return true;
    }
    return false;
}

// The right and bottom edges of a span are those of its right-most and
// bottom cells, which may differ from the top-left cell's: a style attribute
// when they do.
QString spanEdges(const Sheet &sheet, const SheetStyle &anchor, int sourceCol, int sourceRow, int lastCol, int lastRow)
{
    const SheetBorder &right = sheet.cellStyle(lastCol, sourceRow).borders[BorderRight];
    const SheetBorder &bottom = sheet.cellStyle(sourceCol, lastRow).borders[BorderBottom];
    QString edges;
    if (!(right == anchor.borders[BorderRight]))
        edges += QStringLiteral("border-right: %1;").arg(HtmlExporter::cssBorder(right));
    if (!(bottom == anchor.borders[BorderBottom]))
        edges += QStringLiteral("%1border-bottom: %2;")
                     .arg(edges.isEmpty() ? QString() : QStringLiteral(" "), HtmlExporter::cssBorder(bottom));
    return edges.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(edges);
}

} // namespace

namespace {

// One shown row (index ri) as a table row.
QString rowLine(const Sheet &sheet, const ExportArea &area, const StyleClasses &classes, size_t ri, bool newPage)
{
    const auto &rows = area.shownRows();
    const auto &columns = area.shownColumns();
    const int row = rows[ri];
    const QString rowClass = newPage ? QStringLiteral(" class=\"page\"") : QString();
    QString line = QStringLiteral("<tr%1 style=\"height: %2\">").arg(rowClass, Markup::points(sheet.rowHeight(row)));
    for (size_t ci = 0; ci < columns.size(); ++ci) {
        const ExportArea::Piece p = area.piece(columns[ci], row);
        if (p.kind == ExportArea::Piece::Covered)
            continue;
        const quint32 index = sheet.cellStyleIndex(p.sourceCol, p.sourceRow);
        line += QStringLiteral("<td class=\"c%1\"").arg(classes.classOf.value(index));
        if (p.kind == ExportArea::Piece::Anchor) {
            if (p.cols > 1)
                line += QStringLiteral(" colspan=\"%1\"").arg(p.cols);
            if (p.rows > 1)
                line += QStringLiteral(" rowspan=\"%1\"").arg(p.rows);
            line += spanEdges(sheet, sheet.style(index), p.sourceCol, p.sourceRow, columns[ci + size_t(p.cols) - 1],
                              rows[ri + size_t(p.rows) - 1]);
        }
        line += u'>';
        line += Markup::escaped(area.shownText(p.sourceCol, p.sourceRow));
        line += QLatin1String("</td>");
    }
    line += QLatin1String("</tr>\n");
    return line;
}

} // namespace

Result<> HtmlExporter::write(const Sheet &sheet, const QString &fileName) const
{
    ExportFile file(fileName);
    if (const Result<> opened = file.open(); !opened)
        return opened;

    const ExportArea area(sheet);
    const auto &rows = area.shownRows();
    const StyleClasses classes = styleClasses(sheet, area);
    file.write(pageHead(sheet, classes, QFileInfo(fileName).completeBaseName()));
    file.write(tableStart(sheet, area, false));

    // Each manual page break begins a printed page, so a letter run prints
    // one letter per page from a browser too.
    const std::vector<size_t> starts = pageStarts(sheet, area);
    auto nextStart = starts.cbegin();
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        bool breakOnRow = false;
        if (nextStart != starts.cend() && *nextStart == ri) {
            ++nextStart;
            if (spanCrosses(area, rows[ri - 1], rows[ri])) {
                breakOnRow = true;
            } else {
                file.write(QByteArrayLiteral("</tbody>\n</table>\n"));
                file.write(tableStart(sheet, area, true));
            }
        }
        file.write(rowLine(sheet, area, classes, ri, breakOnRow));
    }
    file.write(QByteArrayLiteral("</tbody>\n</table>\n</body>\n</html>\n"));
    return file.commit();
}
