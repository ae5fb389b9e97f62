/*
 * Defines the program's globals, which start as null, zero or empty.
 */
#include "shell/mdlGlobalHZ.h"

Application *gApplication = nullptr;
std::shared_ptr<Database> gDatabase;
qint32 gBusinessYear = 0;
QString gClientName;
