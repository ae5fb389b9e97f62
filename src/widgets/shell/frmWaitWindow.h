#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

// A small message box without buttons near the lower right corner of the
// screen: one line of text for a while, never taking the focus from the
// window the user works in. Shown through Application::WaitWindow.
class frmWaitWindow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MinimumPause = 500; // ms

    explicit frmWaitWindow(QWidget *owner);
    ~frmWaitWindow() override;

    QString Message() const { return m_message; }
    // Lays the window out for the text and puts it in place.
    void setMessage(const QString &sNewV);
    // Hides the window; it stays loaded.
    void HideMe();

    // The timer that hides the window.
    void startPause(int milliseconds);
    void stopPause();
    int pauseInterval() const;
    bool isPauseRunning() const;

    QLabel *lblMessage() const { return m_label; }
    QLabel *imgIcon() const { return m_icon; }

    // Puts the window at the right edge of the screen, its bottom 500 twips
    // above the bottom of the main window.
    void placeWindow();

public slots:
    // The timer ran out: hide, stop, back to the shortest pause.
    void tmrWait_Timer();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int px(double twips, bool vertical = false) const;
    double twips(int pixels, bool vertical = false) const;

    QString m_message;
    QLabel *m_icon;
    QLabel *m_label;
    QTimer *m_timer;
};
