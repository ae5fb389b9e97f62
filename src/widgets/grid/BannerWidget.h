#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

// The banner strip across the top of the data-entry and letter windows
// (their picBanner): the banner colour, the banner picture at the left edge,
// its mirrored copy right after it (mdlSpreadHelper::PaintBanner on every
// paint), and the window's title written twice, the second copy offset, so the
// title has a shadow. Windows put their command buttons on it.
class BannerWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 BackColorBgr = 0xFF8080;  // &H00FF8080&
    static constexpr int HeightTwips = 570;
    static constexpr quint32 Label1ColorBgr = 0xC0FFFF; // &H00C0FFFF&
    static constexpr quint32 Label2ColorBgr = 0x008000; // &H00008000&

    // pictureName: one of GridViewPictures' banners ("BANNER", "BANNER2").
    explicit BannerWidget(QWidget *parent = nullptr, const QString &pictureName = QStringLiteral("BANNER"));

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    // The title of both labels (楷体_GB2312 22.5 point bold).
    void setTitle(const QString &title);
    QString title() const { return m_label1->text(); }
    // Where the labels stand, in twips; (90, 30) and (120, 45) unless set.
    void setTitlePositions(const QPoint &label1Twips, const QPoint &label2Twips);
    QLabel *label1() const { return m_label1; }
    QLabel *label2() const { return m_label2; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placeLabels();

    QPixmap m_picture;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QPoint m_label1Twips{90, 30};
    QPoint m_label2Twips{120, 45};
};
