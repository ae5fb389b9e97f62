#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class PreviewWidget;
class QComboBox;
class QLabel;
class QPushButton;
class Sheet;

// "Tavo打印预览": the printed pages of a sheet, with zoom, page choice, page
// setup and printing. Modal; each opening reads the sheet's current print
// settings.
class frmPreview : public QDialog
{
    Q_OBJECT
public:
    // Positions in the zoom list cboPercent.
    enum ZoomEntry {
        Zoom200 = 0,
        Zoom150,
        Zoom100,
        Zoom75,
        Zoom50,
        Zoom25,
        Zoom10,
        ZoomPageWidth,
        ZoomPageHeight,
        ZoomWholePage,
        ZoomTwoPages,
        ZoomFourPages,
        ZoomSixPages,
    };

    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    // Opens the preview of the sheet maximized and modal; returns when it is
    // closed. When the sheet has no printed page it says so and shows nothing
    // (false).
    static bool ShowPreview(Sheet &sheet, QWidget *parent);
    // The same with a gate that the print button asks first (the preview as
    // the parent of its questions); a print it holds back closes the preview.
    static bool ShowPreview(Sheet &sheet, QWidget *parent, const std::function<bool(QWidget *)> &printGate);

    // What ShowPreview does before showing the window: binds the sheet (page
    // count, page list, page 1) and brings the zoom list in step with the
    // preview. False when the sheet has no printed page.
    bool bindSheet(Sheet &sheet);

    // The zoom-changed rule: a preview in whole-page view is turned to page
    // width (entry "页面宽度"); otherwise the list shows the effective zoom.
    void syncZoomList();

    // The controls, by the names and indices the window's logic uses.
    QWidget *picToolbar = nullptr;
    QList<QPushButton *> btnPreview; // 0 打印, 1 放大, 2 缩小, 3 前页, 4 后页, 5 设置...
    QComboBox *cboPercent = nullptr;
    QComboBox *cboPage = nullptr;
    QLabel *lblPage = nullptr;
    QPushButton *cmdClose = nullptr;
    PreviewWidget *vsPreview = nullptr;

    // The value a typed zoom stands for: the number at the start of the text,
    // times 100 below 1, at most 800 ("0.75" -> 75, "1000" -> 800, "150%" -> 150).
    static double typedZoom(const QString &text);
    // The list entry 放大 (larger) or 缩小 goes to from a zoom: the next
    // percentage of the list beyond it; -1 at either end of the list.
    static int nextPercentEntry(double zoom, bool larger);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool binding();
    void zoomChosen(int position);
    void zoomTyped();
    void pageChosen(int position);
    void previewPageChanged(int page);
    void buttonClicked(int index);
    void selectZoom(int position);
    void layoutControls();

    Sheet *m_sheet = nullptr;
    std::function<bool(QWidget *)> m_printGate;
};
