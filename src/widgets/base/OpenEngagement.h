#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class Database;

// The open engagement, shared by every window: the shell sets these when an
// account set is opened or closed, the windows read them.
extern std::shared_ptr<Database> gDatabase; // the open account set, or none
extern qint32 gBusinessYear;                // year of the open engagement
extern QString gClientName;                 // audited company of the open engagement
