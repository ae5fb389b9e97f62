/*
 * Paints each header section flat, in the sheet's header colour or the palette's button colour
 * when the sheet sets none. The section holding the table's current cell is drawn darker. Each
 * section gets a grey line on its right and bottom edges and the model's header text centred. The
 * current cell is read from the grid's table view at paint time, so the headers must be repainted
 * whenever the current cell moves.
 */
#include "grid/GridViewHeader.h"

#include "grid/GridView.h"
#include "grid/Sheet.h"

#include <QPainter>
#include <QTableView>

GridViewHeader::GridViewHeader(Qt::Orientation orientation, GridView *grid)
    : QHeaderView(orientation), m_grid(grid)
{
    // Lets sections answer mouse clicks, so a click on a header reaches the table view.
    setSectionsClickable(true);
}

void GridViewHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const SheetDisplaySettings &ds = m_grid->sheet().displaySettings();
    QColor back = ds.headerBackColor.isValid() ? ds.headerBackColor : palette().color(QPalette::Button);
    const QModelIndex current = m_grid->tableView()->currentIndex();
    // A horizontal header compares the current cell's column and a vertical one its row; with no
    // current cell nothing is shaded.
    const bool active = current.isValid()
                        && (orientation() == Qt::Horizontal ? current.column() : current.row()) == logicalIndex;
    if (active)
        back = back.darker(115);
    painter->fillRect(rect, back);
    const QColor line(0xA0, 0xA0, 0xA0);
    // Only the right and bottom edges get a line, so neighbouring sections share one line instead
    // of drawing two.
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (!text.isEmpty()) {
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        // Two pixels of padding on each side keep the text off the edge lines.
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}
