#pragma once

#include <QDate>
#include <QFrame>
#include <QStringList>

class QCalendarWidget;
class QLabel;
class QPushButton;

// The calendar that drops down from a date cell's editor: a month line with
// previous/next buttons, the short day names (Sunday first; texts of the
// sheet's display settings or the locale's), the days, and OK / Cancel.
class GridViewCalendarPopup : public QFrame
{
    Q_OBJECT
public:
    // dayNames: seven names, Sunday first; other sizes take the locale's names.
    // Empty okText / cancelText take "确定" / "取消".
    GridViewCalendarPopup(const QStringList &dayNames, const QString &okText, const QString &cancelText,
                          QWidget *parent);

    void setSelectedDate(const QDate &date);
    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QStringList dayNames() const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void datePicked(const QDate &date);

private:
    void updateMonthLabel();

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_month = nullptr;
    QList<QLabel *> m_dayLabels;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
