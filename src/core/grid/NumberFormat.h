#pragma once

#include <QString>
#include <QVarLengthArray>

#include <optional>

// Number display formats in the familiar spreadsheet notation, used by number
// cells and by the letter merge ("#,##0.00" for amounts, "0000" for letter
// numbers):
//   0   a digit, always shown (leading zeros pad the integer part)
//   #   a digit, shown only when significant
//   ,   in the integer part: group thousands with commas
//   .   decimal point; zeros after it are fixed decimals, #s optional ones
//   %   multiply by 100 and show a per cent sign
//   "text" or \c   literal text; other characters outside the digits are kept
// Values are rounded half away from zero. An empty pattern gives the shortest
// plain form of the value.
namespace NumberFormat {

QString format(double value, const QString &pattern);

// format() for many values: the text is written into out, replacing what it
// held, with no string made per value.
using Text = QVarLengthArray<char16_t, 64>;
void formatInto(double value, const QString &pattern, Text *out);

// Reads a number as people type it: blanks and group commas are ignored, a
// leading sign or surrounding parentheses make it negative, a trailing % divides
// by 100. Empty or anything else: no value.
std::optional<double> parse(const QString &text);

// The shortest text that reads back as the same double ("12.5", "1e+20").
QString plain(double value);

} // namespace NumberFormat
