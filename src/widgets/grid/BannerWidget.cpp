#include "grid/BannerWidget.h"

#include "base/Units.h"
#include "grid/GridViewPictures.h"
#include "grid/mdlSpreadHelper.h"

#include <QPainter>

namespace {

QLabel *titleLabel(QWidget *parent, quint32 bgr)
{
    auto *label = new QLabel(parent);
    QFont font(QStringLiteral("楷体_GB2312"));
    font.setPointSizeF(22.5);
    font.setBold(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Units::colorFromBgr(bgr));
    label->setPalette(palette);
    return label;
}

} // namespace

BannerWidget::BannerWidget(QWidget *parent, const QString &pictureName)
    : QWidget(parent), m_picture(GridViewPictures::picture(pictureName))
{
    m_label1 = titleLabel(this, Label1ColorBgr);
    m_label2 = titleLabel(this, Label2ColorBgr); // created second: drawn over the first
    setFixedHeight(int(std::lround(Units::twipsToPixels(HeightTwips, logicalDpiY()))));
    placeLabels();
}

void BannerWidget::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void BannerWidget::setTitle(const QString &title)
{
    m_label1->setText(title);
    m_label2->setText(title);
    m_label1->adjustSize();
    m_label2->adjustSize();
}

void BannerWidget::setTitlePositions(const QPoint &label1Twips, const QPoint &label2Twips)
{
    m_label1Twips = label1Twips;
    m_label2Twips = label2Twips;
    placeLabels();
}

void BannerWidget::placeLabels()
{
    auto px = [this](const QPoint &twips) {
        return QPoint(int(std::lround(Units::twipsToPixels(twips.x(), logicalDpiX()))),
                      int(std::lround(Units::twipsToPixels(twips.y(), logicalDpiY()))));
    };
    m_label1->move(px(m_label1Twips));
    m_label2->move(px(m_label2Twips));
}

QSize BannerWidget::sizeHint() const
{
    return QSize(2 * int(m_picture.deviceIndependentSize().width()), height());
}

void BannerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Units::colorFromBgr(BackColorBgr));
    painter.drawPixmap(0, 0, m_picture);
    mdlSpreadHelper::PaintBanner(*this, painter);
}
