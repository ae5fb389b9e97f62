#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between field values, the stored form in the account set and the
// text that letters and grids show. Stored forms: Yes/No as 0 or 1, numbers as
// numbers, dates as 'YYYY-MM-DD' (with ' hh:mm:ss' when a time is set), text as text.
namespace FieldValues {

// The value as letters need it: null -> "", integers without decimals, other
// numbers in plain form with up to 15 significant digits and no grouping
// (12.5, 12000.5), Yes/No as "1" or "0", dates as yyyy-MM-dd, text as stored.
QString toText(const QVariant &value);
QString formatNumber(double value);

// The number at the start of a text: leading blanks skipped, an optional sign,
// digits with an optional decimal point and exponent, up to the first character
// that does not belong to the number. No number gives 0. ("2003年12月31日" -> 2003)
double leadingNumber(const QString &text);
// Rounds half to even to a 32-bit integer; false when out of range or not finite.
bool roundToInt32(double value, qint32 *result);

// A date typed or stored as text: yyyy-M-d, yyyy/M/d, yyyy.M.d or yyyy年M月d日,
// optionally followed by a time (h:m or h:m:s). Invalid text gives an invalid date.
QDate parseDate(const QString &text);
QDateTime parseDateTime(const QString &text);
bool isValidDateText(const QString &text);
// True when the text begins with a year, a month and a day (in any of the
// forms above) that make no date, like "2025年2月30日" or "2025-13-01".
bool startsWithImpossibleDate(const QString &text);

// The value to store for a field, checked against its type: numbers from
// numbers or numeric text (grouping commas allowed), Yes/No from booleans,
// numbers or "True"/"False", dates from dates or date text, text limited to the
// field size. Empty text gives null for numbers and dates, 0 for Yes/No.
Result<QVariant> toStored(const FieldInfo &field, const QVariant &value);

// A checked value in the form SQLite stores it, without a QVariant: what
// toStored gives, for writing many rows. Text is written as text, Blob as
// bytes, Null as NULL.
struct Stored
{
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray blob;

    static Stored ofInteger(qint64 v);
    static Stored ofReal(double v);
    static Stored ofText(QString v);
    // The value toStored gave, in the kind a statement binds it as (whole
    // numbers and booleans as integers, dates as yyyy-MM-dd text, bytes as a
    // blob, anything else as its text).
    static Stored fromVariant(const QVariant &value);
};

// toStored of a text, as a grid cell holds it: the same checks, messages and
// stored value as toStored(field, QVariant(text)), without the QVariant.
Result<Stored> storedFromText(const FieldInfo &field, const QString &text);
// toStored of a number already read (a number cell's value).
Result<Stored> storedFromNumber(const FieldInfo &field, double value);

// The value read from the account set as the field's type presents it: Yes/No
// as bool, dates as QDate (QDateTime when a time is set), numbers and text as
// stored; null as an invalid QVariant.
QVariant fromStored(const QVariant &stored, int type);

} // namespace FieldValues
