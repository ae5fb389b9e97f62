#pragma once

#include <QString>

#include <vector>

class Sheet;

// The part of a sheet that an export writes, and how it looks once hidden rows
// and columns are left out.
//
// The area runs from row and column 1 to the last row and column that hold a
// text, a format of their own or a span; empty rows and columns after it are
// not written. It has captions when a shown column of it has a header text
// (the record windows' field captions); letter sheets have none.
//
// Formats that cannot hide rows (HTML, XML, text) leave hidden rows and
// columns out. A span that loses rows or columns that way shrinks; when its
// top-left cell is hidden, its first shown cell stands for it with the text
// and format of the real top-left cell.
class ExportArea
{
public:
    explicit ExportArea(const Sheet &sheet);

    const Sheet &sheet() const { return m_sheet; }
    int lastRow() const { return m_lastRow; }       // 0 when the sheet is empty
    int lastColumn() const { return m_lastColumn; } // 0 when the sheet is empty
    bool hasCaptions() const { return m_hasCaptions; }

    // Shown rows and columns of the area, ascending.
    const std::vector<int> &shownRows() const { return m_shownRows; }
    const std::vector<int> &shownColumns() const { return m_shownColumns; }

    // The part a shown cell plays among the shown cells.
    struct Piece
    {
        enum Kind { Single, Anchor, Covered };
        Kind kind = Single;
        int cols = 1;      // Anchor: shown columns the span covers
        int rows = 1;      // Anchor: shown rows the span covers
        int sourceCol = 0; // the cell whose text and format it shows
        int sourceRow = 0;
    };
    Piece piece(int col, int row) const;

    // The text the cell shows (number and date cells formatted), with the
    // characters no file format can hold (control characters other than tab
    // and line breaks, unpaired surrogates) removed.
    QString shownText(int col, int row) const;

    // text without the characters XML 1.0 forbids.
    static QString printable(const QString &text);

private:
    int countShown(const std::vector<int> &shown, int first, int last) const;
    int firstShown(const std::vector<int> &shown, int from) const;

    const Sheet &m_sheet;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    bool m_hasCaptions = false;
    std::vector<int> m_shownRows;
    std::vector<int> m_shownColumns;
};
