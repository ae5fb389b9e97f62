#pragma once

#include <QString>

// The program folder: where the blank account set, the templates and the help
// lie. Run from the build tree it is the executable's folder; installed
// (/usr/bin/tavohz) it is <prefix>/share/tavohz. Tests point it at a copy of
// their own.
namespace AppPaths {

QString programFolder();
void setProgramFolderForTesting(const QString &folder); // empty restores the default

// The program folder for an executable in executableFolder: that folder when
// the blank account set lies beside it, otherwise ../share/tavohz when the
// blank account set lies there, otherwise the executable's folder anyway (the
// program then says the blank account set is missing).
QString programFolderFor(const QString &executableFolder);

// Whether the templates the user edits are saved into the program folder: it
// can be written and it is not an installed share/tavohz (the package's files
// are the package's, even for root).
bool programFolderTakesSaves();

// The user's own folder for what the program folder does not take
// (~/.local/share/Tavo/Tavo函证系统), not created here.
QString userFolder();

} // namespace AppPaths
