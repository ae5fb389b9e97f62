#pragma once

#include "data/DbError.h"

class Database;
class MergeMaps;
class RecordFields;
class Recordset;
class TemplateBlock;

// The steps that the letter and the envelope runs take alike around their
// records, so that both set up, fill and close a sheet the same way.
namespace RunSteps {

// Before the records: shows the template rows, ends the sheet extraColumns
// columns right of its used area (the last lastColumnUnits wide), loads the
// engagement values into maps and drops an earlier run's output. When the
// engagement cannot be read the earlier output stays.
Result<> begin(TemplateBlock &block, Database &db, MergeMaps &maps, int extraColumns, double lastColumnUnits);

// One record: finds the fields in rs on the first call, then replaces the
// record values of maps with those of rs's current row (sequence: the
// record's position, for a numbered layout).
Result<> fillRecord(RecordFields &fields, const Recordset &rs, MergeMaps &maps, int sequence = 0);

// After the records: hides the template rows and ends the sheet emptyRows
// rows below its last used row.
void finish(TemplateBlock &block, int emptyRows);

} // namespace RunSteps
