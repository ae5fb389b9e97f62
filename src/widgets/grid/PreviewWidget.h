#pragma once

#include <QAbstractScrollArea>
#include <QPageSize>

#include <memory>

class PageLayout;
class Sheet;
class SheetRenderer;

// Shows the printed pages of a sheet, drawn by the same renderer as the PDF
// files and the printer: at a percentage of their real size, fitted to the
// width, the height or the whole page, or several pages across and down. The
// pages run down in one column (in rows of pages across for the multiple-page
// view); scrolling moves through them and reports the page at the top.
//
// The view types carry the numbers the preview window works with: 0 whole
// page, 2 percentage, 3 page width, 4 page height, 5 multiple pages.
class PreviewWidget : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ViewType { WholePage = 0, Percentage = 2, PageWidth = 3, PageHeight = 4, MultiplePages = 5 };
    Q_ENUM(ViewType)

    static constexpr double MinimumZoom = 1;
    static constexpr double MaximumZoom = 800;

    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // Lays the sheet out on the paper and shows its pages from page 1. The
    // sheet must stay alive and unchanged until clearSheet() or the next call.
    // Returns the number of pages.
    int setSheet(const Sheet &sheet, const QPageSize &paper);
    void clearSheet();
    int pageCount() const;
    const PageLayout *pageLayout() const { return m_layout.get(); }

    ViewType viewType() const { return m_viewType; }
    void setViewType(ViewType type);
    // Zoom of the percentage view (100 = real size on this screen), 1 to 800.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    int pagesAcross() const { return m_across; }
    void setPagesAcross(int pages);
    int pagesDown() const { return m_down; }
    void setPagesDown(int pages);
    // The zoom the pages are shown at in any view, in percent of real size.
    double effectiveZoom() const;

    // The current page, from 1 (0 without pages). Setting it scrolls to the page.
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);

    // Where a page (from 1) lies in the viewport, in pixels.
    QRect pageRect(int page) const;

signals:
    // The page at the top changed (by scrolling or by setCurrentPage).
    void currentPageChanged(int page);
    // The user zoomed in the preview itself (Ctrl+wheel, Ctrl+plus/minus); not
    // raised for zoom changes made through the setters.
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void relayout();
    void scrollToPage(int page);
    void pageFromScroll();
    void userZoom(double factor);
    int columns() const;
    double dpi() const;

    std::unique_ptr<PageLayout> m_layout;
    std::unique_ptr<SheetRenderer> m_renderer;
    ViewType m_viewType = WholePage;
    double m_zoom = 100;
    int m_across = 1;
    int m_down = 1;
    int m_current = 0;
    bool m_scrolling = false; // scroll bars moved by the widget itself
    // Geometry of the current view, in pixels.
    double m_scale = 0; // pixels per twip
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_offsetX = 0;
};
