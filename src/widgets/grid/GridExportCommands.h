#pragma once

#include <QString>

#include <functional>

// The save-as side of the grid commands (GridCommands::SaveAs in
// GridCommands.h) and what it needs from the rest of the program.
namespace GridCommands {

// Shows a short message for a time in milliseconds; the program sets it at
// start-up to Application::WaitWindow. Until then (and in tests that do not
// set it) the success message of SaveAs is not shown anywhere.
using WaitWindowHook = std::function<void(const QString &message, int pauseTime)>;
void setWaitWindowHook(WaitWindowHook hook);

// The entries of the save dialog "另存/导出", in the order of ExportFormat.
QStringList saveAsFilterEntries();

// The name a file of the entry numbered index (0 to 3, in the order of
// ExportFormat) is written under, from the name the user typed: the chosen
// entry decides the format, and the extension follows it, so that the file
// opens in the program its extension promises.
//   no extension ("bank")                       -> the entry's added: bank.html
//   the entry's own (any case; .htm for HTML)   -> kept as typed
//   another format's (.xlsx .xls .html .htm .xml .txt) -> replaced: bank.xlsx -> bank.html
//   anything else after a dot ("报表.2024")       -> the entry's added: 报表.2024.html
QString exportFileName(const QString &typed, int index);

} // namespace GridCommands
