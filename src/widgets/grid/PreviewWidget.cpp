/*
 * Lays out a sheet's pages on a scroll area and paints the visible ones through SheetRenderer.
 * setSheet builds a PageLayout and a renderer over it. relayout turns the view type, zoom and
 * viewport size into m_scale (pixels per twip), the page size in pixels, a centring offset and the
 * scroll bar ranges. pageRect places each page from those numbers and the scroll position.
 * Scrolling by the user calls pageFromScroll to track the current page, while moves the widget
 * makes itself set m_scrolling so they leave it alone. Every setter that changes the geometry
 * relayouts, scrolls back to the current page and repaints.
 */
#include "grid/PreviewWidget.h"

#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetRenderer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Room around and between the pages, in pixels.
constexpr int PageGap = 12;
// How far the shadow under each page is offset down and to the right.
constexpr int PageShadow = 3;
} // namespace

PreviewWidget::PreviewWidget(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

PreviewWidget::~PreviewWidget() = default;

int PreviewWidget::setSheet(const Sheet &sheet, const QPageSize &paper)
{
    // The renderer is built on the layout, so it is reset before the layout is replaced.
    m_renderer.reset();
    m_layout = std::make_unique<PageLayout>(sheet, paper);
    m_renderer = std::make_unique<SheetRenderer>(sheet, *m_layout);
    // An empty layout leaves no current page (0).
    m_current = m_layout->pageCount() > 0 ? 1 : 0;
    relayout();
    scrollToPage(m_current);
    viewport()->update();
    return m_layout->pageCount();
}

void PreviewWidget::clearSheet()
{
    m_renderer.reset();
    m_layout.reset();
    m_current = 0;
    relayout();
    viewport()->update();
}

int PreviewWidget::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

void PreviewWidget::setViewType(ViewType type)
{
    m_viewType = type;
    relayout();
    scrollToPage(m_current);
    viewport()->update();
}

void PreviewWidget::setZoom(double percent)
{
    // The zoom is stored in any view but only relayouts when the percentage view shows it.
    m_zoom = std::clamp(percent, MinimumZoom, MaximumZoom);
    if (m_viewType == Percentage) {
        relayout();
        scrollToPage(m_current);
        viewport()->update();
    }
}

void PreviewWidget::setPagesAcross(int pages)
{
    // Clamped to 1 to 10, and used by columns() only in the multiple-page view.
    m_across = std::clamp(pages, 1, 10);
    if (m_viewType == MultiplePages) {
        relayout();
        scrollToPage(m_current);
        viewport()->update();
    }
}

void PreviewWidget::setPagesDown(int pages)
{
    m_down = std::clamp(pages, 1, 10);
    if (m_viewType == MultiplePages) {
        relayout();
        scrollToPage(m_current);
        viewport()->update();
    }
}

double PreviewWidget::dpi() const
{
    // Falls back to 96 when the screen reports no logical DPI.
    return logicalDpiX() > 0 ? logicalDpiX() : 96.0;
}

double PreviewWidget::effectiveZoom() const
{
    // Before the first relayout m_scale is 0, so the set zoom (or 100) is reported instead.
    if (m_scale <= 0)
        return m_viewType == Percentage ? m_zoom : 100;
    // Example: with 1440 twips per inch at 96 DPI, a scale of 0.0667 pixels per twip gives 0.0667
    // × 1440 / 96 × 100 ≈ 100%.
    return m_scale * Units::TwipsPerInch / dpi() * 100.0;
}

int PreviewWidget::columns() const
{
    return m_viewType == MultiplePages ? m_across : 1;
}

void PreviewWidget::relayout()
{
    // Without a layout a default paper size keeps the scale computable.
    const QSize paper = m_layout ? m_layout->paperSize() : QSize(11906, 16838);
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const double realSize = dpi() / Units::TwipsPerInch; // pixels per twip at 100%
    // std::max(1, ...) keeps the fitted scale positive on a viewport smaller than the gaps.
    const double fitWidth = std::max(1, vw - 2 * PageGap) / double(paper.width());
    const double fitHeight = std::max(1, vh - 2 * PageGap) / double(paper.height());
    switch (m_viewType) {
    case Percentage: m_scale = realSize * m_zoom / 100.0; break;
    case PageWidth: m_scale = fitWidth; break;
    case PageHeight: m_scale = fitHeight; break;
    case MultiplePages:
        // Each direction leaves a gap before, between and after the pages, and the smaller scale
        // makes the whole grid fit; for example, 2 across in 800 px with 12 px gaps leaves (800 −
        // 36) / (2 × paper width).
        m_scale = std::min(std::max(1, vw - (m_across + 1) * PageGap) / double(m_across * paper.width()),
                           std::max(1, vh - (m_down + 1) * PageGap) / double(m_down * paper.height()));
        break;
    case WholePage:
    default: m_scale = std::min(fitWidth, fitHeight); break;
    }
    // Never smaller than 1% nor larger than 800% of real size.
    m_scale = std::clamp(m_scale, realSize * MinimumZoom / 100.0, realSize * MaximumZoom / 100.0);
    // Rounded, and at least 1 pixel even at the smallest scale.
    m_pageWidth = std::max(1, int(std::lround(paper.width() * m_scale)));
    m_pageHeight = std::max(1, int(std::lround(paper.height() * m_scale)));

    const int cols = columns();
    const int pages = pageCount();
    // Rounds up: 5 pages, 2 across, make 3 rows.
    const int rows = pages > 0 ? (pages + cols - 1) / cols : 0;
    const int contentWidth = cols * m_pageWidth + (cols + 1) * PageGap;
    const int contentHeight = rows > 0 ? rows * m_pageHeight + (rows + 1) * PageGap : 0;
    // Content narrower than the viewport is centred; wider content starts at the left and scrolls.
    m_offsetX = std::max(0, (vw - contentWidth) / 2);

    // Setting ranges can move the scroll bars; m_scrolling keeps those moves from changing the
    // current page.
    m_scrolling = true;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - vw));
    horizontalScrollBar()->setPageStep(vw);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - vh));
    // Paging moves by whole rows of pages when they fit on the screen.
    const int rowStep = m_pageHeight + PageGap;
    // Example: 500 px pages with a 12 px gap page by 512 px in a 700 px view, but only by 400 px
    // in a 400 px view.
    verticalScrollBar()->setPageStep(rowStep <= vh ? rowStep : vh);
    m_scrolling = false;
}

QRect PreviewWidget::pageRect(int page) const
{
    if (page < 1 || page > pageCount())
        return QRect();
    const int cols = columns();
    const int k = page - 1;
    // Pages fill rows left to right: page 5 with 2 columns is k 4, row 2, column 0.
    const int col = k % cols, row = k / cols;
    const int x = m_offsetX + PageGap + col * (m_pageWidth + PageGap) - horizontalScrollBar()->value();
    const int y = PageGap + row * (m_pageHeight + PageGap) - verticalScrollBar()->value();
    return QRect(x, y, m_pageWidth, m_pageHeight);
}

void PreviewWidget::scrollToPage(int page)
{
    if (page < 1 || page > pageCount())
        return;
    const int row = (page - 1) / columns();
    m_scrolling = true;
    // Puts the page's row PageGap pixels below the top of the view; the scroll bar clamps at its
    // maximum, so the last rows may stop lower.
    verticalScrollBar()->setValue(row * (m_pageHeight + PageGap));
    m_scrolling = false;
}

void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    // Out-of-range pages clamp to the first or last; the scroll always happens, the signal only on
    // a real change.
    page = std::clamp(page, 1, pageCount());
    scrollToPage(page);
    viewport()->update();
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void PreviewWidget::pageFromScroll()
{
    const int pages = pageCount();
    if (pages == 0)
        return;
    const QScrollBar *bar = verticalScrollBar();
    const int rowStep = m_pageHeight + PageGap;
    const int rows = (pages + columns() - 1) / columns();
    int row;
    // At the bottom end the last row counts as current even when it cannot reach the top.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) {
        row = rows - 1; // at the end: the last pages
    } else {
        // The row that holds the middle of the top page-sized part of the view.
        const int probe = bar->value() + std::min(viewport()->height(), rowStep) / 2;
        row = std::clamp(probe / std::max(rowStep, 1), 0, rows - 1);
    }
    // The current page is the first page of that row, capped at the page count.
    const int page = std::min(row * columns() + 1, pages);
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void PreviewWidget::scrollContentsBy(int dx, int dy)
{
    // Moves the pixels already painted, so only the uncovered strip needs repainting.
    viewport()->scroll(dx, dy);
    if (!m_scrolling && dy != 0)
        pageFromScroll();
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // Keeps the current page in view under the new layout.
    scrollToPage(m_current);
}

void PreviewWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (!m_renderer)
        return;
    const QRect exposed = event->rect();
    const int pages = pageCount();
    const int cols = columns();
    const int rowStep = m_pageHeight + PageGap;
    // Starts at the first row that reaches the exposed area, so pages above it are never visited.
    const int firstRow = std::max(0, (verticalScrollBar()->value() + exposed.top() - PageGap) / std::max(rowStep, 1));
    for (int k = firstRow * cols; k < pages; ++k) {
        const QRect r = pageRect(k + 1);
        // Rows run downwards, so the first page below the exposed area ends the loop.
        if (r.top() > exposed.bottom())
            break;
        // The shadow widens the page by PageShadow, so it counts toward what needs repainting.
        if (!r.adjusted(0, 0, PageShadow, PageShadow).intersects(exposed))
            continue;
        p.fillRect(r.translated(PageShadow, PageShadow), palette().color(QPalette::Shadow));
        p.fillRect(r, Qt::white);
        p.save();
        p.setClipRect(r.intersected(exposed));
        // The renderer draws in twips from the page's top-left; translating and then scaling turns
        // them into viewport pixels.
        p.translate(r.topLeft());
        p.scale(m_scale, m_scale);
        m_renderer->renderPage(p, k);
        p.restore();
    }
}

void PreviewWidget::userZoom(double factor)
{
    // Zooming starts from the zoom currently shown and switches to the percentage view, so zooming
    // from a fitted view continues from its size.
    const double z = std::clamp(effectiveZoom() * factor, 10.0, MaximumZoom);
    m_viewType = Percentage;
    m_zoom = z;
    relayout();
    scrollToPage(m_current);
    viewport()->update();
    emit zoomChanged();
}

void PreviewWidget::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch (120 units) zooms by 10%; a smaller delta gives a fraction of a step.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            userZoom(std::pow(1.1, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PreviewWidget::keyPressEvent(QKeyEvent *event)
{
    const int cols = columns();
    switch (event->key()) {
    // Page Up and Page Down move a whole row of pages; setCurrentPage clamps at the ends.
    case Qt::Key_PageDown: setCurrentPage(m_current + cols); return;
    case Qt::Key_PageUp: setCurrentPage(m_current - cols); return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(pageCount());
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (event->modifiers() & Qt::ControlModifier) {
            // Ctrl+plus and Ctrl+minus undo each other: 1.25 × 0.8 = 1.
            userZoom(1.25);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::ControlModifier) {
            userZoom(0.8);
            return;
        }
        break;
    default: break;
    }
    // Keys not handled above, including Home and End without Ctrl, go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}
