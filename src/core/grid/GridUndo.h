#pragma once

#include "grid/GridClipboard.h"
#include "grid/SheetTypes.h"

#include <QHash>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Sheet;

// The history of a grid's own edits (typing, check boxes, paste, cut, clear),
// so that the last of them can be taken back. One user action is one step:
// the texts its cells held before, the item data and header texts of their
// rows before (the input windows keep their per-row "modified" marks there),
// and the row count before (rows a window added for the action go again when
// they are still empty).
//
// Recording an action: begin, capture the cells that may change, change them,
// tell which changed, end. Nested begin/end pairs make one step, so a window
// can wrap its own preparations (growing the grid for a paste) into the step
// of the grid's action.
class GridUndo
{
public:
    struct RowMarks
    {
        int itemData = 0;
        QString headerText;
    };
    struct Step
    {
        int rowCount = 0;
        std::vector<std::pair<std::pair<int, int>, QString>> cells; // (col, row) -> text before
        std::map<int, RowMarks> rows;
    };

    explicit GridUndo(int limit = 100) : m_limit(limit) {}

    // ---- recording ----------------------------------------------------------------
    void begin(const Sheet &sheet);
    // Before the cells of block (concrete, no -1) may change.
    void capture(const Sheet &sheet, const SheetRange &block);
    // After: the cells whose text did change.
    void changed(const GridClipboard::CellList &cells);
    // Ends the action; a step that changed nothing is not kept.
    void end();
    bool isRecording() const { return m_depth > 0; }

    // ---- history ---------------------------------------------------------------------
    bool canUndo() const { return !m_steps.empty(); }
    int depth() const { return int(m_steps.size()); }
    void clear();
    // The last step, taken off the history.
    std::optional<Step> takeLast();

    // Puts the texts of a step back; returns the cells whose text changed.
    static GridClipboard::CellList restoreCells(Sheet &sheet, const Step &step);
    // Puts the rows' marks back and drops the rows added since the step began
    // when they are still empty.
    static void restoreRows(Sheet &sheet, const Step &step);

private:
    using Key = std::pair<int, int>;

    int m_limit;
    int m_depth = 0;
    Step m_pending;
    QHash<quint64, QString> m_capturedTexts; // non-empty texts of the captured cells
    std::map<int, RowMarks> m_capturedRows;
    std::deque<Step> m_steps;
};
