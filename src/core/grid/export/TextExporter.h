#pragma once

#include "grid/export/SheetExporter.h"

// Tab-separated text: one line per shown row ended by CR LF, the cells of the
// shown columns separated by one tab, UTF-8 with a byte-order mark so that
// Excel on a Chinese system reads it as Unicode. A span's text stands in its
// first shown cell, the cells it covers stay empty. A cell whose text holds a
// tab or a line break (or starts with a double quote) is written in double
// quotes with its quotes doubled, as spreadsheet programs read it back.
class TextExporter : public SheetExporter
{
public:
    ExportFormat format() const override { return ExportFormat::Text; }
    Result<> write(const Sheet &sheet, const QString &fileName) const override;

    // field quoted when it needs it (see above).
    static QString quoted(const QString &field);
};
