#include "letters/LetterTemplates.h"

#include "base/AppPaths.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"

#include <QDir>
#include <QFileInfo>

QString LetterTemplates::letterFileName(LetterKind kind)
{
    return kind == LetterKind::Bank ? QStringLiteral("template_bletter.ss6") : QStringLiteral("template_letter.ss6");
}

QString LetterTemplates::bankLetterFileName(BankForm form)
{
    return form == BankForm::Standard ? letterFileName(LetterKind::Bank) : QStringLiteral("template_bletter2.ss6");
}

QString LetterTemplates::bankFormCaption(BankForm form)
{
    return form == BankForm::Standard ? QStringLiteral("格式一（逐项列明第1至14项）")
                                      : QStringLiteral("格式二（第3至14项由银行填写）");
}

namespace {
// fileName in folder, or an existing file there whose name differs only in
// letter case; the name as written when there is neither.
QString fileIn(const QString &folderPath, const QString &fileName)
{
    const QDir folder(folderPath);
    const QString exact = folder.filePath(fileName);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return exact;
}
} // namespace

QString LetterTemplates::templatePath(const QString &fileName)
{
    return templatePath(fileName, AppPaths::programFolderTakesSaves());
}

QString LetterTemplates::templatePath(const QString &fileName, bool programFolderTakesSaves)
{
    // Read from where a save goes, so that the user sees the template as he
    // saved it; the shipped one until he has saved his own.
    if (!programFolderTakesSaves) {
        const QString own = fileIn(AppPaths::userFolder(), fileName);
        if (QFileInfo::exists(own))
            return own;
    }
    return fileIn(AppPaths::programFolder(), fileName);
}

QString LetterTemplates::templateSavePath(const QString &fileName)
{
    return templateSavePath(fileName, AppPaths::programFolderTakesSaves());
}

QString LetterTemplates::templateSavePath(const QString &fileName, bool programFolderTakesSaves)
{
    if (programFolderTakesSaves)
        return fileIn(AppPaths::programFolder(), fileName);
    const QString folder = AppPaths::userFolder();
    // A folder that cannot be made lets the save fail with its own message.
    QDir().mkpath(folder);
    return fileIn(folder, fileName);
}

LetterTemplates::LoadedTemplate LetterTemplates::loadTemplate(Sheet &sheet, const QString &path,
                                                              const SheetDefaults &defaults)
{
    LoadedTemplate result;
    result.read = SheetFile::load(sheet, path);
    if (!result.read)
        sheet.replaceContents(Sheet());
    result.rows = prepareTemplate(sheet, defaults);
    return result;
}

int LetterTemplates::prepareTemplate(Sheet &sheet, const SheetDefaults &defaults)
{
    if (defaults)
        defaults(sheet);
    // Cells with a format but no text count as used: a bordered empty box at
    // the end of a template is part of it.
    sheet.setRowCount(sheet.lastUsedRow(true) + 1);
    sheet.setColumnCount(sheet.lastUsedColumn(true) + 2);
    SheetPrintSettings print = sheet.printSettings();
    print.printUsedAreaOnly = false;
    sheet.setPrintSettings(print);
    sheet.setLocked(SheetRange::all(), false);
    return sheet.rowCount();
}

void LetterTemplates::showTemplate(Sheet &sheet, int templateRows)
{
    const Sheet::UpdateGuard batch(sheet);
    sheet.setRowCount(std::max(0, templateRows));
    for (int r = 1; r <= sheet.rowCount(); ++r)
        sheet.setRowHidden(r, false);
    setGridLines(sheet, true);
}

void LetterTemplates::setGridLines(Sheet &sheet, bool on)
{
    SheetDisplaySettings display = sheet.displaySettings();
    display.showHorizontalGridLines = on;
    display.showVerticalGridLines = on;
    sheet.setDisplaySettings(display);
}
