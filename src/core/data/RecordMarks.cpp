/*
 * Reads and sets a grid row's modified mark where the window keeps it: any nonzero item data
 * counts as modified, while a row header counts only when its text is exactly "1".
 */
#include "data/RecordMarks.h"

#include "grid/Sheet.h"

namespace RecordMarks {

bool isModified(const Sheet &sheet, int row, RecordMarkStore store)
{
    if (store == RecordMarkStore::ItemData)
        return sheet.rowItemData(row) != 0;
    return sheet.rowHeaderText(row) == QLatin1String("1");
}

void setModified(Sheet &sheet, int row, RecordMarkStore store, bool modified)
{
    if (store == RecordMarkStore::ItemData)
        sheet.setRowItemData(row, modified ? 1 : 0);
    else
        sheet.setRowHeaderText(row, modified ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace RecordMarks
