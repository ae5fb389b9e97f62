#include "grid/export/ExportPaper.h"

#include "grid/PaperSizes.h"
#include "grid/Sheet.h"

namespace ExportPaper {

QPageSize of(const Sheet &sheet)
{
    return PaperSizes::pageSize(sheet.printSettings().paper);
}

} // namespace ExportPaper
