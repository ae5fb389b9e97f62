#pragma once

#include <QString>

// The folder where the user last chose an account set in the open or the
// new dialog, kept in the settings so that both dialogs start there the next
// time, also after the program was started again.
namespace AccountSetFolder {

// The folder to start in: the one remembered while it still exists, else ""
// (the dialog's own choice).
QString last();
// Remembers the folder of a file chosen in either dialog.
void remember(const QString &chosenFile);

} // namespace AccountSetFolder
