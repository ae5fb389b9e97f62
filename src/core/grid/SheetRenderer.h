#pragma once

#include <memory>

class PageLayout;
class QPaintDevice;
class QPainter;
class Sheet;

// Draws the printed pages of a sheet with QPainter: the same drawing for PDF
// files, printers and the preview. Texts stay text (a PDF keeps them
// searchable), in their fonts with the Chinese substitutions, sizes, bold,
// italic, underline and alignments, wrapped inside their cell where the cell
// says so; merged cells (also those reaching into the page from above or from
// the left) are drawn as one cell; borders, backgrounds, grid lines, column and
// row headers and the outer border as the print settings ask. Without colour
// printing every colour turns into its grey.
//
// The painter's user space must be twips with (0, 0) at the top-left corner of
// the paper; scaleToTwips() sets that up for a device. Fonts are resolved once
// per style and shaped texts are kept, so a thousand letter pages share the
// work of their common texts. The sheet and the layout must outlive the
// renderer and stay unchanged while it is used.
class SheetRenderer
{
public:
    SheetRenderer(const Sheet &sheet, const PageLayout &layout);
    ~SheetRenderer();
    SheetRenderer(const SheetRenderer &) = delete;
    SheetRenderer &operator=(const SheetRenderer &) = delete;

    const Sheet &sheet() const;
    const PageLayout &layout() const;

    // Draws page index (from 0) of the layout. Nothing for an index out of range.
    void renderPage(QPainter &painter, int index);

    // Scales the painter so that one unit is one twip on the device (its logical
    // resolution; a printer's resolution, a PDF writer's, an image's).
    static void scaleToTwips(QPainter &painter, const QPaintDevice &device);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
