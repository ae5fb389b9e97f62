#pragma once

#include <QApplication>

// The program's QApplication. An exception that would leave an event handler
// (in this program only running out of memory raises one) ends that one event
// with a message instead of ending the program: the windows, and whatever the
// user has typed into them, stay. This is the one place that catches what a
// handler throws; the handlers themselves do not.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The message shown after an event was dropped for lack of memory.
    static QString outOfMemoryText();

private:
    void reportLater(const QString &text);
    bool m_reportPending = false;
};
