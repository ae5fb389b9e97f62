#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;

// The about box: the program's name, what it is for, its version, a link to
// its help and the start of the system-information tool. A fixed, white,
// modal dialog with the main window's icon; "确定" closes it with Enter and Esc.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // The registry roots GetKeyValue can read from.
    enum class KeyRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

    explicit frmAbout(QWidget *owner = nullptr);
    ~frmAbout() override;

    // The picture beside the title (the main window's icon).
    void setIcon(const QIcon &icon);

    // Starts the system-information tool, or says that it is not available.
    void StartSysInfo();

    // Reads the string value SubKeyRef of the key KeyName under KeyRoot into
    // KeyVal; false (and KeyVal empty) when the key or value cannot be read.
    // Only Windows keeps such keys; elsewhere the lookup always fails.
    virtual bool GetKeyValue(KeyRoot root, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);

    // "Version: <major>.<minor>.<revision>" of the program.
    static QString versionText();

    // The address the link label opens (the help's first page).
    QUrl linkAddress() const { return m_link; }

    QLabel *imgIcon() const { return m_imgIcon; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblSysInfo() const { return m_lblSysInfo; }
    QLabel *lblLink() const { return m_lblLink; }
    QPushButton *cmdOK() const { return m_cmdOK; }

protected:
    // Starts a program with a normal window; false when it could not start.
    virtual bool startProgram(const QString &program);

    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int px(double twips, bool vertical = false) const;
    QLabel *addLabel(const char *name, const QString &text, quint32 bgrColour, double left, double top,
                     double width, double height);
    void openLink();

    QLabel *m_imgIcon = nullptr;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblSubtitle = nullptr;
    QLabel *m_lblTagline = nullptr;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblLink = nullptr;
    QLabel *m_lblSysInfo = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QUrl m_link;
};
