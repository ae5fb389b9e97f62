#pragma once

#include <QString>

// Start-up settings shared by the program, the command-line tool and the tests.
namespace AppIdentity {

// The program's name: window title, dialog titles, settings, PDF creator.
inline QString programName()
{
    return QStringLiteral("Tavo函证系统");
}

// Organization and application name for QSettings (programName()), version.
void apply();

// Maps the font names templates and forms use (宋体, SimSun, 楷体_GB2312, 黑体, ...)
// to the Chinese fonts installed here, so letters print readable Chinese anywhere.
void installFontSubstitutions();

} // namespace AppIdentity
