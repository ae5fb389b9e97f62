#include "letters/TemplateBlock.h"

#include "grid/Sheet.h"
#include "letters/MergeMaps.h"

TemplateBlock::TemplateBlock(Sheet &sheet, int templateRows) : m_sheet(sheet), m_t(templateRows), m_rows(templateRows)
{
}

void TemplateBlock::showTemplateRows()
{
    const int last = std::min(m_t, m_sheet.rowCount());
    for (int r = 1; r <= last; ++r)
        m_sheet.setRowHidden(r, false);
}

void TemplateBlock::fitColumns(int extraColumns, double widthUnits)
{
    const int columns = m_sheet.lastUsedColumn(true) + extraColumns;
    m_sheet.setColumnCount(columns);
    if (columns >= 1)
        m_sheet.setColumnWidth(columns, Sheet::widthUnitsToTwips(widthUnits));
}

void TemplateBlock::discardOutput()
{
    m_rows = m_t;
    m_sheet.setRowCount(m_t);
    m_spans = m_sheet.spansInRows(1, m_t);
}

QString TemplateBlock::tooManyRowsText()
{
    return QStringLiteral("表格最多只能有 %1 行，信件或信封太多，无法全部生成。").arg(Sheet::MaxRows);
}

QString TemplateBlock::tooMuchTextText()
{
    return QStringLiteral("生成的内容超过 %1 万字，已停止：请减少模版中的文字，或少选一些记录。")
        .arg(MaxMergedChars / 10000);
}

Result<> TemplateBlock::appendCopy(int extraRows, const MergeMaps &maps)
{
    if (m_mergedChars > MaxMergedChars)
        return Result<>::failure(tooMuchTextText());
    const qint64 end = qint64(m_rows) + m_t + extraRows;
    if (end > Sheet::MaxRows || !m_sheet.setRowCount(int(end)))
        return Result<>::failure(tooManyRowsText());
    const int start = m_rows + 1;
    m_sheet.copyRowRange(1, m_t, start);
    for (const SheetSpan &s : m_spans)
        m_sheet.addCellSpan(s.col, s.row - 1 + start, s.cols, s.rows);
    // The copy's texts are the template's: read them from the template row,
    // which stays as it is while the copy's row is written.
    for (int i = 1; i <= m_t; ++i) {
        const int row = start + i - 1;
        for (const SheetCellText &t : m_sheet.rowTexts(i)) {
            if (t.col < 1)
                continue;
            const QString merged = maps.MergeText(t.text);
            if (merged != t.text) {
                m_mergedChars += merged.size();
                m_sheet.setCellText(t.col, row, merged);
            }
        }
    }
    m_lastStart = start;
    m_rows = int(end);
    return {};
}

Result<> TemplateBlock::insertRows(int row, int count)
{
    const qint64 end = qint64(m_rows) + count;
    if (end > Sheet::MaxRows || !m_sheet.setRowCount(int(std::max<qint64>(end, m_sheet.rowCount()))))
        return Result<>::failure(tooManyRowsText());
    m_sheet.insertRows(row, count);
    m_rows = int(end);
    return {};
}

void TemplateBlock::mergeRow(int row, const MergeMaps &maps)
{
    const std::vector<SheetCellText> texts = m_sheet.rowTexts(row);
    for (const SheetCellText &t : texts) {
        if (t.col < 1)
            continue;
        const QString merged = maps.MergeText(t.text);
        if (merged != t.text) {
            m_mergedChars += merged.size();
            m_sheet.setCellText(t.col, row, merged);
        }
    }
}

void TemplateBlock::hideTemplateRows()
{
    const int last = std::min(m_t, m_sheet.rowCount());
    for (int r = 1; r <= last; ++r)
        m_sheet.setRowHidden(r, true);
}
