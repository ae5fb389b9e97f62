/*
 * Turns a frameless line edit into a date cell editor: a trailing action with a painted arrow icon
 * opens a GridViewCalendarPopup, and so do F4 and Alt+Down. The calendar opens on the date parsed
 * from the text (the cell's format first, then a few year-first numeric formats), otherwise on the
 * fallback date, otherwise on today. A picked day is written back in the cell's format and
 * reported by datePicked. The popup is held in a guarded pointer, so asking again while it is open
 * returns the same popup.
 */
#include "grid/GridViewDateEditor.h"

#include "grid/GridViewCalendarPopup.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

QIcon dropDownIcon()
{
    // Draws a 12 by 12 transparent pixmap holding a filled downward triangle.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    const QPointF arrow[] = {{2.0, 4.0}, {10.0, 4.0}, {6.0, 9.0}};
    p.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

} // namespace

GridViewDateEditor::GridViewDateEditor(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    QAction *drop = addAction(dropDownIcon(), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("openCalendar"));
    connect(drop, &QAction::triggered, this, [this] { openCalendar(); });
}

void GridViewDateEditor::setCalendarTexts(const QStringList &dayNames, const QString &okText,
                                          const QString &cancelText)
{
    m_dayNames = dayNames;
    m_okText = okText;
    m_cancelText = cancelText;
}

QDate GridViewDateEditor::typedDate() const
{
    const QString t = text().trimmed();
    QDate date = QDate::fromString(t, m_format);
    // The fallbacks are tried in order until one gives a valid date; for example, a year/month/day
    // text with slashes and a one-digit month fails the cell's format and "yyyy-M-d", then parses
    // with "yyyy/M/d".
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        if (date.isValid())
            break;
        date = QDate::fromString(t, QLatin1String(format));
    }
    return date;
}

GridViewCalendarPopup *GridViewDateEditor::openCalendar()
{
    // Opening again does not stack a second popup.
    if (m_popup)
        return m_popup;
    // A child of the editor, so the focus going to it does not end the edit.
    m_popup = new GridViewCalendarPopup(m_dayNames, m_okText, m_cancelText, this);
    QDate date = typedDate();
    if (!date.isValid())
        date = m_fallback.isValid() ? m_fallback : QDate::currentDate();
    m_popup->setSelectedDate(date);
    connect(m_popup, &GridViewCalendarPopup::datePicked, this, [this](const QDate &picked) {
        setText(picked.toString(m_format));
        emit datePicked();
    });
    // The size must be settled before the position is worked out from height() and width().
    m_popup->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // A popup that would run past the screen's bottom is flipped above the editor.
        if (pos.y() + m_popup->height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The right edge is kept on screen; the inner max keeps a popup wider than the screen at
        // the area's left edge, so the clamp bounds stay ordered.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    // Focus goes to the calendar so that arrow keys move between days right away.
    m_popup->calendar()->setFocus();
    return m_popup;
}

void GridViewDateEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
