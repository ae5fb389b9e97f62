#include "grid/frmPageSetup.h"

#include "base/Dialogs.h"
#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/PaperSizes.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A sheet of paper for the orientation buttons: upright or on its side, with
// a folded corner and a letter on it.
QPixmap pagePicture(bool landscape)
{
    QPixmap pm(36, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page = landscape ? QRectF(3.5, 8.5, 29, 21) : QRectF(8.5, 3.5, 21, 29);
    const qreal fold = 6;
    QPolygonF outline;
    outline << page.topLeft() << QPointF(page.right() - fold, page.top()) << QPointF(page.right(), page.top() + fold)
            << page.bottomRight() << page.bottomLeft();
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(outline);
    p.drawPolyline(QPolygonF() << QPointF(page.right() - fold, page.top())
                               << QPointF(page.right() - fold, page.top() + fold)
                               << QPointF(page.right(), page.top() + fold));
    QFont f;
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 30, 120));
    p.drawText(page, Qt::AlignCenter, QStringLiteral("A"));
    return pm;
}

int toPixels(int twips, const QWidget *w)
{
    return qRound(Units::twipsToPixels(twips, w->logicalDpiX() > 0 ? w->logicalDpiX() : 96));
}

} // namespace

frmPageSetup::frmPageSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));

    QGroupBox *orientationBox = buildOrientationBox();

    // 页边距(inch)
    auto *marginBox = new QGroupBox(QStringLiteral("页边距(inch)"), this);
    auto *marginLayout = new QGridLayout(marginBox);
    const char *marginCaptions[4] = {"左(F):", "右(&H):", "上(&T):", "下(&B):"};
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(marginBox);
        edit->setObjectName(QStringLiteral("pagemargin%1").arg(i));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaxLength(4);
        edit->setFixedWidth(toPixels(800, this));
        auto *label = new QLabel(QString::fromUtf8(marginCaptions[i]), marginBox);
        label->setBuddy(edit);
        marginLayout->addWidget(label, i, 0);
        marginLayout->addWidget(edit, i, 1);
        pagemargin << edit;
    }

    // 打印内容
    auto *contentBox = new QGroupBox(QStringLiteral("打印内容"), this);
    auto *contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setSpacing(2);
    const char *checkCaptions[7] = {"列标题", "行标题", "网格线", "边框", "只打印有数据的单元格", "彩色打印", "阴影"};
    for (int i = 0; i < 7; ++i) {
        auto *c = new QCheckBox(QString::fromUtf8(checkCaptions[i]), contentBox);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        c->setChecked(true);
        contentLayout->addWidget(c);
        Check1 << c;
    }

    // 高级设置
    auto *advancedBox = new QGroupBox(QStringLiteral("高级设置"), this);
    auto *advancedLayout = new QVBoxLayout(advancedBox);
    cmdPageSetup = new QPushButton(QStringLiteral("更多页面设置"), advancedBox);
    cmdPageSetup->setObjectName(QStringLiteral("cmdPageSetup"));
    cmdPageSetup->setAutoDefault(false);
    advancedLayout->addWidget(cmdPageSetup);

    // 当前打印机
    auto *printerBox = new QGroupBox(QStringLiteral("当前打印机"), this);
    auto *printerLayout = new QVBoxLayout(printerBox);
    lblPrinter = new QLabel(printerBox);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    lblPrinter->setWordWrap(true);
    cmdPrinterSetup = new QPushButton(QStringLiteral("设置(P)..."), printerBox);
    cmdPrinterSetup->setObjectName(QStringLiteral("cmdPrinterSetup"));
    cmdPrinterSetup->setAutoDefault(false);
    printerLayout->addWidget(lblPrinter, 1);
    printerLayout->addWidget(cmdPrinterSetup, 0, Qt::AlignRight);

    // 确定 / 取消
    auto *buttons = new QVBoxLayout;
    const char *buttonCaptions[2] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(buttonCaptions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        buttons->addWidget(b);
        Command2 << b;
    }
    buttons->addStretch(1);
    Command2[0]->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(orientationBox, 0, 0);
    grid->addWidget(marginBox, 0, 1);
    grid->addWidget(contentBox, 0, 2, 2, 1);
    grid->addWidget(advancedBox, 1, 0);
    grid->addWidget(printerBox, 1, 1);
    grid->addLayout(buttons, 0, 3, 2, 1);

    connect(cboPaper, &QComboBox::activated, this, &frmPageSetup::paperChosen);
    connect(Command2[0], &QPushButton::clicked, this, &frmPageSetup::confirm);
    connect(Command2[1], &QPushButton::clicked, this, &QDialog::reject); // "取消" (also Esc)
    connect(cmdPageSetup, &QPushButton::clicked, this, &frmPageSetup::morePageSetup);
    connect(cmdPrinterSetup, &QPushButton::clicked, this, &frmPageSetup::printerSetup);

    // The dialog's size: at least its 7290 x 3405 twips, more if the fonts ask for it.
    lblPrinter->setText(SheetPrinter::currentPrinterName());
    const QSize designed(toPixels(7290, this), toPixels(3405, this));
    setFixedSize(sizeHint().expandedTo(designed));
}

QGroupBox *frmPageSetup::buildOrientationBox()
{
    // 方向, with the paper above the two orientations
    auto *orientationBox = new QGroupBox(QStringLiteral("方向"), this);
    auto *orientationLayout = new QVBoxLayout(orientationBox);
    auto *paperLabel = new QLabel(QStringLiteral("纸张(&Z):"), orientationBox);
    cboPaper = new QComboBox(orientationBox);
    cboPaper->setObjectName(QStringLiteral("cboPaper"));
    for (PaperSize paper : PaperSizes::all())
        cboPaper->addItem(PaperSizes::caption(paper), int(paper));
    paperLabel->setBuddy(cboPaper);
    orientationLayout->addWidget(paperLabel);
    orientationLayout->addWidget(cboPaper);
    const char *orientationCaptions[2] = {"纵向(&O)", "横向(&A)"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(orientationCaptions[i]), orientationBox);
        b->setObjectName(QStringLiteral("porientation%1").arg(i));
        b->setIcon(pagePicture(i == 1));
        b->setIconSize(QSize(36, 36));
        orientationLayout->addWidget(b);
        porientation << b;
    }
    porientation[0]->setChecked(true);
    return orientationBox;
}

QString frmPageSetup::inchText(double inches)
{
    const double rounded = std::round(inches * 100.0) / 100.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

double frmPageSetup::leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

void frmPageSetup::setSpread(Sheet &sheet)
{
    m_sheet = &sheet;
    const SheetPrintSettings &p = sheet.printSettings();
    const int margins[4] = {p.marginLeft, p.marginRight, p.marginTop, p.marginBottom};
    for (int i = 0; i < 4; ++i)
        pagemargin[i]->setText(inchText(double(margins[i]) / Units::TwipsPerInch));
    porientation[p.orientation == PrintOrientation::Landscape ? 1 : 0]->setChecked(true);
    selectPaper(p.paper);
    const bool options[7] = {p.printColHeaders,   p.printRowHeaders, p.printGrid,   p.printBorder,
                             p.printUsedAreaOnly, p.printColor,      p.printShadows};
    for (int i = 0; i < 7; ++i)
        Check1[i]->setChecked(options[i]);
    OK = false;
    lblPrinter->setText(SheetPrinter::currentPrinterName());
}

PaperSize frmPageSetup::selectedPaper() const
{
    return PaperSize(cboPaper->currentData().toInt());
}

QPageSize frmPageSetup::selectedPageSize() const
{
    SheetPrintSettings settings;
    settings.paper = selectedPaper();
    return SheetPrinter::paperFor(settings);
}

void frmPageSetup::selectPaper(PaperSize paper)
{
    const int index = cboPaper->findData(int(paper));
    cboPaper->setCurrentIndex(index >= 0 ? index : 0);
}

void frmPageSetup::paperChosen()
{
    // An envelope goes through the printer long side first.
    if (PaperSizes::isEnvelope(selectedPaper()))
        porientation[1]->setChecked(true);
}

void frmPageSetup::confirm()
{
    if (!m_sheet) {
        reject();
        return;
    }
    int twips[4];
    for (int i = 0; i < 4; ++i) {
        twips[i] = qRound(leadingNumber(pagemargin[i]->text()) * Units::TwipsPerInch);
        if (twips[i] < 0) {
            Dialogs::show(this, QStringLiteral("页边距不能小于0。"), Dialogs::Icon::Information);
            pagemargin[i]->setFocus();
            pagemargin[i]->selectAll();
            return;
        }
    }
    // Margins that leave no room on the paper would print nothing readable.
    const bool landscape = porientation[1]->isChecked();
    QSizeF paper = selectedPageSize().size(QPageSize::Point);
    if (landscape)
        paper.transpose();
    const double width = Units::pointsToTwips(paper.width());
    const double height = Units::pointsToTwips(paper.height());
    if (twips[0] + twips[1] >= width || twips[2] + twips[3] >= height) {
        Dialogs::show(this, QStringLiteral("页边距太大，纸上没有可以打印的地方。"), Dialogs::Icon::Information);
        pagemargin[twips[0] + twips[1] >= width ? 0 : 2]->setFocus();
        return;
    }

    SheetPrintSettings p = m_sheet->printSettings();
    p.marginTop = twips[2];
    p.marginBottom = twips[3];
    p.marginLeft = twips[0];
    p.marginRight = twips[1];
    p.orientation = porientation[0]->isChecked() ? PrintOrientation::Portrait : PrintOrientation::Landscape;
    p.paper = selectedPaper();
    p.printColHeaders = Check1[0]->isChecked();
    p.printRowHeaders = Check1[1]->isChecked();
    p.printBorder = Check1[3]->isChecked();
    p.printColor = Check1[5]->isChecked();
    p.printGrid = Check1[2]->isChecked();
    p.printShadows = Check1[6]->isChecked();
    p.printUsedAreaOnly = Check1[4]->isChecked();
    m_sheet->setPrintSettings(p);
    OK = true;
    accept();
}

int frmPageSetup::pageCount() const
{
    return m_sheet ? PageLayout(*m_sheet, selectedPageSize()).pageCount() : 0;
}

void frmPageSetup::printerSetup()
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        Dialogs::show(this, QStringLiteral("本机没有安装打印机，打印的内容将保存为PDF文件。"),
                      Dialogs::Icon::Information);
        return;
    }
    QPrinter &printer = SheetPrinter::currentPrinter();
    QPrintDialog dlg(&printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(1, std::max(1, pageCount()));
    if (dlg.exec() == QDialog::Accepted)
        lblPrinter->setText(SheetPrinter::currentPrinterName());
}

void frmPageSetup::morePageSetup()
{
    // The dialog gets the margins exactly as the boxes show them, in inches,
    // and gives them back the same way.
    QPrinter &printer = SheetPrinter::currentPrinter();
    const QMarginsF margins(std::max(0.0, leadingNumber(pagemargin[0]->text())),
                            std::max(0.0, leadingNumber(pagemargin[2]->text())),
                            std::max(0.0, leadingNumber(pagemargin[1]->text())),
                            std::max(0.0, leadingNumber(pagemargin[3]->text())));
    const QPageLayout::Orientation orientation =
        porientation[1]->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The dialog opens on the chosen paper. The paper list here decides
    // between an envelope and the printer's own paper; on an envelope the
    // printer gets its own paper back whatever the dialog did with it.
    const bool onEnvelope = PaperSizes::isEnvelope(selectedPaper());
    const QPageSize printerPaper = SheetPrinter::currentPaper();
    QPageLayout layout(selectedPageSize(), orientation, QMarginsF(), QPageLayout::Inch);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    printer.setPageLayout(layout);

    QPageSetupDialog dlg(&printer, this);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    const QPageLayout result = printer.pageLayout();
    if (onEnvelope)
        printer.setPageSize(printerPaper);
    if (!accepted)
        return;
    const QMarginsF m = result.margins(QPageLayout::Inch);
    pagemargin[2]->setText(inchText(m.top()));
    pagemargin[3]->setText(inchText(m.bottom()));
    pagemargin[0]->setText(inchText(m.left()));
    pagemargin[1]->setText(inchText(m.right()));
    porientation[result.orientation() == QPageLayout::Landscape ? 1 : 0]->setChecked(true);
}
