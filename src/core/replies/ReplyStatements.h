#pragma once

#include <QString>

// The statements on the reply table. Those that write it follow the columns
// of the control sheet (ControlSheetLayout), so they are built from that
// layout's field names, never from data; values are always bound.
namespace ReplyStatements {

// The replies of one kind of letter (bind ReplyTable::kindCode), in the
// order the control sheet lists them.
inline constexpr char RepliesOfKind[] = "SELECT * FROM Reply WHERE Kind = ? ORDER BY LetterNo, ClientName, ReplyID";
// Bind the ReplyID.
inline constexpr char DeleteReply[] = "DELETE FROM Reply WHERE ReplyID=?";

// Bind kind, letter id, letter number, name, then the typed columns' values.
QString insertReply();
// Bind letter number, name, the typed columns' values, then the ReplyID.
QString updateReply();

} // namespace ReplyStatements
