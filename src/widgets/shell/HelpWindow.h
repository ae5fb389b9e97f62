#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

// The program's help: the HTML pages in the help folder beside the program,
// shown in a window of their own beside the main window (not modal), with
// back, forward and contents buttons. Links to other pages of the help open
// here; addresses outside it go to the system's browser.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner = nullptr);
    ~HelpWindow() override;

    // The help folder ("help" in the program folder) and its first page.
    static QString helpFolder();
    static QString indexPath();
    // True when the first page is there to be read.
    static bool isAvailable();

    // Shows the first page; false (nothing changes) when it cannot be read.
    bool showIndex();

    QTextBrowser *browser() const { return m_browser; }
    QUrl currentPage() const;

private:
    void updateTitle();

    QTextBrowser *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_home = nullptr;
};
