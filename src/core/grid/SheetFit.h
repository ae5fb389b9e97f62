#pragma once

#include <QString>

#include <vector>

class PageLayout;
class Sheet;

// Whether the texts of a sheet fit the cells they print in. A text that is
// too wide or too tall for its cell (or merged block, or the empty cells it
// may run into) is first wrapped where its cell wraps, then printed smaller,
// down to MinScale of its size; only what still does not fit is cut.
namespace SheetFit {

// The smallest a text is printed, as a share of its style's size.
constexpr double MinScale = 0.7;

// A text that is cut even at the smallest size.
struct CutText
{
    int col = 0;
    int row = 0;
    QString text;
};

// Every printed text of the layout's pages that would be cut, top to bottom.
std::vector<CutText> cutTexts(const Sheet &sheet, const PageLayout &layout);

} // namespace SheetFit
