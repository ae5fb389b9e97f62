#pragma once

#include <QHeaderView>

class GridView;

// Row and column headers: flat sections in the sheet's header colour, the
// active row and column shaded.
class GridViewHeader : public QHeaderView
{
    Q_OBJECT
public:
    GridViewHeader(Qt::Orientation orientation, GridView *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    GridView *m_grid;
};
