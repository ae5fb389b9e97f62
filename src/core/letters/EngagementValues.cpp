#include "letters/EngagementValues.h"

#include "data/Database.h"
#include "data/Statements.h"
#include "letters/MergeMap.h"
#include "letters/RecordFields.h"

namespace EngagementValues {

Result<> load(Database &db, MergeMap &map)
{
    map.clear();
    Recordset rs = db.openRecordset(QString::fromUtf8(Statements::SelectProject));
    if (!rs.isOpen())
        return rs.openResult();
    if (rs.eof())
        return {};
    RecordFields fields(RecordFields::Layout::Engagement);
    const Result<> bound = fields.bind(rs);
    if (!bound)
        return bound;
    fields.fill(map, rs);
    return {};
}

} // namespace EngagementValues
