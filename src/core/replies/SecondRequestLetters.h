#pragma once

#include "letters/LetterKind.h"
#include "letters/LetterRun.h"
#include "replies/ControlRow.h"

#include <QList>
#include <QString>

#include <vector>

class Database;
class MergeMaps;
class Sheet;

// The letters of a second request: the letters themselves as the letter
// template makes them, with the same numbers, headed by the mark
// "第二次询证函" and a paragraph that names the date of the first request
// and asks for the reply once more. The two rows go on top of the template,
// whatever the user made of it, so an edited template gets them too.
class SecondRequestLetters
{
public:
    static QString mark() { return QStringLiteral("第二次询证函"); }
    // The merge field of the first request's date ("2026年1月10日").
    static QString firstDateField() { return QStringLiteral("首次发函日期"); }

    // The paragraph under the mark, with its merge fields.
    static QString reminderText(LetterKind kind);
    // A stored date ("2026-01-10") as the letter writes it ("2026年1月10日");
    // a text that is no such date as it is.
    static QString letterDate(const QString &stored);

    // Puts the mark and the paragraph above the template (the first
    // templateRows rows of sheet), across the template's columns; the
    // template's new number of rows.
    static int markTemplate(Sheet &sheet, int templateRows, LetterKind kind);

    // Makes the second requests of letters (lines of the control sheet of
    // kind) from a loaded, unmarked template: one letter per line whose
    // letter the run still makes, in the run's order. templateRows becomes
    // the marked template's rows. made lists the letters made.
    static RunResult generate(LetterKind kind, Sheet &sheet, int &templateRows, Database &db,
                              const QList<ControlRow> &letters, MergeMaps &maps, std::vector<LetterRun::Letter> &made);
};
