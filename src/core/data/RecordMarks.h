#pragma once

class Sheet;

// Where an input window keeps the per-row "modified" mark of its grid: the
// master editor in the row's item data (1 / 0), the other input windows in
// the row's header text ("1" / "0").
enum class RecordMarkStore { ItemData, RowHeader };

namespace RecordMarks {

bool isModified(const Sheet &sheet, int row, RecordMarkStore store);
void setModified(Sheet &sheet, int row, RecordMarkStore store, bool modified);

} // namespace RecordMarks
