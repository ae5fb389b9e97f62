#include "grid/GridView.h"

#include "base/Units.h"
#include "grid/GridClipboard.h"
#include "grid/GridDelegate.h"
#include "grid/GridViewHeader.h"
#include "grid/GridViewTable.h"
#include "grid/SheetModel.h"
#include "grid/SheetSpanOrder.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bulk header changes run with the header's updates off: every single change
// would otherwise recompute all section positions.
class HeaderBatch
{
public:
    HeaderBatch(QHeaderView *header, bool big) : m_header(big ? header : nullptr)
    {
        if (m_header)
            m_header->setUpdatesEnabled(false);
    }
    ~HeaderBatch()
    {
        if (m_header) {
            m_header->setUpdatesEnabled(true);
            m_header->viewport()->update();
        }
    }
    HeaderBatch(const HeaderBatch &) = delete;
    HeaderBatch &operator=(const HeaderBatch &) = delete;

private:
    QHeaderView *m_header;
};

} // namespace

GridView::GridView(QWidget *parent) : QWidget(parent), m_sheet(&m_ownSheet)
{
    init();
}

GridView::GridView(Sheet *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet ? sheet : &m_ownSheet)
{
    init();
}

GridView::~GridView()
{
    // Nothing of the model's or the table's ending may reach a half-gone view,
    // nor leave it as a signal: detaching the model moves the focus out of
    // an open editor, which the table sees as a Tab key.
    disconnect(m_model, nullptr, this, nullptr);
    m_model->setTextWidthProvider({});
    blockSignals(true);
    m_model->setSheet(nullptr);
    delete m_table;
    m_table = nullptr;
}

void GridView::init()
{
    m_model = new SheetModel(m_sheet, this);
    m_table = new GridViewTable(this);
    m_delegate = new GridDelegate(this);
    m_table->setItemDelegate(m_delegate);
    m_table->setModel(m_model);
    m_model->setTextWidthProvider([this](int col, int row) { return m_delegate->textWidth(col, row); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setFocusProxy(m_table);

    attachModel();
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) {
                onSectionResized(Qt::Horizontal, logical, oldSize, newSize);
            });
    connect(m_table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) {
                onSectionResized(Qt::Vertical, logical, oldSize, newSize);
            });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(now) && !inside(old))
            emit focusGained();
    });
    applyAll();
}

void GridView::attachModel()
{
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::onModelReset);
    connect(m_model, &SheetModel::structureAboutToChange, this, &GridView::onStructureAboutToChange);
    connect(m_model, &SheetModel::structureChanged, this, &GridView::onStructureChanged);
    connect(m_model, &SheetModel::spansChanged, this, &GridView::onSpansChanged);
    connect(m_model, &SheetModel::rowAttributesChanged, this, &GridView::onRowAttributesChanged);
    connect(m_model, &SheetModel::columnAttributesChanged, this, &GridView::onColumnAttributesChanged);
    connect(m_model, &SheetModel::settingsChanged, this, &GridView::onSettingsChanged);
    connect(m_model, &SheetModel::sheetSelectionChanged, this, &GridView::onSheetSelectionChanged);
    // A sheet shown but not owned went away: show the view's own (empty) sheet.
    connect(m_model, &SheetModel::sheetDestroyed, this, [this](Sheet *gone) {
        if (gone == m_sheet && gone != &m_ownSheet) {
            m_sheet = &m_ownSheet;
            m_model->setSheet(m_sheet);
        }
    });
    // Changes in a merging column change how its neighbours draw.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        for (int c = tl.column(); c <= br.column(); ++c) {
            if (m_sheet->columnMerge(c + 1) != ColumnMerge::None) {
                m_table->viewport()->update();
                return;
            }
        }
    });
    // The history of the grid's edits ends where the sheet changes otherwise:
    // a refill, texts written by a window, rows hidden, inserted or deleted
    // (rows added at the end move no cell and keep it).
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_undo.clear(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &GridView::sheetChangedElsewhere);
    connect(m_model, &SheetModel::rowAttributesChanged, this, &GridView::sheetChangedElsewhere);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int) {
        if (first < m_model->rowCount())
            sheetChangedElsewhere();
    });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GridView::sheetChangedElsewhere);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeInserted, this, &GridView::sheetChangedElsewhere);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &GridView::sheetChangedElsewhere);
    QItemSelectionModel *sel = m_table->selectionModel();
    connect(sel, &QItemSelectionModel::currentChanged, this, &GridView::onCurrentChanged);
    connect(sel, &QItemSelectionModel::selectionChanged, this, &GridView::onViewSelectionChanged);
}

QTableView *GridView::tableView() const
{
    return m_table;
}

void GridView::setSheet(Sheet *sheet)
{
    Sheet *target = sheet ? sheet : &m_ownSheet;
    if (target == m_sheet)
        return;
    if (m_editing)
        setEditMode(false);
    m_sheet = target;
    m_model->setSheet(target); // one reset; onModelReset applies everything
}

void GridView::refresh()
{
    // An empty batch is one reset of the model, which sets everything again.
    m_sheet->beginUpdate();
    m_sheet->endUpdate();
}

void GridView::refreshCells(const SheetRange &range)
{
    const std::optional<SheetRange> b = m_sheet->resolve(range);
    if (!b)
        return;
    const int c1 = std::max(b->col1, 1), r1 = std::max(b->row1, 1);
    if (c1 <= b->col2 && r1 <= b->row2)
        emit m_model->dataChanged(m_model->cellIndex(c1, r1), m_model->cellIndex(b->col2, b->row2));
}

// ---- units ------------------------------------------------------------------------

int GridView::rowPixels(int twips) const
{
    return std::max(1, int(std::lround(Units::twipsToPixels(twips, m_table->logicalDpiY()))));
}

int GridView::columnPixels(int twips) const
{
    return std::max(1, int(std::lround(Units::twipsToPixels(twips, m_table->logicalDpiX()))));
}

int GridView::rowTwips(int pixels) const
{
    return int(std::lround(Units::pixelsToTwips(pixels, m_table->logicalDpiY())));
}

int GridView::columnTwips(int pixels) const
{
    return int(std::lround(Units::pixelsToTwips(pixels, m_table->logicalDpiX())));
}

// ---- bringing the view in step --------------------------------------------------------

void GridView::applyAll()
{
    m_applying = true;
    QHeaderView *vh = m_table->verticalHeader();
    QHeaderView *hh = m_table->horizontalHeader();
    const int rowDefault = rowPixels(m_sheet->defaultRowHeight());
    if (vh->defaultSectionSize() != rowDefault) {
        HeaderBatch batch(vh, true);
        vh->setDefaultSectionSize(rowDefault);
    }
    const int colDefault = columnPixels(m_sheet->defaultColumnWidth());
    if (hh->defaultSectionSize() != colDefault)
        hh->setDefaultSectionSize(colDefault);
    m_applying = false;
    applyColumns(0, m_sheet->columnCount());
    applyRows(0, m_sheet->rowCount());
    syncAllSpans();
    applyDisplay();
    applySelectionFromSheet();
}

void GridView::applyRows(int first, int last)
{
    QHeaderView *vh = m_table->verticalHeader();
    m_applying = true;
    if (first <= 0) {
        if (m_sheet->isRowHeightSet(0))
            m_table->horizontalHeader()->setFixedHeight(rowPixels(m_sheet->rowHeight(0)));
        else {
            m_table->horizontalHeader()->setMinimumHeight(0);
            m_table->horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    const int r1 = std::max(first, 1), r2 = std::min(last, m_sheet->rowCount());
    {
        HeaderBatch batch(vh, r2 - r1 > 64);
        for (int r = r1; r <= r2; ++r) {
            const int section = r - 1;
            const bool hidden = m_sheet->isRowHidden(r);
            const Sheet::RowData &data = m_sheet->rowData(r);
            const int px = data.height < 0 ? vh->defaultSectionSize() : rowPixels(data.height);
            if (hidden) {
                if (!vh->isSectionHidden(section)) {
                    vh->resizeSection(section, px);
                    vh->hideSection(section);
                }
            } else {
                if (vh->isSectionHidden(section))
                    vh->showSection(section);
                if (vh->sectionSize(section) != px)
                    vh->resizeSection(section, px);
            }
        }
    }
    m_applying = false;
    m_table->refreshGeometries();
    m_table->viewport()->update();
}

void GridView::applyColumns(int first, int last)
{
    QHeaderView *hh = m_table->horizontalHeader();
    m_applying = true;
    if (first <= 0) {
        QHeaderView *vh = m_table->verticalHeader();
        if (m_sheet->isColumnWidthSet(0))
            vh->setFixedWidth(columnPixels(m_sheet->columnWidth(0)));
        else {
            vh->setMinimumWidth(0);
            vh->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    const int c1 = std::max(first, 1), c2 = std::min(last, m_sheet->columnCount());
    for (int c = c1; c <= c2; ++c) {
        const int section = c - 1;
        const int px = columnPixels(m_sheet->columnWidth(c));
        const bool hidden = m_sheet->isColumnHidden(c);
        if (hidden) {
            if (!hh->isSectionHidden(section)) {
                hh->resizeSection(section, px);
                hh->hideSection(section);
            }
        } else {
            if (hh->isSectionHidden(section))
                hh->showSection(section);
            if (hh->sectionSize(section) != px)
                hh->resizeSection(section, px);
        }
    }
    m_applying = false;
    m_table->refreshGeometries();
    m_table->viewport()->update();
}

void GridView::applyDisplay()
{
    const SheetDisplaySettings &ds = m_sheet->displaySettings();
    m_table->horizontalHeader()->setVisible(ds.showColumnHeaders);
    m_table->verticalHeader()->setVisible(ds.showRowHeaders);
    m_table->horizontalHeader()->viewport()->update();
    m_table->verticalHeader()->viewport()->update();
    m_table->viewport()->update();
}

void GridView::applySelectionFromSheet()
{
    QItemSelectionModel *sel = m_table->selectionModel();
    const int cols = m_sheet->columnCount(), rows = m_sheet->rowCount();
    m_syncing = true;
    if (cols < 1 || rows < 1) {
        sel->clear();
        m_syncing = false;
        return;
    }
    // A cell covered by a span is shown as the span's anchor.
    const SheetSpan anchor = m_sheet->cellSpan(std::clamp(m_sheet->activeColumn(), 1, cols),
                                               std::clamp(m_sheet->activeRow(), 1, rows)).span;
    const int col = anchor.col, row = anchor.row;
    sel->setCurrentIndex(m_model->cellIndex(col, row), QItemSelectionModel::NoUpdate);
    SheetRange block = m_sheet->selection();
    if (const std::optional<SheetRange> b = m_sheet->resolve(block)) {
        const QModelIndex tl = m_model->cellIndex(std::max(b->col1, 1), std::max(b->row1, 1));
        const QModelIndex br = m_model->cellIndex(b->col2, b->row2);
        sel->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    } else {
        sel->select(m_model->cellIndex(col, row), QItemSelectionModel::ClearAndSelect);
    }
    m_syncing = false;
}

void GridView::setViewSpan(const SheetSpan &s)
{
    if (s.rows > 1 || s.cols > 1)
        m_table->setSpan(s.row - 1, s.col - 1, s.rows, s.cols);
}

void GridView::syncAllSpans()
{
    if (!m_viewSpans.empty() || m_spansDirty)
        m_table->clearSpans();
    m_viewSpans.clear();
    const std::vector<SheetSpan> &spans = m_sheet->spans();
    m_viewSpans.reserve(spans.size());
    for (const SheetSpan &s : spans) {
        setViewSpan(s);
        m_viewSpans.push_back(s);
    }
    m_spansDirty = false;
}

void GridView::ensureSpans()
{
    if (m_spansDirty)
        syncAllSpans();
}

// ---- notifications ------------------------------------------------------------------

void GridView::onModelReset()
{
    m_delegate->clearCache();
    m_table->dropStaleEditingState();
    if (m_editing)
        editorClosing();
    m_spansDirty = true; // the table's spans belong to the old contents
    applyAll();
}

void GridView::onStructureAboutToChange()
{
    // Qt would move every span itself, row by row; dropping them now and setting
    // them again from the sheet afterwards is cheaper and cannot drift.
    if (!m_viewSpans.empty()) {
        m_table->clearSpans();
        m_viewSpans.clear();
    }
    m_spansDirty = true;
    m_syncing = true; // the sheet keeps its active cell; the view follows it afterwards
}

void GridView::onStructureChanged()
{
    m_syncing = false;
    m_table->dropStaleEditingState();
    if (m_editing && !openEditorWidget())
        editorClosing();
    if (m_spansDirty && m_sheet->spans().empty())
        m_spansDirty = false;
    else if (m_spansDirty)
        QMetaObject::invokeMethod(this, &GridView::ensureSpans, Qt::QueuedConnection);
    applyColumns(0, m_sheet->columnCount());
    applySelectionFromSheet();
}

void GridView::onSpansChanged(const SheetRange &range)
{
    if (m_spansDirty)
        return; // everything is set again before the next paint
    // Drop what the table holds anchored in the range, then take the sheet's.
    auto it = std::lower_bound(m_viewSpans.begin(), m_viewSpans.end(), SheetSpan{0, range.row1, 1, 1}, spanLess);
    while (it != m_viewSpans.end() && it->row <= range.row2) {
        if (it->col >= range.col1 && it->col <= range.col2) {
            m_table->setSpan(it->row - 1, it->col - 1, 1, 1);
            it = m_viewSpans.erase(it);
        } else {
            ++it;
        }
    }
    for (const SheetSpan &s : m_sheet->spansInRows(range.row1, range.row2)) {
        if (s.col < range.col1 || s.col > range.col2)
            continue;
        setViewSpan(s);
        m_viewSpans.insert(std::upper_bound(m_viewSpans.begin(), m_viewSpans.end(), s, spanLess), s);
    }
    m_table->viewport()->update();
}

void GridView::onRowAttributesChanged(int first, int last)
{
    if (first <= 0) {
        const int px = rowPixels(m_sheet->defaultRowHeight());
        if (m_table->verticalHeader()->defaultSectionSize() != px) {
            m_applying = true;
            HeaderBatch batch(m_table->verticalHeader(), true);
            m_table->verticalHeader()->setDefaultSectionSize(px);
            m_applying = false;
        }
    }
    applyRows(first, last);
}

void GridView::onColumnAttributesChanged(int first, int last)
{
    if (first <= 0) {
        const int px = columnPixels(m_sheet->defaultColumnWidth());
        if (m_table->horizontalHeader()->defaultSectionSize() != px) {
            m_applying = true;
            m_table->horizontalHeader()->setDefaultSectionSize(px);
            m_applying = false;
        }
    }
    applyColumns(first, last);
}

void GridView::onSettingsChanged()
{
    applyDisplay();
}

void GridView::onSheetSelectionChanged()
{
    if (m_syncing)
        return;
    applySelectionFromSheet();
    emit selectionChanged();
}

void GridView::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_syncing || !current.isValid()) {
        m_announced = QPersistentModelIndex();
        return;
    }
    if (previous.isValid() && current != QModelIndex(m_announced)) {
        // A move nobody could refuse (rows went away, a window moved the cell):
        // still tell who follows the active cell.
        bool ignored = false;
        emit leaveCell(previous.column() + 1, previous.row() + 1, current.column() + 1, current.row() + 1,
                       ignored);
    }
    m_announced = QPersistentModelIndex();
    m_syncing = true;
    m_sheet->setActiveCell(current.column() + 1, current.row() + 1);
    m_syncing = false;
    onViewSelectionChanged();
}

void GridView::onViewSelectionChanged()
{
    if (m_syncing)
        return;
    const QItemSelection selected = m_table->selectionModel()->selection();
    SheetRange block(activeColumn(), activeRow());
    bool any = false;
    for (const QItemSelectionRange &r : selected) {
        if (!r.isValid())
            continue;
        const SheetRange b(r.left() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1);
        if (!any) {
            block = b;
            any = true;
        } else {
            block.col1 = std::min(block.col1, b.col1);
            block.row1 = std::min(block.row1, b.row1);
            block.col2 = std::max(block.col2, b.col2);
            block.row2 = std::max(block.row2, b.row2);
        }
    }
    m_syncing = true;
    m_sheet->setSelection(block);
    m_syncing = false;
    emit selectionChanged();
}

void GridView::onSectionResized(Qt::Orientation orientation, int logical, int, int newSize)
{
    if (m_applying || newSize <= 0)
        return;
    m_applying = true;
    if (orientation == Qt::Horizontal)
        m_sheet->setColumnWidth(logical + 1, columnTwips(newSize));
    else
        m_sheet->setRowHeight(logical + 1, rowTwips(newSize));
    m_applying = false;
}
