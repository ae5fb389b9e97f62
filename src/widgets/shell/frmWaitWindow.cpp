/*
 * Shows one line of text beside an information icon in a frameless box coloured like a tooltip,
 * and hides it again when a timer runs out or the user clicks or types on it. Sizes and offsets
 * come from WaitWindowLayout in twips; px and twips convert them to and from pixels with the
 * window's logical DPI, horizontal or vertical. setMessage fits the label to the text, lets
 * WaitWindowLayout work out the width and label offset, then calls placeWindow. startPause arms
 * the hiding timer, and tmrWait_Timer hides the box and sets the interval back to MinimumPause.
 */
#include "shell/frmWaitWindow.h"

#include "base/Units.h"
#include "shell/BarIcons.h"
#include "shell/WaitWindowLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

frmWaitWindow::frmWaitWindow(QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmWaitWindow"));
    // This, the WindowDoesNotAcceptFocus flag and NoFocus together keep the keyboard focus in the
    // window the user works in when the box appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    // The colours come from the tooltip palette's Inactive group, so the box looks like a tooltip
    // in any style; autoFillBackground is needed for the Window colour to be painted at all.
    QPalette pal = palette();
    const QPalette tip = QToolTip::palette();
    pal.setColor(QPalette::Window, tip.color(QPalette::Inactive, QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, tip.color(QPalette::Inactive, QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("imgIcon"));
    const int iconSize = px(WaitWindowLayout::IconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    // Every offset adds frameWidth so the icon sits inside the one-pixel box, and vertical values
    // are converted with the Y resolution.
    m_icon->setGeometry(frameWidth() + px(WaitWindowLayout::IconLeft),
                        frameWidth() + px(WaitWindowLayout::IconTop, true), iconSize, iconSize);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setAlignment(Qt::AlignCenter);
    // A translucent label lets the tooltip background of the frame show through behind the text.
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, QColor(128, 64, 0));
    m_label->setPalette(lp);

    m_timer = new QTimer(this);
    m_timer->setInterval(MinimumPause);
    connect(m_timer, &QTimer::timeout, this, &frmWaitWindow::tmrWait_Timer);

    // Gives the box a default size and position before any message, so it is usable even if shown
    // before setMessage.
    resize(px(WaitWindowLayout::DefaultWidth), px(WaitWindowLayout::Height, true));
    placeWindow();
}

frmWaitWindow::~frmWaitWindow() = default;

int frmWaitWindow::px(double t, bool vertical) const
{
    return qRound(Units::twipsToPixels(t, vertical ? logicalDpiY() : logicalDpiX()));
}

double frmWaitWindow::twips(int pixels, bool vertical) const
{
    return Units::pixelsToTwips(pixels, vertical ? logicalDpiY() : logicalDpiX());
}

void frmWaitWindow::setMessage(const QString &sNewV)
{
    // The label is hidden while it is resized and moved, so the new text is not drawn at the old
    // place. The height stays at WaitWindowLayout::Height and only the width follows the text. The
    // label's pixel size is turned into twips for the layout and back.
    m_label->hide();
    m_label->setText(sNewV);
    m_label->adjustSize();
    const WaitWindowLayout::Geometry g = WaitWindowLayout::layout(
        twips(m_label->width()), twips(m_label->height(), true), twips(frameWidth()));
    resize(px(g.windowWidth), px(WaitWindowLayout::Height, true));
    m_label->move(frameWidth() + px(g.labelLeft), frameWidth() + px(g.labelTop, true));
    m_label->show();
    placeWindow();
    m_message = sNewV;
}

void frmWaitWindow::placeWindow()
{
    QWidget *owner = parentWidget();
    // The screen is taken from the owner, then from the box itself, then the primary screen; with
    // none at all the box stays where it is.
    QScreen *scr = owner ? owner->screen() : screen();
    if (!scr)
        scr = QGuiApplication::primaryScreen();
    if (!scr)
        return;
    const QRect screenRect = scr->geometry();
    // Without an owner the whole screen stands in for the owner's rectangle in the vertical
    // placement.
    const QRect ownerRect = owner ? owner->frameGeometry() : screenRect;
    const QPointF at = WaitWindowLayout::position(
        twips(width()), twips(height(), true), twips(screenRect.x() + screenRect.width()),
        twips(ownerRect.y(), true), twips(ownerRect.height(), true));
    move(px(at.x()), px(at.y(), true));
}

void frmWaitWindow::HideMe()
{
    hide();
}

void frmWaitWindow::startPause(int milliseconds)
{
    // QTimer::start with an argument also sets the interval, so pauseInterval reports this pause
    // until the timeout sets it back to MinimumPause.
    m_timer->start(milliseconds);
}

void frmWaitWindow::stopPause()
{
    m_timer->stop();
}

int frmWaitWindow::pauseInterval() const
{
    return m_timer->interval();
}

bool frmWaitWindow::isPauseRunning() const
{
    return m_timer->isActive();
}

// The timer repeats, so it is stopped here to hide the box only once per pause.
void frmWaitWindow::tmrWait_Timer()
{
    hide();
    m_timer->stop();
    m_timer->setInterval(MinimumPause);
}

void frmWaitWindow::mousePressEvent(QMouseEvent *)
{
    // A click or a key ends the pause early, just as a timeout does.
    tmrWait_Timer();
}

void frmWaitWindow::keyPressEvent(QKeyEvent *)
{
    tmrWait_Timer();
}
