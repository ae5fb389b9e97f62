// Reading sheet files: every value checked against its limits before it
// reaches the sheet, so a damaged or hostile file is refused with a reason.
#include "grid/SheetFile.h"

#include "grid/SheetFileFormat.h"
#include "grid/SheetFileValueReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <queue>
#include <tuple>

using SheetFileFormat::MaxNameLength;

namespace {

// Spans must not overlap: a sweep down the rows, keeping the column intervals of
// the spans that reach the current row (disjoint among themselves).
int firstOverlap(const std::vector<SheetSpan> &sorted)
{
    std::map<int, const SheetSpan *> active; // by first column
    using Ending = std::pair<int, int>;      // (last row, first column)
    std::priority_queue<Ending, std::vector<Ending>, std::greater<Ending>> ends;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const SheetSpan &s = sorted[i];
        while (!ends.empty() && ends.top().first < s.row) {
            active.erase(ends.top().second);
            ends.pop();
        }
        auto it = active.upper_bound(s.lastCol());
        if (it != active.begin() && std::prev(it)->second->lastCol() >= s.col)
            return int(i);
        active.emplace(s.col, &s);
        ends.emplace(s.lastRow(), s.col);
    }
    return -1;
}

} // namespace

bool SheetFile::readStyles(Reader &rd, const QJsonObject &root, Sheet &sheet, std::vector<quint32> &styleMap)
{
    if (!root.contains(QLatin1String("styles")))
        return true;
    QJsonArray styles;
    if (!rd.array(root.value(QLatin1String("styles")), QStringLiteral("styles"), &styles))
        return false;
    if (styles.size() > MaxStyles)
        return rd.refuse(QStringLiteral("表格文件内容有误：styles 超过 %1 项。").arg(MaxStyles));
    styleMap.reserve(size_t(styles.size()));
    for (qsizetype i = 0; i < styles.size(); ++i) {
        SheetStyle s;
        if (!rd.style(styles.at(i), QStringLiteral("styles[%1]").arg(i), &s))
            return false;
        styleMap.push_back(sheet.addStyle(s));
    }
    return true;
}

bool SheetFile::readColumns(Reader &rd, const QJsonObject &root, Sheet &sheet, const std::vector<quint32> &styleMap)
{
    Sheet::Data &d = sheet.d;
    const int cols = sheet.columnCount();
    const qint64 lastStyle = qint64(styleMap.size()) - 1;
    if (!root.contains(QLatin1String("columns")))
        return true;
    QJsonArray columns;
    if (!rd.array(root.value(QLatin1String("columns")), QStringLiteral("columns"), &columns))
        return false;
    std::vector<bool> seen(size_t(cols) + 1, false);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString path = QStringLiteral("columns[%1]").arg(i);
        QJsonObject o;
        int col = 0, merge = 0, style = -1;
        if (!rd.object(columns.at(i), path, &o)
            || !rd.integer(o.value(QLatin1String("col")), path + QLatin1String(".col"), 0, cols, &col))
            return false;
        if (seen[size_t(col)])
            return rd.refuse(QStringLiteral("表格文件内容有误：%1 重复定义了第 %2 列。").arg(path).arg(col));
        seen[size_t(col)] = true;
        Sheet::ColumnData &cd = d.columns[size_t(col)];
        if (!rd.optInt(o, path, "width", 0, MaxTwips, &cd.width) || !rd.optBool(o, path, "hidden", &cd.hidden)
            || !rd.optInt(o, path, "itemData", INT_MIN, INT_MAX, &cd.itemData)
            || !rd.optInt(o, path, "merge", 0, 1, &merge)
            || !rd.optString(o, path, "field", MaxNameLength, &cd.fieldName)
            || !rd.optInt(o, path, "style", -1, lastStyle, &style))
            return false;
        cd.merge = ColumnMerge(merge);
        if (style >= 0)
            cd.style = styleMap[size_t(style)];
    }
    return true;
}

bool SheetFile::readRows(Reader &rd, const QJsonObject &root, Sheet &sheet)
{
    Sheet::Data &d = sheet.d;
    const int rows = sheet.rowCount();
    if (!root.contains(QLatin1String("rows")))
        return true;
    QJsonArray rowList;
    if (!rd.array(root.value(QLatin1String("rows")), QStringLiteral("rows"), &rowList))
        return false;
    std::vector<bool> seen(size_t(rows) + 1, false);
    for (qsizetype i = 0; i < rowList.size(); ++i) {
        const QString path = QStringLiteral("rows[%1]").arg(i);
        QJsonObject o;
        int row = 0;
        bool hidden = false, pageBreak = false;
        if (!rd.object(rowList.at(i), path, &o)
            || !rd.integer(o.value(QLatin1String("row")), path + QLatin1String(".row"), 0, rows, &row))
            return false;
        if (seen[size_t(row)])
            return rd.refuse(QStringLiteral("表格文件内容有误：%1 重复定义了第 %2 行。").arg(path).arg(row));
        seen[size_t(row)] = true;
        Sheet::RowData &r = d.rows[size_t(row)];
        if (!rd.optInt(o, path, "height", 0, MaxTwips, &r.height) || !rd.optBool(o, path, "hidden", &hidden)
            || !rd.optBool(o, path, "pageBreak", &pageBreak)
            || !rd.optInt(o, path, "itemData", INT_MIN, INT_MAX, &r.itemData))
            return false;
        r.flags = quint8((hidden ? Sheet::RowHidden : 0) | (pageBreak ? Sheet::RowPageBreak : 0));
    }
    return true;
}

bool SheetFile::readCells(Reader &rd, const QJsonObject &root, Sheet &sheet, const std::vector<quint32> &styleMap)
{
    Sheet::Data &d = sheet.d;
    const int cols = sheet.columnCount(), rows = sheet.rowCount();
    const qint64 lastStyle = qint64(styleMap.size()) - 1;
    if (!root.contains(QLatin1String("cells")))
        return true;
    QJsonArray cells;
    if (!rd.array(root.value(QLatin1String("cells")), QStringLiteral("cells"), &cells))
        return false;
    struct Cell
    {
        int row, col;
        QString text;
        quint32 slot;
        qsizetype index;
    };
    std::vector<Cell> list;
    list.reserve(size_t(cells.size()));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString path = QStringLiteral("cells[%1]").arg(i);
        QJsonArray a;
        if (!rd.array(cells.at(i), path, &a))
            return false;
        if (a.size() != 3 && a.size() != 4)
            return rd.refuse(QStringLiteral("表格文件内容有误：%1 必须是 [行, 列, 文字] 或 [行, 列, 文字, 格式]。")
                              .arg(path));
        Cell c{0, 0, QString(), 0, i};
        int style = -1;
        if (!rd.integer(a.at(0), path + QLatin1String("[0]"), 0, rows, &c.row)
            || !rd.integer(a.at(1), path + QLatin1String("[1]"), 0, cols, &c.col)
            || !rd.string(a.at(2), path + QLatin1String("[2]"), MaxTextLength, &c.text)
            || (a.size() == 4 && !rd.integer(a.at(3), path + QLatin1String("[3]"), 0, lastStyle, &style)))
            return false;
        if (style >= 0)
            c.slot = styleMap[size_t(style)] + 1;
        if (!c.text.isEmpty() || c.slot != 0)
            list.push_back(std::move(c));
    }
    std::sort(list.begin(), list.end(),
              [](const Cell &a, const Cell &b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].row == list[i - 1].row && list[i].col == list[i - 1].col)
            return rd.refuse(QStringLiteral("表格文件内容有误：cells[%1] 与前面的单元格（第 %2 行第 %3 列）重复。")
                              .arg(std::max(list[i].index, list[i - 1].index))
                              .arg(list[i].row)
                              .arg(list[i].col));
    }
    for (size_t i = 0; i < list.size();) {
        const int row = list[i].row;
        auto *block = new Sheet::RowCells;
        d.rows[size_t(row)].cells = block;
        for (; i < list.size() && list[i].row == row; ++i) {
            Cell &c = list[i];
            if (!c.text.isEmpty())
                block->texts.push_back(SheetCellText{c.col, std::move(c.text)});
            if (c.slot != 0) {
                if (block->styles.size() < size_t(c.col) + 1)
                    block->styles.resize(size_t(c.col) + 1, 0);
                block->styles[size_t(c.col)] = c.slot;
            }
        }
    }
    return true;
}

bool SheetFile::readSpans(Reader &rd, const QJsonObject &root, Sheet &sheet)
{
    Sheet::Data &d = sheet.d;
    const int cols = sheet.columnCount(), rows = sheet.rowCount();
    if (!root.contains(QLatin1String("spans")))
        return true;
    QJsonArray spans;
    if (!rd.array(root.value(QLatin1String("spans")), QStringLiteral("spans"), &spans))
        return false;
    std::vector<SheetSpan> list;
    std::vector<qsizetype> origin;
    list.reserve(size_t(spans.size()));
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString path = QStringLiteral("spans[%1]").arg(i);
        QJsonArray a;
        if (!rd.array(spans.at(i), path, &a))
            return false;
        if (a.size() != 4)
            return rd.refuse(QStringLiteral("表格文件内容有误：%1 必须是 [列, 行, 列数, 行数]。").arg(path));
        SheetSpan s;
        if (!rd.integer(a.at(0), path + QLatin1String("[0]"), 1, cols, &s.col)
            || !rd.integer(a.at(1), path + QLatin1String("[1]"), 1, rows, &s.row)
            || !rd.integer(a.at(2), path + QLatin1String("[2]"), 1, cols - s.col + 1, &s.cols)
            || !rd.integer(a.at(3), path + QLatin1String("[3]"), 1, rows - s.row + 1, &s.rows))
            return false;
        if (s.cols == 1 && s.rows == 1)
            return rd.refuse(QStringLiteral("表格文件内容有误：%1 只有一个单元格，不是合并单元格。").arg(path));
        list.push_back(s);
    }
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&list](size_t a, size_t b) {
        return std::tie(list[a].row, list[a].col) < std::tie(list[b].row, list[b].col);
    });
    std::vector<SheetSpan> sorted;
    sorted.reserve(list.size());
    for (size_t i : order)
        sorted.push_back(list[i]);
    const int overlap = firstOverlap(sorted);
    if (overlap >= 0)
        return rd.refuse(QStringLiteral("表格文件内容有误：spans[%1] 与其他合并单元格重叠。").arg(order[size_t(overlap)]));
    d.spans = std::move(sorted);
    d.maxSpanRows = 1;
    for (const SheetSpan &s : d.spans)
        d.maxSpanRows = std::max(d.maxSpanRows, s.rows);
    return true;
}

bool SheetFile::readCursor(Reader &rd, const QJsonObject &root, Sheet &sheet)
{
    Sheet::Data &d = sheet.d;
    // An empty sheet still has its cursor at (1, 1).
    const int cols = std::max(sheet.columnCount(), 1), rows = std::max(sheet.rowCount(), 1);
    if (root.contains(QLatin1String("selection"))) {
        QJsonArray a;
        const QString path = QStringLiteral("selection");
        if (!rd.array(root.value(path), path, &a))
            return false;
        if (a.size() != 4)
            return rd.refuse(QStringLiteral("表格文件内容有误：selection 必须有 4 项。"));
        SheetRange s;
        if (!rd.integer(a.at(0), path + QLatin1String("[0]"), -1, cols, &s.col1)
            || !rd.integer(a.at(1), path + QLatin1String("[1]"), -1, rows, &s.row1)
            || !rd.integer(a.at(2), path + QLatin1String("[2]"), -1, cols, &s.col2)
            || !rd.integer(a.at(3), path + QLatin1String("[3]"), -1, rows, &s.row2))
            return false;
        d.selection = s;
    }
    if (root.contains(QLatin1String("active"))) {
        QJsonArray a;
        const QString path = QStringLiteral("active");
        if (!rd.array(root.value(path), path, &a))
            return false;
        if (a.size() != 2)
            return rd.refuse(QStringLiteral("表格文件内容有误：active 必须有 2 项。"));
        if (!rd.integer(a.at(0), path + QLatin1String("[0]"), 0, cols, &d.activeCol)
            || !rd.integer(a.at(1), path + QLatin1String("[1]"), 0, rows, &d.activeRow))
            return false;
    }
    return true;
}

Result<Sheet> SheetFile::fromBytes(const QByteArray &bytes)
{
    auto refuse = [](const QString &message) { return Result<Sheet>::failure(message); };
    if (bytes.size() > MaxFileBytes)
        return refuse(QStringLiteral("表格文件过大（超过 %1 MB），无法打开。").arg(MaxFileBytes / (1024 * 1024)));
    if (bytes.trimmed().isEmpty())
        return refuse(QStringLiteral("表格文件是空的。"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("表格文件已损坏或不完整（第 %1 个字节附近）。").arg(parseError.offset));
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(FormatName))
        return refuse(QStringLiteral("这不是本程序的表格文件。"));

    Reader rd;
    auto bad = [&rd, &refuse]() { return refuse(QStringLiteral("表格文件内容有误：%1。").arg(rd.error)); };
    // A step that stopped: with a sentence of its own, or with what is wrong where.
    auto failed = [&rd, &bad, &refuse]() { return rd.refusal.isEmpty() ? bad() : refuse(rd.refusal); };
    int version = 0;
    if (!rd.integer(root.value(QLatin1String("version")), QStringLiteral("version"), 1, 1'000'000, &version))
        return bad();
    if (version > FormatVersion)
        return refuse(QStringLiteral("表格文件由较新版本的程序保存（格式版本 %1），本程序无法打开。").arg(version));

    int cols = 0, rows = 0;
    bool dataOnly = false;
    if (!rd.integer(root.value(QLatin1String("columnCount")), QStringLiteral("columnCount"), 0, Sheet::MaxColumns,
                    &cols)
        || !rd.integer(root.value(QLatin1String("rowCount")), QStringLiteral("rowCount"), 0, Sheet::MaxRows, &rows)
        || !rd.optBool(root, QString(), "dataOnly", &dataOnly))
        return bad();

    Sheet sheet(cols, rows);
    Sheet::Data &d = sheet.d;
    const QString top;
    if (!rd.optInt(root, top, "defaultColumnWidth", 0, MaxTwips, &d.defaultColumnWidth)
        || !rd.optInt(root, top, "defaultRowHeight", 0, MaxTwips, &d.defaultRowHeight))
        return bad();

    std::vector<quint32> styleMap; // file index -> sheet index
    if (!readStyles(rd, root, sheet, styleMap) || !readColumns(rd, root, sheet, styleMap)
        || !readRows(rd, root, sheet) || !readCells(rd, root, sheet, styleMap) || !readSpans(rd, root, sheet)
        || !readCursor(rd, root, sheet))
        return failed();
    if (root.contains(QLatin1String("print"))
        && !rd.print(root.value(QLatin1String("print")), QStringLiteral("print"), &d.print))
        return bad();
    if (root.contains(QLatin1String("display"))
        && !rd.display(root.value(QLatin1String("display")), QStringLiteral("display"), &d.display))
        return bad();

    return Result<Sheet>(std::move(sheet));
}

Result<> SheetFile::load(Sheet &sheet, const QString &path)
{
    auto failed = [](const QString &message) { return Result<>::failure(message); };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("无法打开表格文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.size() > MaxFileBytes)
        return failed(QStringLiteral("表格文件 %1 过大（超过 %2 MB），无法打开。")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(MaxFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(QStringLiteral("无法读取表格文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    Result<Sheet> read = fromBytes(bytes);
    if (!read)
        return read.error();
    sheet.replaceContents(std::move(*read));
    return {};
}
