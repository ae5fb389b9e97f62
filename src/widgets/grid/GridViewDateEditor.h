#pragma once

#include "grid/GridViewCalendarPopup.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

// Editor of a date cell: the text as typed (a text that is no date stays a
// text; the windows decide what to do with it) and a button that drops down
// a calendar. Picking a day writes it in the cell's date format and ends the
// edit. Alt+Down or F4 opens the calendar from the keyboard.
class GridViewDateEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit GridViewDateEditor(QWidget *parent = nullptr);

    void setDateFormat(const QString &format) { m_format = format; }
    // Texts of the calendar: seven day names (Sunday first), OK and Cancel.
    void setCalendarTexts(const QStringList &dayNames, const QString &okText, const QString &cancelText);
    // The date the calendar opens on when the text is no date.
    void setFallbackDate(const QDate &date) { m_fallback = date; }

    // Opens the calendar under the editor; the open one, if any.
    GridViewCalendarPopup *openCalendar();
    GridViewCalendarPopup *calendarPopup() const { return m_popup; }

signals:
    // A day was picked; the text holds it.
    void datePicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDate typedDate() const;

    QString m_format = QStringLiteral("yyyy-MM-dd");
    QStringList m_dayNames;
    QString m_okText;
    QString m_cancelText;
    QDate m_fallback;
    QPointer<GridViewCalendarPopup> m_popup;
};
