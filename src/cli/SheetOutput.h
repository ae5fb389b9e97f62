#pragma once

#include "base/Result.h"

#include <QString>

class Sheet;

// What the command-line tool writes a generated sheet as, chosen by the
// output file's extension: the printed pages as PDF, or one of the export
// formats of the save-as dialog (.xlsx, .html/.htm, .xml, .txt).
namespace SheetOutput {

bool isSupported(const QString &path);
QString supportedText(); // for messages: ".pdf、.xlsx、.html、.xml 或 .txt"

// Writes sheet into path (atomically: a failure leaves an earlier file as it
// was): the number of printed pages for PDF, 0 for the others.
Result<int> write(const Sheet &sheet, const QString &path, const QString &title);

} // namespace SheetOutput
