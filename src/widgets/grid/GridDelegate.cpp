#include "grid/GridDelegate.h"

#include "grid/GridView.h"
#include "grid/GridViewDateEditor.h"
#include "grid/GridViewPictures.h"
#include "grid/GridViewTable.h"
#include "grid/GridViewTextEditor.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"
#include "grid/SheetBorders.h"
#include "grid/SheetModel.h"

#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace {

const QColor GridLineColor(0xC8, 0xC8, 0xC8);
const QColor ActiveFrameColor(0x20, 0x20, 0x20);
// How far a merging column looks for equal neighbours (each way).
constexpr int MergeScanLimit = 10000;

// Number editors take what a number may be typed as; the plain value must
// read back when the edit ends.
class NumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        static const QString allowed = QStringLiteral("0123456789+-.,% ()eE");
        for (QChar ch : input) {
            if (!allowed.contains(ch))
                return Invalid;
        }
        if (input.trimmed().isEmpty() || NumberFormat::parse(input))
            return Acceptable;
        return Intermediate;
    }
};

int lineWidth(BorderLine line)
{
    switch (line) {
    case BorderLine::Medium:
        return 2;
    case BorderLine::Thick:
    case BorderLine::Double:
        return 3;
    default:
        return 1;
    }
}

// One side of a cell: a line along the edge at 'edge' (x for vertical, y for
// horizontal lines) from 'from' to 'to' (inclusive), growing inwards by
// 'inward' (+1 or -1) when thicker than one pixel.
void drawEdge(QPainter *p, const SheetBorder &b, bool vertical, int edge, int from, int to, int inward)
{
    if (!b.isSet() || to < from)
        return;
    const QColor color = b.color.isValid() ? b.color : QColor(Qt::black);
    const int width = lineWidth(b.line);
    auto strip = [&](int offset) {
        const int pos = edge + offset * inward;
        if (vertical)
            p->fillRect(QRect(pos, from, 1, to - from + 1), color);
        else
            p->fillRect(QRect(from, pos, to - from + 1, 1), color);
    };
    switch (b.line) {
    case BorderLine::Dash:
    case BorderLine::Dot: {
        QPen pen(color, 1, b.line == BorderLine::Dash ? Qt::DashLine : Qt::DotLine);
        p->save();
        p->setPen(pen);
        if (vertical)
            p->drawLine(edge, from, edge, to);
        else
            p->drawLine(from, edge, to, edge);
        p->restore();
        break;
    }
    case BorderLine::Double:
        strip(0);
        strip(2);
        break;
    default:
        for (int i = 0; i < width; ++i)
            strip(i);
        break;
    }
}


// A cell's background: its own colour, else the locked cells' colour, else the
// alternating rows' colour, else the palette's; the selection's over all.
QColor backgroundOf(const SheetStyle &st, const SheetDisplaySettings &ds, bool odd, bool selected,
                    const QPalette &palette)
{
    if (selected) {
        if (ds.selectionBackColor.isValid())
            return ds.selectionBackColor;
        const QColor h = palette.color(QPalette::Highlight);
        return QColor((h.red() + 2 * 255) / 3, (h.green() + 2 * 255) / 3, (h.blue() + 2 * 255) / 3);
    }
    if (st.backColor.isValid())
        return st.backColor;
    if (st.locked && ds.lockedBackColor.isValid())
        return ds.lockedBackColor;
    if (ds.alternateRows) {
        const QColor alternate = odd ? ds.oddRowBackColor : ds.evenRowBackColor;
        if (alternate.isValid())
            return alternate;
    }
    return palette.color(QPalette::Base);
}

// A cell's text colour, by the same order.
QColor foregroundOf(const SheetStyle &st, const SheetDisplaySettings &ds, bool odd, bool selected,
                    const QPalette &palette)
{
    if (selected && ds.selectionForeColor.isValid())
        return ds.selectionForeColor;
    if (st.foreColor.isValid())
        return st.foreColor;
    if (ds.alternateRows) {
        const QColor alternate = odd ? ds.oddRowForeColor : ds.evenRowForeColor;
        if (alternate.isValid())
            return alternate;
    }
    return palette.color(QPalette::Text);
}

} // namespace

GridDelegate::GridDelegate(GridView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

const QFont &GridDelegate::fontFor(quint32 styleIndex) const
{
    auto it = m_fonts.find(styleIndex);
    if (it == m_fonts.end())
        it = m_fonts.insert(styleIndex, m_grid->sheet().style(styleIndex).font());
    return *it;
}

bool GridDelegate::mergeRun(int col, int row, const QString &text, int *first, int *last) const
{
    // Every cell of a run finds the same run during one paint, so the text
    // lands in one place; each run is looked up once per paint.
    for (const Run &run : m_runs) {
        if (run.col == col && row >= run.first && row <= run.last) {
            *first = run.first;
            *last = run.last;
            return run.first != run.last;
        }
    }
    const Sheet &s = m_grid->sheet();
    const bool spans = !s.spans().empty();
    auto joins = [&](int r) {
        return s.displayText(col, r) == text && (!spans || !s.cellSpan(col, r).inSpan());
    };
    int f = row, l = row;
    for (int r = row - 1, n = 0; r >= 1 && n < MergeScanLimit; --r, ++n) {
        if (s.isRowHidden(r))
            continue;
        if (!joins(r))
            break;
        f = r;
    }
    for (int r = row + 1, n = 0; r <= s.rowCount() && n < MergeScanLimit; ++r, ++n) {
        if (s.isRowHidden(r))
            continue;
        if (!joins(r))
            break;
        l = r;
    }
    m_runs.push_back(Run{col, f, l});
    *first = f;
    *last = l;
    return f != l;
}

void GridDelegate::textMargins(const SheetStyle &st, int *left, int *right)
{
    // Keep the text clear of the cell's own thick borders.
    *left = st.borders[BorderLeft].isSet() ? lineWidth(st.borders[BorderLeft].line) + 1 : 2;
    *right = st.borders[BorderRight].isSet() ? lineWidth(st.borders[BorderRight].line) + 2 : 3;
}

int GridDelegate::textWidth(int col, int row) const
{
    const GridViewTable *table = m_grid->m_table;
    const QModelIndex index = m_grid->model()->cellIndex(col, row);
    if (!index.isValid())
        return 0;
    m_grid->ensureSpans();
    int left = 0, right = 0;
    textMargins(m_grid->sheet().cellStyle(col, row), &left, &right);
    return table->visualRect(index).width() - left - right;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Sheet &sheet = m_grid->sheet();
    const GridViewTable *table = m_grid->m_table;
    const int col = index.column() + 1, row = index.row() + 1;
    const QRect rect = option.rect;
    const SheetDisplaySettings &ds = sheet.displaySettings();
    const quint32 styleIndex = sheet.cellStyleIndex(col, row);
    const SheetStyle &st = sheet.style(styleIndex);
    const bool current = index == table->currentIndex();
    const bool selected = (option.state & QStyle::State_Selected) && !current;

    int lastCol = col, lastRow = row;
    if (!m_grid->m_viewSpans.empty()) {
        const SheetSpanInfo info = sheet.cellSpan(col, row);
        if (info.isAnchor()) {
            lastCol = info.span.lastCol();
            lastRow = info.span.lastRow();
        }
    }
    // A run of equal texts in a merging column shows as one cell: its text
    // once, centred over all its rows (each cell draws the part that falls on
    // it), in the colours of the run's first row.
    QString text;
    int first = row, last = row;
    bool inRun = false;
    if (st.type != CellType::CheckBox) {
        text = sheet.displayText(col, row);
        inRun = !text.isEmpty() && lastRow == row && lastCol == col && sheet.columnMerge(col) != ColumnMerge::None
                && mergeRun(col, row, text, &first, &last);
    }
    const bool odd = (inRun ? first : row) % 2 == 1;

    painter->fillRect(rect, backgroundOf(st, ds, odd, selected, option.palette));

    // Contents
    if (st.type == CellType::CheckBox) {
        const bool checked = sheet.cellValue(col, row).value_or(0) != 0;
        const bool pressed = table->pressedCheckBox() == index && table->pressedInside();
        const QPixmap picture = GridViewPictures::checkBox(checked, pressed);
        const QSize size = picture.deviceIndependentSize().toSize();
        const QPoint at(rect.left() + (rect.width() - size.width()) / 2,
                        rect.top() + (rect.height() - size.height()) / 2);
        painter->drawPixmap(at, picture);
    } else if (!text.isEmpty()) {
        const QColor fore = foregroundOf(st, ds, odd, selected, option.palette);
        QRect textRect = rect;
        if (inRun) {
            const int top = table->rowViewportPosition(first - 1);
            const int bottom = table->rowViewportPosition(last - 1) + table->rowHeight(last - 1) - 1;
            textRect = QRect(rect.left(), top, rect.width(), bottom - top + 1);
        }
        int left = 0, right = 0;
        textMargins(st, &left, &right);
        painter->save();
        if (inRun)
            painter->setClipRect(rect, Qt::IntersectClip);
        painter->setFont(fontFor(styleIndex));
        painter->setPen(fore);
        int flags = int(SheetModel::alignment(st));
        flags |= st.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
        const QRect inner = textRect.adjusted(left, 1, -right, -2);
        // A line that does not fit is made smaller, as on paper, and what
        // still does not fit ends with an ellipsis (its tool tip shows it
        // whole) rather than being cut where the cell ends.
        if (!st.wordWrap) {
            const QFont font = SheetModel::shrunkFont(fontFor(styleIndex), text, inner.width());
            painter->setFont(font);
            text = SheetModel::fittedText(font, text, inner.width());
        }
        painter->drawText(inner, flags, text);
        painter->restore();
    }
    const bool mergedBelow = inRun && row < last;

    // Grid lines along the right and bottom edge, then borders over them.
    if (ds.showVerticalGridLines)
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), GridLineColor);
    if (ds.showHorizontalGridLines && !mergedBelow)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), GridLineColor);
    drawBorders(painter, rect, col, row, lastCol, lastRow);

    if (current) {
        const QRect r = rect.adjusted(0, 0, -1, -1);
        painter->fillRect(QRect(r.left(), r.top(), r.width() + 1, 2), ActiveFrameColor);
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width() + 1, 2), ActiveFrameColor);
        painter->fillRect(QRect(r.left(), r.top(), 2, r.height() + 1), ActiveFrameColor);
        painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height() + 1), ActiveFrameColor);
    }
}

void GridDelegate::drawBorders(QPainter *painter, const QRect &rect, int col, int row, int lastCol,
                               int lastRow) const
{
    const Sheet &sheet = m_grid->sheet();
    const GridViewTable *table = m_grid->m_table;
    const int cols = sheet.columnCount(), rows = sheet.rowCount();
    const bool spanned = lastCol != col || lastRow != row;

    // Pixel extent of sheet row r (or column c) inside a span; the whole rect otherwise.
    auto rowExtent = [&](int r, int *top, int *bottom) {
        if (!spanned) {
            *top = rect.top();
            *bottom = rect.bottom();
            return true;
        }
        const int h = table->rowHeight(r - 1);
        if (h <= 0)
            return false;
        *top = table->rowViewportPosition(r - 1);
        *bottom = *top + h - 1;
        return true;
    };
    auto colExtent = [&](int c, int *left, int *right) {
        if (!spanned) {
            *left = rect.left();
            *right = rect.right();
            return true;
        }
        const int w = table->columnWidth(c - 1);
        if (w <= 0)
            return false;
        *left = table->columnViewportPosition(c - 1);
        *right = *left + w - 1;
        return true;
    };
    // Every edge by the rule the printed page uses too.
    const auto rangeOf = [&](int c, int r, SheetSpan &span) -> const SheetSpan * {
        if (c < 1 || r < 1 || c > cols || r > rows)
            return nullptr;
        const SheetSpanInfo info = sheet.cellSpan(c, r);
        if (!info.inSpan())
            return nullptr;
        span = info.span;
        return &span;
    };
    SheetSpan ownSpan, otherSpan;
    const SheetSpan *own = rangeOf(col, row, ownSpan);
    // The nearest visible column left of the cell and row above it (0: none).
    int leftCol = col - 1;
    while (leftCol >= 1 && table->isColumnHidden(leftCol - 1))
        --leftCol;
    int aboveRow = row - 1;
    while (aboveRow >= 1 && table->isRowHidden(aboveRow - 1))
        --aboveRow;

    int a = 0, b = 0;
    for (int r = row; r <= lastRow; ++r) {
        if (!rowExtent(r, &a, &b))
            continue;
        drawEdge(painter,
                 SheetBorders::sharedEdge(sheet, lastCol, r, BorderRight, lastCol + 1, r, BorderLeft, own,
                                          rangeOf(lastCol + 1, r, otherSpan)),
                 true, rect.right(), a, b, -1);
        // The left edge belongs to this cell only where no visible column lies left of it.
        if (col == 1 || table->isColumnHidden(col - 2))
            drawEdge(painter,
                     SheetBorders::sharedEdge(sheet, leftCol, r, BorderRight, col, r, BorderLeft,
                                              rangeOf(leftCol, r, otherSpan), own),
                     true, rect.left(), a, b, +1);
    }
    for (int c = col; c <= lastCol; ++c) {
        if (!colExtent(c, &a, &b))
            continue;
        drawEdge(painter,
                 SheetBorders::sharedEdge(sheet, c, lastRow, BorderBottom, c, lastRow + 1, BorderTop, own,
                                          rangeOf(c, lastRow + 1, otherSpan)),
                 false, rect.bottom(), a, b, -1);
        if (row == 1 || table->isRowHidden(row - 2))
            drawEdge(painter,
                     SheetBorders::sharedEdge(sheet, c, aboveRow, BorderBottom, c, row, BorderTop,
                                              rangeOf(c, aboveRow, otherSpan), own),
                     false, rect.top(), a, b, +1);
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const Sheet &sheet = m_grid->sheet();
    const int col = index.column() + 1, row = index.row() + 1;
    if (!m_grid->isCellEditable(col, row))
        return nullptr;
    const quint32 styleIndex = sheet.cellStyleIndex(col, row);
    const SheetStyle &st = sheet.style(styleIndex);
    QWidget *editor = nullptr;
    switch (st.type) {
    case CellType::CheckBox:
    case CellType::StaticText:
        return nullptr;
    case CellType::Date: {
        auto *e = new GridViewDateEditor(parent);
        const SheetDisplaySettings &ds = sheet.displaySettings();
        e->setDateFormat(st.dateFormat);
        e->setCalendarTexts(ds.calendarShortDayNames, ds.calendarOkText, ds.calendarCancelText);
        e->setFallbackDate(sheet.cellDate(col, row));
        auto *self = const_cast<GridDelegate *>(this);
        connect(e, &GridViewDateEditor::datePicked, self, [self, e] {
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
        });
        e->setAlignment(SheetModel::alignment(st) & Qt::AlignHorizontal_Mask);
        editor = e;
        break;
    }
    case CellType::Number: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setValidator(new NumberValidator(e));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = e;
        break;
    }
    default: {
        const QString text = sheet.cellText(col, row);
        if (st.wordWrap || text.contains(u'\n') || text.contains(u'\r') || text.size() > 32767) {
            auto *e = new GridViewTextEditor(parent);
            e->setMaxLength(st.maxLength);
            auto *self = const_cast<GridDelegate *>(this);
            // Enter: commit and move down, as Enter in a one-line editor does.
            connect(e, &GridViewTextEditor::finished, self, [self, e] {
                emit self->commitData(e);
                emit self->closeEditor(e, QAbstractItemDelegate::SubmitModelCache);
            });
            editor = e;
        } else {
            auto *e = new QLineEdit(parent);
            e->setFrame(false);
            e->setMaxLength(st.maxLength > 0 ? st.maxLength : 32767);
            e->setAlignment(SheetModel::alignment(st) & Qt::AlignHorizontal_Mask);
            editor = e;
        }
        break;
    }
    }
    editor->setFont(fontFor(styleIndex));
    editor->setAutoFillBackground(true);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // Typing into a cell replaces what it held; opening it otherwise keeps it.
    const bool replace = m_grid->m_table->lastEditTrigger() == QAbstractItemView::AnyKeyPressed;
    if (auto *e = qobject_cast<GridViewTextEditor *>(editor)) {
        e->setPlainText(text);
        if (replace)
            e->selectAll();
        else
            e->moveCursor(QTextCursor::End);
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        e->setText(text);
        if (replace)
            e->selectAll();
        else
            e->end(false);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    QString text;
    if (auto *e = qobject_cast<GridViewTextEditor *>(editor))
        text = e->toPlainText();
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        text = e->text();
    else
        return;
    m_grid->commitEditorText(index, text);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    QRect r = option.rect.adjusted(1, 1, -1, -1);
    if (qobject_cast<GridViewTextEditor *>(editor)) {
        const int lines = editor->fontMetrics().lineSpacing() * 3 + 6;
        r.setHeight(std::max(r.height(), lines));
        r.setWidth(std::max(r.width(), 160));
    }
    editor->setGeometry(r);
}
