#include "grid/export/ExportPaper.h"

namespace ExportPaper {

QPageSize of(const Sheet &sheet)
{
    Q_UNUSED(sheet);
    return QPageSize(QPageSize::A4);
}

} // namespace ExportPaper
