#pragma once

#include "data/DbError.h"

class Database;
class MergeMap;

// The engagement map that every run starts with: the first row of the Project
// table (the firm, the audited company, the cut-off date). No row leaves the
// map empty, and the engagement placeholders then stay as typed.
namespace EngagementValues {

Result<> load(Database &db, MergeMap &map);

} // namespace EngagementValues
