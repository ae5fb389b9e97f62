#pragma once

#include <QString>
#include <QVariant>

// The text forms of the values that letters and envelopes insert.
namespace LetterValues {

inline constexpr char AmountFormat[] = "#,##0.00";
inline constexpr char SequenceFormat[] = "0000";

// A field as text: null gives the empty text, numbers and dates their plain form.
QString text(const QVariant &value);
// A money amount given as text, formatted "#,##0.00" (12000.5 -> 12,000.50).
// The empty text stays empty; a text that is no number stays as it is.
QString amount(const QString &text);
// A sequence number formatted "0000" (1 -> 0001, 12345 -> 12345).
QString sequence(int number);

// The boxes of a postal code on an envelope, one character each.
inline constexpr int PostcodeBoxes = 6;
// The character of box position (1 to PostcodeBoxes) of a postal code: blanks
// are left out and full-width digits become ordinary ones ("１００ ０２０" ->
// "100020"). A shorter code leaves the last boxes empty; a longer one puts
// the rest of it into the last box, so that nothing typed is lost.
QString postcodeBox(const QString &code, int position);

} // namespace LetterValues
