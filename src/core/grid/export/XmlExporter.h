#pragma once

#include "grid/export/SheetExporter.h"

// An XML document (UTF-8): the root element "Tavo" holds one "TavoData"
// element per shown row (attribute row = the sheet's row number), which holds
// a "Cell" element per non-empty shown cell with its shown text (attribute col
// = the sheet's column number; name = the column's caption when it has one;
// cols and rows on the first cell of a span that covers more than one shown
// cell). Hidden rows and columns are left out.
class XmlExporter : public SheetExporter
{
public:
    ExportFormat format() const override { return ExportFormat::Xml; }
    Result<> write(const Sheet &sheet, const QString &fileName) const override;
};
