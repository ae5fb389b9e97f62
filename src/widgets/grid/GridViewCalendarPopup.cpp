/*
 * Builds a popup date picker: a row of arrow buttons around a month label, a row of seven day-name
 * labels, a QCalendarWidget with its own header and navigation bar hidden, and OK and Cancel
 * buttons. The arrow buttons turn the calendar's page, and each page change rewrites the month
 * label through updateMonthLabel. Activating a day or pressing OK emits datePicked with the chosen
 * date and closes the frame; Cancel only closes it. Because the frame deletes itself on close,
 * whoever holds it must expect it to disappear once it is closed.
 */
#include "grid/GridViewCalendarPopup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

GridViewCalendarPopup::GridViewCalendarPopup(const QStringList &dayNames, const QString &okText,
                                             const QString &cancelText, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    // Every way out (a pick, OK, Cancel, or a click outside the Qt::Popup) closes the frame, so
    // this attribute frees it each time.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto *navigation = new QHBoxLayout;
    auto *previous = new QToolButton(this);
    previous->setArrowType(Qt::LeftArrow);
    previous->setAutoRaise(true);
    previous->setObjectName(QStringLiteral("previousMonth"));
    auto *next = new QToolButton(this);
    next->setArrowType(Qt::RightArrow);
    next->setAutoRaise(true);
    next->setObjectName(QStringLiteral("nextMonth"));
    m_month = new QLabel(this);
    m_month->setAlignment(Qt::AlignCenter);
    navigation->addWidget(previous);
    navigation->addWidget(m_month, 1);
    navigation->addWidget(next);
    layout->addLayout(navigation);

    // The calendar's own header can only show the locale's names; the day
    // names come in a row of our own above its (header-less) day grid.
    auto *days = new QHBoxLayout;
    days->setSpacing(0);
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        // Index 0 is Sunday, and 1 to 6 map straight onto Qt::Monday to Qt::Saturday because Qt
        // numbers Monday as 1; for example, i = 3 gives Qt::Wednesday.
        const Qt::DayOfWeek day = i == 0 ? Qt::Sunday : Qt::DayOfWeek(i);
        // Only a list of exactly seven is used; a list of six or eight falls back entirely to the
        // locale's short names, so the two sources are never mixed.
        const QString name = dayNames.size() == 7 ? dayNames.at(i) : locale.dayName(day, QLocale::ShortFormat);
        auto *label = new QLabel(name, this);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("dayName%1").arg(i));
        days->addWidget(label, 1);
        m_dayLabels << label;
    }
    layout->addLayout(days);

    m_calendar = new QCalendarWidget(this);
    // Sunday first here must match the label row above, or the names would sit over the wrong
    // columns.
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(okText.isEmpty() ? QStringLiteral("确定") : okText, this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(cancelText.isEmpty() ? QStringLiteral("取消") : cancelText, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(previous, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(next, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &GridViewCalendarPopup::updateMonthLabel);
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &date) {
        emit datePicked(date);
        close();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // A single click only changes the selected date, so OK reads it back from the calendar.
        emit datePicked(m_calendar->selectedDate());
        close();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Sets the label for the starting page, since no page change has been signalled yet.
    updateMonthLabel();
}

void GridViewCalendarPopup::setSelectedDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    // Selecting a date need not turn the page, so the month holding the date is shown explicitly.
    m_calendar->setCurrentPage(date.year(), date.month());
    // setCurrentPage signals only when the page really changes, so the label is refreshed here as
    // well.
    updateMonthLabel();
}

QDate GridViewCalendarPopup::selectedDate() const
{
    return m_calendar->selectedDate();
}

QStringList GridViewCalendarPopup::dayNames() const
{
    // Reads the labels as shown, so the result holds the locale's names when the given list was
    // not used.
    QStringList names;
    for (const QLabel *label : m_dayLabels)
        names << label->text();
    return names;
}

void GridViewCalendarPopup::updateMonthLabel()
{
    // The label uses a fixed year-and-month pattern whatever the locale.
    m_month->setText(QStringLiteral("%1年%2月").arg(m_calendar->yearShown()).arg(m_calendar->monthShown()));
}
