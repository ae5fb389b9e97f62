#pragma once

#include "base/AppIdentity.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

// Every message box, question and file dialog of the program goes through
// here, so tests can answer them by script while the program shows Qt's own.
class Dialogs
{
public:
    enum class Icon { None, Information, Question, Warning, Error };

    struct FileRequest {
        QString title;
        QString filter;          // Qt form: "卓衡审计函证帐套 (*.cfz);;所有文件 (*.*)"
        QString defaultSuffix;   // added to a name typed without one
        bool suffixFollowsFilter = false; // the suffix added is that of the entry chosen
        QString directory;
        bool confirmOverwrite = true;
        QString *selectedFilter = nullptr; // in: the entry to start on; out: the entry chosen
    };

    struct FolderRequest {
        QString title;
        QString directory; // the folder to start in
    };

    static inline const QString AppTitle = AppIdentity::programName();

    virtual ~Dialogs() = default;

    // Shows a message and returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                const QString &title = AppTitle) = 0;
    // Return the chosen path, empty when cancelled.
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
    // Returns the chosen folder (it may not exist yet), empty when cancelled.
    // The default shows Qt's folder dialog.
    virtual QString chooseFolder(QWidget *parent, const FolderRequest &request);

    // The instance the program uses; the real Qt dialogs unless a test set another.
    static Dialogs &instance();
    static void setInstance(Dialogs *dialogs); // nullptr restores the real dialogs

    // Shorthands
    static QMessageBox::StandardButton show(QWidget *parent, const QString &text, Icon icon,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            const QString &title = AppTitle)
    {
        return instance().message(parent, text, icon, buttons, title);
    }
};

// The real dialogs.
class QtDialogs : public Dialogs
{
public:
    QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        const QString &title) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const FolderRequest &request) override;
};
