/*
 * Builds the insert and update statements of the reply table from the control sheet's typed
 * columns, so a column added to the layout enters both statements at once; only field names and
 * "?" marks go into the text, while the values are bound later.
 */
#include "replies/ReplyStatements.h"

#include "replies/ControlSheetLayout.h"
#include "replies/ReplyTable.h"

#include <QStringList>

namespace ReplyStatements {

QString insertReply()
{
    QStringList names{QString::fromLatin1(ReplyTable::Kind), QString::fromLatin1(ReplyTable::LetterID),
                      QString::fromLatin1(ReplyTable::LetterNo), QString::fromLatin1(ReplyTable::ClientName)};
    for (int col : ControlSheetLayout::typedColumns())
        names << ControlSheetLayout::fieldName(col);
    QStringList marks;
    // There is one "?" for each name: the four fixed columns and then each typed column, in the
    // order the caller must bind them.
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Reply (%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
}

QString updateReply()
{
    QStringList sets{QString::fromLatin1(ReplyTable::LetterNo) + QStringLiteral("=?"),
                     QString::fromLatin1(ReplyTable::ClientName) + QStringLiteral("=?")};
    for (int col : ControlSheetLayout::typedColumns())
        sets << ControlSheetLayout::fieldName(col) + QStringLiteral("=?");
    return QStringLiteral("UPDATE Reply SET %1 WHERE ReplyID=?").arg(sets.join(u','));
}

} // namespace ReplyStatements
