#pragma once

#include <QString>

// The program folder: where the blank account set, the templates and the help
// lie. It is the executable's folder; tests point it at a copy of their own.
namespace AppPaths {

QString programFolder();
void setProgramFolderForTesting(const QString &folder); // empty restores the default

} // namespace AppPaths
