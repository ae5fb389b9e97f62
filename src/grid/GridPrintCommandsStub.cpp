// Placeholder until printing lands: the commands do nothing.
#include "grid/GridCommands.h"

namespace GridCommands {
void Print(Sheet &, QWidget *) {}
void PrintPreview(Sheet &, QWidget *) {}
} // namespace GridCommands
