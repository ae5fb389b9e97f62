/*
 * Defines the shared engagement globals: null database, year zero, empty client name.
 */
#include "base/OpenEngagement.h"

std::shared_ptr<Database> gDatabase;
qint32 gBusinessYear = 0;
QString gClientName;
