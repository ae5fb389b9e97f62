#pragma once

#include "grid/Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The pieces our letter templates are written with: how a block of cells
// looks, a writer that lays a template down row by row, and the parts the
// counterparty and the bank letters share (the firm's contacts, the seal,
// the reply boxes).
namespace TemplateWriter {

inline const QString Song = QStringLiteral("宋体");
inline const QString Kai = QStringLiteral("楷体");

// How a block of cells looks.
struct Look
{
    QString font = Song;
    double size = 12;
    bool bold = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    bool wrap = false;

    Look withSize(double s) const
    {
        Look l = *this;
        l.size = s;
        return l;
    }
    Look bolded() const
    {
        Look l = *this;
        l.bold = true;
        return l;
    }
    Look aligned(HAlign a) const
    {
        Look l = *this;
        l.align = a;
        return l;
    }
    // A paragraph: wrapped, from the top of its cell.
    Look wrapped() const
    {
        Look l = *this;
        l.wrap = true;
        l.valign = VAlign::Top;
        return l;
    }
    // A table cell whose text may take two lines.
    Look wrappedCell() const
    {
        Look l = *this;
        l.wrap = true;
        return l;
    }
};

// Writes a template top to bottom, one row at a time.
class Writer
{
public:
    explicit Writer(Sheet &sheet) : m_sheet(sheet) {}

    // Starts the next row with the given height in twips.
    int row(int twips)
    {
        ++m_row;
        if (m_sheet.rowCount() < m_row)
            m_sheet.setRowCount(m_row);
        m_sheet.setRowHeight(m_row, twips);
        return m_row;
    }
    int current() const { return m_row; }

    // A text in columns c1 to c2 of the current row, spanned when wider than one.
    void put(int c1, int c2, const QString &text, const Look &look)
    {
        style(c1, m_row, c2, m_row, look);
        if (c2 > c1)
            m_sheet.addCellSpan(c1, m_row, c2 - c1 + 1, 1);
        m_sheet.setCellText(c1, m_row, text);
    }
    // A table row: one text per group of columns, every cell bordered.
    void tableRow(const QList<std::pair<int, int>> &groups, const QStringList &texts, const QList<Look> &looks)
    {
        for (int i = 0; i < groups.size(); ++i)
            put(groups[i].first, groups[i].second, texts.value(i), looks.value(i, looks.last()));
        m_sheet.setCellBorder(SheetRange(groups.first().first, m_row, groups.last().second, m_row), BorderMask::All);
    }
    void style(int c1, int r1, int c2, int r2, const Look &look)
    {
        m_sheet.modifyStyle(SheetRange(c1, r1, c2, r2), [&](SheetStyle &s) {
            s.fontName = look.font;
            s.fontSize = look.size;
            s.bold = look.bold;
            s.hAlign = look.align;
            s.vAlign = look.valign;
            s.wordWrap = look.wrap;
        });
    }
    void underline(int c1, int c2, BorderLine line = BorderLine::Thin)
    {
        m_sheet.setCellBorder(SheetRange(c1, m_row, c2, m_row), BorderMask::Bottom, QColor(Qt::black), line);
    }
    void overline(int c1, int c2, BorderLine line)
    {
        m_sheet.setCellBorder(SheetRange(c1, m_row, c2, m_row), BorderMask::Top, QColor(Qt::black), line);
    }
    void box(int c1, int r1, int c2, int r2)
    {
        m_sheet.setCellBorder(SheetRange(c1, r1, c2, r2), BorderMask::Outline);
    }

private:
    Sheet &m_sheet;
    int m_row = 0;
};

// Ends a template: its column widths, the print settings, grid lines shown.
void finish(Sheet &s, const QList<int> &widths);

// Every page of a letter says which of its pages it is: the numbers count
// the pages between two page breaks, the pages of one letter.
void letterFooter(Sheet &s);

// The reply section at the foot of a letter: two boxes side by side, the left
// one to confirm, the right one to list differences; each with seal, date
// and the person who handled it.
void replyBoxes(Writer &w, int l1, int l2, int r1, int r2, const QString &differences, const QString &seal,
                const QString &handler, const Look &body, int stampRows);

// The firm's return address across columns first to last on a row of its
// own (wrapped: an address of forty characters takes a second line), then
// post code, telephone, fax and contact person side by side, the post code
// and telephone ending at columns zipEnd and phoneEnd, the fax at faxEnd.
void firmContacts(Writer &w, int height, int first, int zipEnd, int phoneEnd, int faxEnd, int last, const Look &look);

// The audited company's seal and the date under it, centred in columns c1 to c2.
void companySeal(Writer &w, int height, int c1, int c2, const Look &look);

// The dashed line that starts the part the addressee fills in, its title and
// the "结论：" row above the reply boxes.
void replyHeading(Writer &w, int titleHeight, int height, int c1, int c2, const QString &title, const Look &note,
                  const Look &body);

} // namespace TemplateWriter
