#pragma once

#include "base/Result.h"

#include <QString>

#include <memory>
#include <optional>

class Sheet;

// The file formats a sheet can be saved as. The numbers follow the entries of
// the save dialog "另存/导出" (Excel first).
enum class ExportFormat { Excel = 0, Html = 1, Xml = 2, Text = 3 };

// Writes a sheet into a file of one format. Every exporter writes into a
// temporary file beside the target and renames it into place only when it is
// whole, so a failure leaves an earlier file untouched and no temporary file
// behind. No dialogs: failures come back as a text in the program's words.
//
// All formats write the same area of the sheet (see ExportArea): rows and
// columns up to the last one holding text, a format of its own or a span, with
// a first row of column captions when the sheet has any.
class SheetExporter
{
public:
    virtual ~SheetExporter() = default;

    virtual ExportFormat format() const = 0;
    // Writes sheet into fileName, replacing a file of that name. Returns false
    // and sets *errorText (when given) if the file could not be written.
    virtual Result<> write(const Sheet &sheet, const QString &fileName) const = 0;

    static std::unique_ptr<SheetExporter> create(ExportFormat format);
    // The format a file name asks for by its extension (.xlsx, .html/.htm,
    // .xml, .txt; any letter case), for callers without a format choice.
    static std::optional<ExportFormat> formatForFileName(const QString &fileName);
};
