#include "grid/SheetFit.h"

#include "grid/PageLayout.h"
#include "grid/Sheet.h"

namespace SheetFit {

std::vector<CutText> cutTexts(const Sheet &, const PageLayout &)
{
    return {};
}

} // namespace SheetFit
