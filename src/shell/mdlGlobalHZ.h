#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class Application;
class Database;

// The only globals of the program.
extern Application *gApplication;              // the single command object, created by Main
extern std::shared_ptr<Database> gDatabase;    // the open account set, or none
extern qint32 gBusinessYear;                   // year of the open engagement
extern QString gClientName;                    // audited company of the open engagement
