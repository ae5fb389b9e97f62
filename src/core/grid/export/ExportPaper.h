#pragma once

#include <QPageSize>

class Sheet;

// The paper a sheet prints on, as the exports read it: the workbook's page
// setup and the HTML page's @page rule. It is the paper of the sheet's print
// settings (A4 unless an envelope paper was chosen).
namespace ExportPaper {

QPageSize of(const Sheet &sheet);

} // namespace ExportPaper
