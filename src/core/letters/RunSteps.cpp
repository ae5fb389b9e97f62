#include "letters/RunSteps.h"

#include "grid/Sheet.h"
#include "letters/EngagementValues.h"
#include "letters/MergeMaps.h"
#include "letters/RecordFields.h"
#include "letters/TemplateBlock.h"

namespace RunSteps {

Result<> begin(TemplateBlock &block, Database &db, MergeMaps &maps, int extraColumns, double lastColumnUnits)
{
    block.showTemplateRows();
    block.fitColumns(extraColumns, lastColumnUnits);
    const Result<> engagement = EngagementValues::load(db, maps.engagement());
    if (!engagement)
        return engagement;
    block.discardOutput();
    return {};
}

Result<> fillRecord(RecordFields &fields, const Recordset &rs, MergeMaps &maps, int sequence)
{
    if (!fields.isBound()) {
        const Result<> bound = fields.bind(rs);
        if (!bound)
            return bound;
    }
    maps.record().clear();
    fields.fill(maps.record(), rs, sequence);
    return {};
}

void finish(TemplateBlock &block, int emptyRows)
{
    block.hideTemplateRows();
    Sheet &sheet = block.sheet();
    sheet.setRowCount(sheet.lastUsedRow(true) + emptyRows);
}

} // namespace RunSteps
