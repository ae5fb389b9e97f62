#pragma once

#include "grid/SheetTypes.h"

#include <QColor>
#include <QFont>
#include <QHashFunctions>
#include <QString>

#include <array>

// One cell side's border.
struct SheetBorder
{
    BorderLine line = BorderLine::None;
    QColor color = QColor(Qt::black);

    bool isSet() const { return line != BorderLine::None; }
    friend bool operator==(const SheetBorder &a, const SheetBorder &b)
    {
        return a.line == b.line && (a.line == BorderLine::None || a.color == b.color);
    }
};

// Everything about a cell except its text: font, alignment, colours, borders,
// lock, cell type and the type's settings. Cells do not hold a SheetStyle but
// an index into the sheet's shared style table, so ten thousand copies of one
// template share one entry per distinct format.
struct SheetStyle
{
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wordWrap = false;

    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;

    QColor foreColor; // invalid = the view's default text colour
    QColor backColor; // invalid = no fill

    std::array<SheetBorder, 4> borders; // indexed by BorderSideIndex

    bool locked = false;

    CellType type = CellType::Edit;
    int maxLength = 0;                                      // edit cells; 0 = no limit
    QString numberFormat = QStringLiteral("#,##0.00");      // number cells, see NumberFormat
    QString dateFormat = QStringLiteral("yyyy-MM-dd");      // date cells, QDate format

    // The font as Qt sees it (point size, bold, italic, underline).
    QFont font() const;
    void setFont(const QFont &f);

    friend bool operator==(const SheetStyle &a, const SheetStyle &b);
    friend bool operator!=(const SheetStyle &a, const SheetStyle &b) { return !(a == b); }
};

size_t qHash(const SheetStyle &s, size_t seed = 0) noexcept;
