#pragma once

#include "base/Result.h"
#include "grid/SheetTypes.h"

#include <QString>

#include <vector>

class MergeMaps;
class Sheet;

// The template block at the top of a letter or envelope sheet (rows 1 to T)
// and the filled copies that a run appends below it: the steps that the
// letter and the envelope runs share.
class TemplateBlock
{
public:
    TemplateBlock(Sheet &sheet, int templateRows);

    Sheet &sheet() { return m_sheet; }
    int templateRows() const { return m_t; }
    // Rows in use: T before the first copy, then the end of the last copy.
    int rowsInUse() const { return m_rows; }

    // Shows the template rows (a run works with them visible).
    void showTemplateRows();
    // Ends the sheet one column right of its used area, with extraColumns
    // columns after the last used one, the last of them widthUnits wide.
    void fitColumns(int extraColumns, double widthUnits);
    // Drops everything below the template (an earlier run's output) and takes
    // the template's spans for the copies.
    void discardOutput();

    // Appends one copy of the template followed by extraRows empty rows, with
    // the template's spans, every cell passed through the merge. Fails when
    // the sheet cannot grow that far or the run has merged too much text.
    Result<> appendCopy(int extraRows, const MergeMaps &maps);
    // Inserts count empty rows at row, inside the last copy, which grows by
    // them. Fails when the sheet cannot hold more rows.
    Result<> insertRows(int row, int count);
    // First row of the last copy.
    int lastCopyStart() const { return m_lastStart; }

    // Merges the cells of one row of the sheet (columns 1 to the column count).
    void mergeRow(int row, const MergeMaps &maps);

    // Hides the template rows once the copies are made.
    void hideTemplateRows();

    // The text that a run reports when the sheet cannot hold more rows.
    static QString tooManyRowsText();

    // The most characters the merged texts of one run may add up to (copies
    // that keep the template's text share it and cost nothing): a template of
    // long texts for thousands of records stops with a message long before
    // memory runs out.
    static constexpr qint64 MaxMergedChars = 64LL << 20;
    static QString tooMuchTextText();
    qint64 mergedChars() const { return m_mergedChars; }

private:
    Sheet &m_sheet;
    int m_t;
    int m_rows;
    int m_lastStart = 0;
    qint64 m_mergedChars = 0;
    std::vector<SheetSpan> m_spans; // anchored in the template rows
};
