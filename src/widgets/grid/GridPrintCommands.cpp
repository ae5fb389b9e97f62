#include "grid/frmPreview.h"
#include "grid/GridCommands.h"
#include "grid/SheetPrinter.h"

namespace GridCommands {

void Print(Sheet &sheet, QWidget *parent)
{
    SheetPrinter::print(sheet, parent);
}

void PrintPreview(Sheet &sheet, QWidget *parent)
{
    frmPreview::ShowPreview(sheet, parent);
}

void PrintPreview(Sheet &sheet, QWidget *parent, const PrintGate &gate)
{
    frmPreview::ShowPreview(sheet, parent, gate);
}

} // namespace GridCommands
