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

QString LetterTemplates::templatePath(const QString &fileName)
{
    const QDir folder(AppPaths::programFolder());
    const QString exact = folder.filePath(fileName);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return exact;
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
