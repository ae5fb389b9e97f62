#pragma once

#include <QPageSize>

class Sheet;

// The paper a sheet prints on, as the exports read it: the workbook's page
// setup and the HTML page's @page rule. Sheets keep no paper of their own
// yet, so this is the one place that says A4.
namespace ExportPaper {

QPageSize of(const Sheet &sheet);

} // namespace ExportPaper
