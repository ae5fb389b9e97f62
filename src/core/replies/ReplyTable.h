#pragma once

#include "letters/LetterKind.h"

// The account set's table of replies to the confirmation letters: at most one
// row per letter, found by the kind of letter and the letter's own key.
namespace ReplyTable {

inline constexpr char Name[] = "Reply";

// Kind: which letters a row belongs to.
inline constexpr int CounterpartyKind = 0; // LetterID is the ARAP key of the balance
inline constexpr int BankKind = 1;         // LetterID is the bank's Client.ClientID

inline int kindCode(LetterKind kind)
{
    return kind == LetterKind::Bank ? BankKind : CounterpartyKind;
}

// Field names, in the table's order.
inline constexpr char ReplyID[] = "ReplyID";
inline constexpr char Kind[] = "Kind";
inline constexpr char LetterID[] = "LetterID";
inline constexpr char LetterNo[] = "LetterNo";
inline constexpr char ClientName[] = "ClientName";
inline constexpr char SendDate[] = "SendDate";
inline constexpr char SendMethod[] = "SendMethod";
inline constexpr char TrackingNo[] = "TrackingNo";
inline constexpr char Replied[] = "Replied";
inline constexpr char ReplyDate[] = "ReplyDate";
inline constexpr char ReplyMethod[] = "ReplyMethod";
inline constexpr char Agreed[] = "Agreed";
inline constexpr char Confirmed1[] = "Confirmed1";
inline constexpr char Confirmed2[] = "Confirmed2";
inline constexpr char DiffReason[] = "DiffReason";
inline constexpr char AltProcedure[] = "AltProcedure";
inline constexpr char Conclusion[] = "Conclusion";
inline constexpr char Preparer[] = "Preparer";
inline constexpr char Reviewer[] = "Reviewer";
inline constexpr char Note[] = "Note";
// The second request of a letter not answered (added after the first release
// of the table).
inline constexpr char SecondDate[] = "SecondDate";
inline constexpr char SecondMethod[] = "SecondMethod";
inline constexpr char SecondTrackingNo[] = "SecondTrackingNo";

} // namespace ReplyTable
