#pragma once

#include "letters/LetterKind.h"

#include <QString>

#include <functional>

class Sheet;

// The letter and envelope templates: their files in the program folder and
// the set-up of a sheet that holds one, shared by the letter windows and the
// command-line tool.
class LetterTemplates
{
public:
    // File names in the program folder. The envelope template is one file for
    // both windows: opened as "template_Env.ss6", saved as "template_env.ss6";
    // both names reach the same file whatever the file system's letter case.
    static QString letterFileName(LetterKind kind);
    // The two forms of the bank letter: the standard form (格式一, the
    // default, letterFileName(LetterKind::Bank)) and the form where the bank
    // fills in items 3 to 14 (格式二).
    enum class BankForm { Standard, BankFills };
    static QString bankLetterFileName(BankForm form);
    static QString bankFormCaption(BankForm form);
    static QString envelopeOpenName() { return QStringLiteral("template_Env.ss6"); }
    static QString envelopeSaveName() { return QStringLiteral("template_env.ss6"); }

    // The path a template file is read from. Where file names are
    // case-sensitive, an existing file whose name differs only in letter case
    // is taken, so the two envelope names reach one file for reading and writing.
    // When the program folder takes no saves (installed, or read-only), the
    // user's edited copy in AppPaths::userFolder() is read when there is one,
    // otherwise the program folder's.
    static QString templatePath(const QString &fileName);
    static QString templatePath(const QString &fileName, bool programFolderTakesSaves);
    // The path an edited template is saved to: the program folder when it
    // takes saves (AppPaths::programFolderTakesSaves()), otherwise the user's
    // folder, which is created here when missing.
    static QString templateSavePath(const QString &fileName);
    static QString templateSavePath(const QString &fileName, bool programFolderTakesSaves);
    static QString letterTemplatePath(LetterKind kind) { return templatePath(letterFileName(kind)); }
    static QString letterTemplateSavePath(LetterKind kind) { return templateSavePath(letterFileName(kind)); }
    static QString envelopeOpenPath() { return templatePath(envelopeOpenName()); }
    static QString envelopeSavePath() { return templateSavePath(envelopeSaveName()); }

    // The shared grid defaults that a window applies to each of its sheets
    // after loading a template (margins, colours).
    using SheetDefaults = std::function<void(Sheet &)>;

    // A template always opens, as an empty one when its file cannot be read.
    struct LoadedTemplate
    {
        int rows = 0; // the template height (MaxRowLetter / MaxRowEnv)
        Result<> read; // reading the file, and why it failed when it did
    };

    // Opens a template into sheet the way a letter window does, in this order:
    // reads the file (a missing or unreadable file leaves the sheet empty: the
    // template is then one empty row); applies defaults; sizes the sheet to its
    // used area plus one empty row and two empty columns; lets the whole sheet
    // print (not only the used area); unlocks every cell. The result's rows is
    // the sheet's row count, the template height.
    static LoadedTemplate loadTemplate(Sheet &sheet, const QString &path, const SheetDefaults &defaults = {});
    // The same steps after the file is read (or failed to be).
    static int prepareTemplate(Sheet &sheet, const SheetDefaults &defaults = {});

    // Back to the template for editing: the sheet cut to its template rows
    // (an earlier output cut away), every row shown, grid lines on.
    static void showTemplate(Sheet &sheet, int templateRows);
    // Grid lines on (template tabs) or off (output tabs).
    static void setGridLines(Sheet &sheet, bool on);
};
