#pragma once

#include "grid/SheetTypes.h"

#include <QObject>

// Change notifications of one Sheet, for the item model of the grid view.
// The sheet creates it on first use of Sheet::notifier() and emits nothing
// before that, so a sheet that nobody watches pays nothing.
//
// Structural changes come in pairs, "about to" before and the other after the
// change, so a model can forward them to begin/endInsertRows and the like:
// the sheet's state between the two is exactly the state before the change.
// Everything else is reported after the fact. While updates are suspended
// (Sheet::beginUpdate) nothing but aboutToReset/reset is emitted.
class SheetNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Texts or formats of the cells in range changed (range never uses -1).
    void cellsChanged(const SheetRange &range);
    // Attributes of rows first..last changed (height, hidden, page break,
    // item data, header text).
    void rowsChanged(int first, int last);
    // Attributes of columns first..last changed (width, hidden, item data,
    // merge, header text, field name).
    void columnsChanged(int first, int last);
    // Spans were added or removed; range covers every cell whose span changed.
    void spansChanged(const SheetRange &range);
    // Print or display settings changed.
    void settingsChanged();
    // Selection block or active cell changed.
    void selectionChanged();

    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void columnsAboutToBeInserted(int first, int last);
    void columnsInserted(int first, int last);
    void columnsAboutToBeRemoved(int first, int last);
    void columnsRemoved(int first, int last);

    // Anything may change between these two (batch updates, loading a file).
    void aboutToReset();
    void reset();
};
