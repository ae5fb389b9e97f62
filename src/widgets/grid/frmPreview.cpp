#include "grid/frmPreview.h"

#include "base/Dialogs.h"
#include "base/Units.h"
#include "grid/frmPageSetup.h"
#include "grid/GridCommands.h"
#include "grid/PreviewWidget.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString NothingToPreview = QStringLiteral("工作表中没有可打印的内容。");
const char *TagProperty = "Tag";
const QString Busy = QStringLiteral("Busy");

struct ZoomSetting
{
    const char *text;
    PreviewWidget::ViewType type;
    double zoom;
    int across;
    int down;
};

// The zoom list in its order, with the preview setting each entry applies.
const ZoomSetting ZoomList[13] = {
    {"200%", PreviewWidget::Percentage, 200, 0, 0},
    {"150%", PreviewWidget::Percentage, 150, 0, 0},
    {"100%", PreviewWidget::Percentage, 100, 0, 0},
    {"75%", PreviewWidget::Percentage, 75, 0, 0},
    {"50%", PreviewWidget::Percentage, 50, 0, 0},
    {"25%", PreviewWidget::Percentage, 25, 0, 0},
    {"10%", PreviewWidget::Percentage, 10, 0, 0},
    {"页面宽度", PreviewWidget::PageWidth, 0, 0, 0},
    {"页面高度", PreviewWidget::PageHeight, 0, 0, 0},
    {"整页", PreviewWidget::WholePage, 0, 0, 0},
    {"2页", PreviewWidget::MultiplePages, 0, 2, 1},
    {"4页", PreviewWidget::MultiplePages, 0, 2, 2},
    {"6页", PreviewWidget::MultiplePages, 0, 3, 2},
};

// Entries that name a percentage; typed and reported zooms select them.
constexpr int LastPercentEntry = frmPreview::Zoom10;

} // namespace

frmPreview::frmPreview(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tavo打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    auto px = [dpi](int twips) { return qRound(Units::twipsToPixels(twips, dpi)); };
    auto place = [&px](QWidget *w, int x, int y, int width, int height) {
        w->setGeometry(px(x), px(y), px(width), px(height));
    };
    resize(px(9405), px(5625));

    picToolbar = new QWidget(this);
    picToolbar->setObjectName(QStringLiteral("picToolbar"));

    const struct
    {
        const char *caption;
        int x;
    } buttons[6] = {{"打印", 90}, {"放大", 1920}, {"缩小", 2775}, {"前页", 4845}, {"后页", 5700}, {"设置...", 945}};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(buttons[i].caption), picToolbar);
        b->setObjectName(QStringLiteral("btnPreview%1").arg(i));
        b->setAutoDefault(false);
        place(b, buttons[i].x, 60, 855, 315);
        connect(b, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        btnPreview << b;
    }

    cboPercent = new QComboBox(picToolbar);
    cboPercent->setObjectName(QStringLiteral("cboPercent"));
    cboPercent->setEditable(true);
    cboPercent->setInsertPolicy(QComboBox::NoInsert);
    cboPercent->setCompleter(nullptr);
    place(cboPercent, 3645, 60, 1155, 300);
    for (const ZoomSetting &z : ZoomList)
        cboPercent->addItem(QString::fromUtf8(z.text));
    // Enter in the box: typed into its line, whichever of the two has the
    // focus (the combo box forwards its keys to the line directly).
    connect(cboPercent->lineEdit(), &QLineEdit::returnPressed, this, &frmPreview::zoomTyped);

    cboPage = new QComboBox(picToolbar);
    cboPage->setObjectName(QStringLiteral("cboPage"));
    cboPage->setEditable(false);
    place(cboPage, 6570, 60, 960, 300);

    lblPage = new QLabel(QStringLiteral("之3页"), picToolbar);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    place(lblPage, 7575, 120, 1140, 255);

    cmdClose = new QPushButton(QStringLiteral("关闭"), picToolbar);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    place(cmdClose, 8310, 60, 855, 315);

    vsPreview = new PreviewWidget(this);
    vsPreview->setObjectName(QStringLiteral("vsPreview"));

    // Set after filling, so that filling the list applies nothing.
    cboPercent->setCurrentIndex(-1);
    connect(cboPercent, &QComboBox::currentIndexChanged, this, &frmPreview::zoomChosen);
    connect(cboPercent, &QComboBox::activated, this, [this](int position) {
        if (position == cboPercent->currentIndex())
            zoomChosen(position); // the entry shown, picked again
    });
    connect(cboPage, &QComboBox::currentIndexChanged, this, &frmPreview::pageChosen);
    connect(vsPreview, &PreviewWidget::currentPageChanged, this, &frmPreview::previewPageChanged);
    connect(vsPreview, &PreviewWidget::zoomChanged, this, &frmPreview::syncZoomList);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(this, &QDialog::finished, this, [this] {
        // The sheet is released with the window.
        vsPreview->clearSheet();
        m_sheet = nullptr;
    });
    layoutControls();
}

frmPreview::~frmPreview() = default;

bool frmPreview::ShowPreview(Sheet &sheet, QWidget *parent)
{
    return ShowPreview(sheet, parent, {});
}

bool frmPreview::ShowPreview(Sheet &sheet, QWidget *parent, const std::function<bool(QWidget *)> &printGate)
{
    frmPreview w(parent);
    w.m_printGate = printGate;
    w.setWindowState(Qt::WindowMaximized);
    if (!w.bindSheet(sheet)) {
        Dialogs::show(parent, NothingToPreview, Dialogs::Icon::Information);
        return false;
    }
    w.exec();
    return true;
}

bool frmPreview::bindSheet(Sheet &sheet)
{
    m_sheet = &sheet;
    if (!binding())
        return false;
    syncZoomList();
    return true;
}

bool frmPreview::binding()
{
    const int pages = vsPreview->setSheet(*m_sheet, SheetPrinter::paperFor(m_sheet->printSettings()));
    lblPage->setText(QStringLiteral("之%1页").arg(pages));
    cboPage->setProperty(TagProperty, Busy);
    cboPage->clear();
    for (int i = 1; i <= pages; ++i)
        cboPage->addItem(QStringLiteral("第%1页").arg(i));
    cboPage->setCurrentIndex(0);
    cboPage->setProperty(TagProperty, QString());
    return pages > 0;
}

void frmPreview::syncZoomList()
{
    if (vsPreview->viewType() == PreviewWidget::WholePage) {
        selectZoom(ZoomPageWidth);
        return;
    }
    const QString text = QStringLiteral("%1%").arg(qRound(vsPreview->effectiveZoom()));
    const int position = cboPercent->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QSignalBlocker block(cboPercent);
    cboPercent->setCurrentIndex(position >= 0 && position <= LastPercentEntry ? position : -1);
    cboPercent->setEditText(text);
}

void frmPreview::selectZoom(int position)
{
    if (cboPercent->currentIndex() != position)
        cboPercent->setCurrentIndex(position); // applies it
    else
        zoomChosen(position);
}

void frmPreview::zoomChosen(int position)
{
    if (position < 0 || position >= int(std::size(ZoomList)))
        return;
    const ZoomSetting &z = ZoomList[position];
    if (z.type == PreviewWidget::MultiplePages) {
        vsPreview->setPagesAcross(z.across);
        vsPreview->setPagesDown(z.down);
    }
    vsPreview->setViewType(z.type);
    if (z.type == PreviewWidget::Percentage)
        vsPreview->setZoom(z.zoom);
}

int frmPreview::nextPercentEntry(double zoom, bool larger)
{
    // Half a percent either way counts as the same scale.
    constexpr double Same = 0.5;
    int found = -1;
    for (int position = 0; position <= LastPercentEntry; ++position) {
        const double z = ZoomList[position].zoom;
        if (larger && z > zoom + Same)
            found = position; // the list runs from large to small: the last one larger
        else if (!larger && z < zoom - Same && found < 0)
            found = position; // the first one smaller
    }
    return found;
}

double frmPreview::typedZoom(const QString &text)
{
    float v = float(frmPageSetup::leadingNumber(text));
    if (v < 1)
        v = v * 100;
    if (v > 800)
        v = 800;
    return v;
}

void frmPreview::zoomTyped()
{
    double v = typedZoom(cboPercent->currentText());
    if (v <= 0)
        v = 10; // nothing usable typed: the smallest zoom of the list
    const QString text = QString::number(v, 'g', 7) + QLatin1Char('%');
    const int position = cboPercent->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    {
        const QSignalBlocker block(cboPercent);
        cboPercent->setCurrentIndex(position >= 0 && position <= LastPercentEntry ? position : -1);
        cboPercent->setEditText(text);
    }
    vsPreview->setViewType(PreviewWidget::Percentage);
    vsPreview->setZoom(v);
}

void frmPreview::pageChosen(int position)
{
    if (!cboPage->property(TagProperty).toString().isEmpty() || position < 0)
        return;
    vsPreview->setCurrentPage(position + 1);
}

void frmPreview::previewPageChanged(int page)
{
    cboPage->setProperty(TagProperty, Busy);
    if (page >= 1 && page <= cboPage->count())
        cboPage->setCurrentIndex(page - 1);
    cboPage->setProperty(TagProperty, QString());
}

void frmPreview::buttonClicked(int index)
{
    if (!m_sheet)
        return;
    switch (index) {
    case 0: // 打印
        if (m_printGate && !m_printGate(this)) {
            reject();
            break;
        }
        GridCommands::Print(*m_sheet, this);
        break;
    case 1: // 放大
    case 2: // 缩小
        // From the scale the page is shown at, whatever set it (a list entry,
        // a fit to the window, a typed number): the next percentage of the list.
        if (const int position = nextPercentEntry(vsPreview->effectiveZoom(), index == 1); position >= 0)
            selectZoom(position);
        break;
    case 3: { // 前页
        const int position = cboPage->currentIndex();
        if (position > 0)
            cboPage->setCurrentIndex(position - 1);
        break;
    }
    case 4: { // 后页
        const int position = cboPage->currentIndex();
        if (position + 1 < cboPage->count())
            cboPage->setCurrentIndex(position + 1);
        break;
    }
    case 5: { // 设置...
        frmPageSetup dlg(this);
        dlg.setSpread(*m_sheet);
        dlg.exec();
        if (dlg.OK && !binding())
            Dialogs::show(this, NothingToPreview, Dialogs::Icon::Information);
        break;
    }
    default: break;
    }
}

void frmPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void frmPreview::layoutControls()
{
    // Tool strip across the top; the preview below it with 10 twips between,
    // never of negative height (a window shrunk below the strip).
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int strip = qRound(Units::twipsToPixels(495, dpi));
    const int gap = qRound(Units::twipsToPixels(10, dpi));
    picToolbar->setGeometry(0, 0, width(), strip);
    vsPreview->setGeometry(0, strip + gap, width(), std::max(0, height() - strip - gap));
}
