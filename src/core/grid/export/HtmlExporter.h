#pragma once

#include "grid/export/SheetExporter.h"

struct SheetStyle;
struct SheetBorder;

// One HTML page (UTF-8, also well-formed XML) holding the sheet as a table:
// column widths and row heights in points, spans as colspan/rowspan, fonts,
// alignments, colours and borders as style classes (one per format in use,
// numbered in the order of first use), the captions (when the sheet has any)
// as a header row. Hidden rows and columns are left out; every text is escaped.
// Each manual page break starts a new table that begins a printed page
// (break-before, and page-break-before for older browsers), so a letter run
// prints one letter per page; on screen the tables join up as one. The
// printed page has the sheet's paper, orientation and margins (@page).
class HtmlExporter : public SheetExporter
{
public:
    ExportFormat format() const override { return ExportFormat::Html; }
    Result<> write(const Sheet &sheet, const QString &fileName) const override;

    // The CSS declarations of a cell format ("font-family: ...; ...").
    static QString css(const SheetStyle &style);
    // The CSS value of one border side ("1px solid #000000"; "none").
    static QString cssBorder(const SheetBorder &border);
};
