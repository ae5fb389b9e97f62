// Placeholder until export lands: the command does nothing.
#include "grid/GridCommands.h"

namespace GridCommands {
void SaveAs(Sheet &, QWidget *) {}
} // namespace GridCommands
