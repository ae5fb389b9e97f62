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

} // namespace GridCommands
