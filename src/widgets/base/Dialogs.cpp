/*
 * Routes every message box and file or folder dialog through one replaceable Dialogs object. A
 * function-local static pointer holds a replacement set by setInstance; while it is null,
 * instance() returns a function-static QtDialogs. QtDialogs turns the request structs into a
 * QMessageBox or a QFileDialog, runs it modally and hands back the button or path.
 */
#include "base/Dialogs.h"

#include <QRegularExpression>

namespace {
// Returning a reference to the static pointer lets setInstance write the same slot that instance
// reads.
Dialogs *&current()
{
    static Dialogs *d = nullptr;
    return d;
}

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    case Dialogs::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Only the overwrite question maps to an option. The default confirmOverwrite = true leaves the
// option set empty, so Qt asks before overwriting.
QFileDialog::Options options(const Dialogs::FileRequest &r)
{
    QFileDialog::Options o;
    if (!r.confirmOverwrite)
        o |= QFileDialog::DontConfirmOverwrite;
    return o;
}
} // namespace

Dialogs &Dialogs::instance()
{
    static QtDialogs real;
    // The real dialogs are constructed on the first call, even when a replacement is already set.
    return current() ? *current() : real;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    current() = dialogs;
}

QMessageBox::StandardButton QtDialogs::message(QWidget *parent, const QString &text, Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               const QString &title)
{
    QMessageBox box(toQt(icon), title, text, buttons, parent);
    // exec returns the pressed standard button as an int, which is cast back here.
    return QMessageBox::StandardButton(box.exec());
}

namespace {
// The extension of a filter entry's first pattern: "HTML网页 (*.html)" -> "html";
// "" for an entry of all files.
QString filterSuffix(const QString &entry)
{
    // Only letters and digits after "*." match, so "(*.cfz)" gives "cfz" while "(*.*)" finds no
    // match and gives "". Only the first pattern in the entry counts.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9]+))"));
    const QRegularExpressionMatch m = pattern.match(entry);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString runFileDialog(QWidget *parent, const Dialogs::FileRequest &r, QFileDialog::AcceptMode mode)
{
    QFileDialog dlg(parent, r.title, r.directory, r.filter);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOptions(options(r));
    if (r.selectedFilter && !r.selectedFilter->isEmpty())
        dlg.selectNameFilter(*r.selectedFilter);
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    // When enabled, this replaces any defaultSuffix set above. An all-files entry sets an empty
    // suffix, so no extension is added.
    if (r.suffixFollowsFilter) {
        // A name typed without an extension gets the one of the entry the
        // user picks, so the dialog's own overwrite question names the file
        // that will be written.
        const auto follow = [&dlg](const QString &entry) { dlg.setDefaultSuffix(filterSuffix(entry)); };
        follow(dlg.selectedNameFilter());
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, follow);
    }
    // On cancel the result is empty and *selectedFilter keeps its starting value.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    if (r.selectedFilter)
        *r.selectedFilter = dlg.selectedNameFilter();
    return dlg.selectedFiles().constFirst();
}
} // namespace

QString QtDialogs::openFile(QWidget *parent, const FileRequest &r)
{
    return runFileDialog(parent, r, QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFile(QWidget *parent, const FileRequest &r)
{
    return runFileDialog(parent, r, QFileDialog::AcceptSave);
}

QString Dialogs::chooseFolder(QWidget *parent, const FolderRequest &r)
{
    // ShowDirsOnly hides plain files; a cancelled dialog returns an empty string.
    return QFileDialog::getExistingDirectory(parent, r.title, r.directory, QFileDialog::ShowDirsOnly);
}

QString QtDialogs::chooseFolder(QWidget *parent, const FolderRequest &r)
{
    return Dialogs::chooseFolder(parent, r);
}
