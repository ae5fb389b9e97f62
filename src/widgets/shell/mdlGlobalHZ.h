#pragma once

#include "base/OpenEngagement.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Application;
class QCoreApplication;

// The globals of the program: the command object here, the open engagement
// in base/OpenEngagement.h.
extern Application *gApplication;              // the single command object, created by Main

// The start-up procedure: checks for a display, sets up Qt (identity, fonts,
// Qt's Chinese translation), creates gApplication, shows the main window,
// opens the account set named on the command line and runs until the main
// window is closed. Returns the process exit code. With TAVOHZ_STARTUP_PROBE=1
// it prints "first paint" once the main window has been painted and quits
// (for the start-up benchmark).
int Main(int argc, char **argv);

namespace mdlGlobalHZ {

// False when no display can be reached and no Qt platform was chosen; the
// program then says how to start it instead of letting Qt abort.
bool displayAvailable();
// The line printed when there is no display.
QString noDisplayMessage();

// Qt's own dialogs in Chinese (qtbase_zh_CN.qm from Qt's translations folder).
// True when the translation was found and installed.
bool installQtTranslation(QCoreApplication &app);

// The command line as one text: the arguments after the program name joined
// by one blank, exactly as received (quotes kept, nothing trimmed).
QString commandLineText(const QStringList &arguments);

// Steps of Main after Qt is set up: the application becomes gApplication,
// starts up (main window shown in the closed state) and opens the account set
// named by a non-empty command line.
void start(Application &application, const QString &commandLine);

} // namespace mdlGlobalHZ
