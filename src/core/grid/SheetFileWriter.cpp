// Writing sheet files: the sheet as JSON, saved atomically.
#include "grid/SheetFile.h"

#include "grid/PaperSizes.h"
#include "grid/SheetFileFormat.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

using SheetFileFormat::cellTypeName;

namespace {

QJsonValue colorValue(const QColor &c)
{
    return c.isValid() ? QJsonValue(c.name(QColor::HexRgb)) : QJsonValue();
}


QJsonObject styleObject(const SheetStyle &s)
{
    const SheetStyle def;
    QJsonObject o;
    if (s.fontName != def.fontName)
        o[QLatin1String("font")] = s.fontName;
    if (s.fontSize != def.fontSize)
        o[QLatin1String("size")] = s.fontSize;
    auto flag = [&o](const char *key, bool value) {
        if (value)
            o[QLatin1String(key)] = true;
    };
    flag("bold", s.bold);
    flag("italic", s.italic);
    flag("underline", s.underline);
    flag("wrap", s.wordWrap);
    flag("locked", s.locked);
    if (s.hAlign != def.hAlign)
        o[QLatin1String("h")] = int(s.hAlign);
    if (s.vAlign != def.vAlign)
        o[QLatin1String("v")] = int(s.vAlign);
    if (s.foreColor.isValid())
        o[QLatin1String("fore")] = colorValue(s.foreColor);
    if (s.backColor.isValid())
        o[QLatin1String("back")] = colorValue(s.backColor);
    if (std::any_of(s.borders.begin(), s.borders.end(), [](const SheetBorder &b) { return b.isSet(); })) {
        QJsonArray borders;
        for (const SheetBorder &b : s.borders)
            borders.append(b.isSet() ? QJsonValue(QJsonArray{int(b.line), colorValue(b.color)}) : QJsonValue());
        o[QLatin1String("borders")] = borders;
    }
    if (s.type != def.type)
        o[QLatin1String("type")] = QLatin1String(cellTypeName(s.type));
    if (s.maxLength != def.maxLength)
        o[QLatin1String("maxLength")] = s.maxLength;
    if (s.numberFormat != def.numberFormat)
        o[QLatin1String("numberFormat")] = s.numberFormat;
    if (s.dateFormat != def.dateFormat)
        o[QLatin1String("dateFormat")] = s.dateFormat;
    return o;
}

QJsonObject printObject(const SheetPrintSettings &p)
{
    QJsonObject o;
    o[QLatin1String("marginLeft")] = p.marginLeft;
    o[QLatin1String("marginRight")] = p.marginRight;
    o[QLatin1String("marginTop")] = p.marginTop;
    o[QLatin1String("marginBottom")] = p.marginBottom;
    o[QLatin1String("orientation")] = int(p.orientation);
    // Written only when it is not A4, as other optional settings are: a file
    // on A4 reads the same in a program that knows no paper.
    if (p.paper != PaperSize::A4)
        o[QLatin1String("paper")] = PaperSizes::fileName(p.paper);
    o[QLatin1String("colHeaders")] = p.printColHeaders;
    o[QLatin1String("rowHeaders")] = p.printRowHeaders;
    o[QLatin1String("grid")] = p.printGrid;
    o[QLatin1String("border")] = p.printBorder;
    o[QLatin1String("usedAreaOnly")] = p.printUsedAreaOnly;
    o[QLatin1String("color")] = p.printColor;
    o[QLatin1String("shadows")] = p.printShadows;
    o[QLatin1String("printType")] = p.printType;
    if (!p.header.isEmpty())
        o[QLatin1String("header")] = p.header;
    if (!p.footer.isEmpty())
        o[QLatin1String("footer")] = p.footer;
    return o;
}

QJsonObject displayObject(const SheetDisplaySettings &s)
{
    QJsonObject o;
    o[QLatin1String("hGridLines")] = s.showHorizontalGridLines;
    o[QLatin1String("vGridLines")] = s.showVerticalGridLines;
    o[QLatin1String("colHeaders")] = s.showColumnHeaders;
    o[QLatin1String("rowHeaders")] = s.showRowHeaders;
    o[QLatin1String("alternateRows")] = s.alternateRows;
    const std::pair<const char *, const QColor *> colors[] = {
        {"headerBack", &s.headerBackColor},       {"selectionBack", &s.selectionBackColor},
        {"selectionFore", &s.selectionForeColor}, {"lockedBack", &s.lockedBackColor},
        {"oddRowBack", &s.oddRowBackColor},       {"oddRowFore", &s.oddRowForeColor},
        {"evenRowBack", &s.evenRowBackColor},     {"evenRowFore", &s.evenRowForeColor},
    };
    for (const auto &[key, color] : colors) {
        if (color->isValid())
            o[QLatin1String(key)] = colorValue(*color);
    }
    if (!s.calendarShortDayNames.isEmpty())
        o[QLatin1String("calendarDays")] = QJsonArray::fromStringList(s.calendarShortDayNames);
    if (!s.calendarOkText.isEmpty())
        o[QLatin1String("calendarOk")] = s.calendarOkText;
    if (!s.calendarCancelText.isEmpty())
        o[QLatin1String("calendarCancel")] = s.calendarCancelText;
    return o;
}

} // namespace

namespace {

// The styles in use, numbered afresh as they are first met: only they go to the file.
class StyleRefs
{
public:
    explicit StyleRefs(const Sheet &sheet) : m_sheet(sheet) {}
    int ref(quint32 index)
    {
        auto it = m_fileStyle.constFind(index);
        if (it != m_fileStyle.constEnd())
            return it.value();
        const int n = int(m_styles.size());
        m_styles.append(styleObject(m_sheet.style(index)));
        m_fileStyle.insert(index, n);
        return n;
    }
    const QJsonArray &styles() const { return m_styles; }

private:
    const Sheet &m_sheet;
    QHash<quint32, int> m_fileStyle;
    QJsonArray m_styles;
};

QJsonArray columnObjects(const Sheet &sheet, StyleRefs &styles)
{
    QJsonArray columns;
    for (int c = 0; c <= sheet.columnCount(); ++c) {
        const Sheet::ColumnData &cd = sheet.columnData(c);
        QJsonObject o;
        if (cd.width >= 0)
            o[QLatin1String("width")] = cd.width;
        if (cd.hidden)
            o[QLatin1String("hidden")] = true;
        if (cd.itemData != 0)
            o[QLatin1String("itemData")] = cd.itemData;
        if (cd.merge != ColumnMerge::None)
            o[QLatin1String("merge")] = int(cd.merge);
        if (!cd.fieldName.isEmpty())
            o[QLatin1String("field")] = cd.fieldName;
        if (cd.style != 0)
            o[QLatin1String("style")] = styles.ref(cd.style);
        if (!o.isEmpty()) {
            o[QLatin1String("col")] = c;
            columns.append(o);
        }
    }
    return columns;
}

QJsonArray rowObjects(const Sheet &sheet)
{
    QJsonArray rows;
    for (int r = 0; r <= sheet.rowCount(); ++r) {
        const Sheet::RowData &rd = sheet.rowData(r);
        if (rd.height < 0 && rd.flags == 0 && rd.itemData == 0)
            continue;
        QJsonObject o;
        o[QLatin1String("row")] = r;
        if (rd.height >= 0)
            o[QLatin1String("height")] = rd.height;
        if (rd.flags & Sheet::RowHidden)
            o[QLatin1String("hidden")] = true;
        if (rd.flags & Sheet::RowPageBreak)
            o[QLatin1String("pageBreak")] = true;
        if (rd.itemData != 0)
            o[QLatin1String("itemData")] = rd.itemData;
        rows.append(o);
    }
    return rows;
}

// [row, col, text] or [row, col, text, style] for every cell with a text or
// (unless dataOnly) a style of its own.
QJsonArray cellArrays(const Sheet &sheet, bool dataOnly, StyleRefs &styles)
{
    QJsonArray cells;
    const std::vector<quint32> noStyles;
    for (int r = 0; r <= sheet.rowCount(); ++r) {
        const Sheet::RowCells *rc = sheet.rowData(r).cells.data();
        if (!rc)
            continue;
        const std::vector<quint32> &styleSlots = dataOnly ? noStyles : rc->styles;
        // Merge the sorted texts with the columns that have a style of their own.
        size_t t = 0;
        const int lastCol = std::max(rc->texts.empty() ? -1 : rc->texts.back().col, int(styleSlots.size()) - 1);
        for (int c = 0; c <= lastCol; ++c) {
            const bool hasText = t < rc->texts.size() && rc->texts[t].col == c;
            const bool hasStyle = size_t(c) < styleSlots.size() && styleSlots[size_t(c)] != 0;
            if (!hasText && !hasStyle)
                continue;
            QJsonArray cell{r, c, hasText ? rc->texts[t].text : QString()};
            if (hasStyle)
                cell.append(styles.ref(styleSlots[size_t(c)] - 1));
            cells.append(cell);
            if (hasText)
                ++t;
        }
    }
    return cells;
}

} // namespace

QByteArray SheetFile::toBytes(const Sheet &sheet, bool dataOnly)
{
    QJsonObject root;
    root[QLatin1String("format")] = QLatin1String(FormatName);
    root[QLatin1String("version")] = FormatVersion;
    if (dataOnly)
        root[QLatin1String("dataOnly")] = true;
    root[QLatin1String("columnCount")] = sheet.columnCount();
    root[QLatin1String("rowCount")] = sheet.rowCount();

    StyleRefs styles(sheet);
    if (!dataOnly) {
        root[QLatin1String("defaultColumnWidth")] = sheet.defaultColumnWidth();
        root[QLatin1String("defaultRowHeight")] = sheet.defaultRowHeight();
        root[QLatin1String("columns")] = columnObjects(sheet, styles);
        root[QLatin1String("rows")] = rowObjects(sheet);
    }
    root[QLatin1String("cells")] = cellArrays(sheet, dataOnly, styles);
    if (!dataOnly) {
        root[QLatin1String("styles")] = styles.styles();
        QJsonArray spans;
        for (const SheetSpan &s : sheet.spans())
            spans.append(QJsonArray{s.col, s.row, s.cols, s.rows});
        root[QLatin1String("spans")] = spans;
        const SheetRange sel = sheet.selection();
        root[QLatin1String("selection")] = QJsonArray{sel.col1, sel.row1, sel.col2, sel.row2};
        root[QLatin1String("active")] = QJsonArray{sheet.activeColumn(), sheet.activeRow()};
        root[QLatin1String("print")] = printObject(sheet.printSettings());
        root[QLatin1String("display")] = displayObject(sheet.displaySettings());
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Result<> SheetFile::save(const Sheet &sheet, const QString &path, bool dataOnly)
{
    const QByteArray bytes = toBytes(sheet, dataOnly);
    QSaveFile file(path);
    // A disk that fills up takes part of a write without an error; writing the
    // rest then fails with the reason.
    auto writeAll = [&file, &bytes]() {
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    };
    // Unbuffered: QSaveFile does not notice a write that fails while commit()
    // empties its buffer, and would put the cut-short file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll() || !file.commit()) {
        const QString why = file.errorString();
        if (file.isOpen())
            file.cancelWriting();
        return Result<>::failure(QStringLiteral("无法保存表格文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
    }
    return {};
}
