#pragma once

#include "base/Result.h"
#include "letters/LetterKind.h"
#include "replies/ControlRow.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
class Sheet;

// The second request (第二次询证) of letters not answered: which letters may
// have one, and the record of its sending in the reply table, so that the
// control sheet shows when and how it went out and the summary counts it.
class SecondRequest
{
public:
    // Why a letter gets no second request.
    enum class Refusal { None, Cancelled, Replied, NotSent };
    static Refusal refusal(const ControlRow &row);
    static QString refusalText(Refusal refusal);

    // The letters a run takes: of the lines of a control sheet, every letter
    // still made that went out and is not answered, unless its alternative
    // procedure is already done; or, when selected is not
    // empty, the letters of those keys (ControlRow::letterId) that may have
    // one. The others chosen are named in skipped with the reason
    // ("0003 丙公司：已回函").
    struct Choice
    {
        QList<ControlRow> letters;
        QStringList skipped;
    };
    static Choice choose(const QList<ControlRow> &rows, const QSet<qint64> &selected = {});

    // How the second request went out.
    struct Sending
    {
        QDate date;
        QString method;
    };

    // Writes the sending into the rows of a control sheet grid
    // (ControlSheetLayout) whose letters are in letterIds and marks them
    // changed, for the grid's save to store; the number of rows written.
    static int recordInGrid(Sheet &grid, const QSet<qint64> &letterIds, const Sending &sending);

    // The same straight into the account set's reply table, through the
    // control sheet's own save: the letters' rows are written in one
    // transaction or not at all. The number of replies written.
    static Result<int> record(const std::shared_ptr<Database> &db, LetterKind kind, const QSet<qint64> &letterIds,
                              const Sending &sending);

    // The keys of the letters.
    static QSet<qint64> keysOf(const QList<ControlRow> &letters);
};
