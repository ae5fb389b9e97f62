#include "data/FieldValues.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace FieldValues {

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dateText(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool parseNumberText(QStringView text, double *value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Digits alone (a check box's 1, a count) are read without a conversion:
    // up to 15 of them make the same double as toDouble does.
    if (t.size() <= 15) {
        qint64 n = 0;
        bool digits = true;
        for (const QChar c : t) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            n = n * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            *value = double(n);
            return true;
        }
    }
    bool ok = false;
    double v = 0;
    if (t.contains(u',')) {
        // Grouping commas only between digits ("12,000.50").
        static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
        QString plain = t.toString();
        if (grouped.match(plain).hasMatch())
            plain.remove(u',');
        v = plain.toDouble(&ok);
    } else {
        v = t.toDouble(&ok); // C locale: '.' as the decimal point
    }
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

Failure conversionError(const FieldInfo &field, const QString &valueText)
{
    return {QStringLiteral("数据类型转换错误：字段 '%1' 不能接受值 '%2'。").arg(field.name, valueText),
            DbError::ConversionError};
}

Failure conversionError(const FieldInfo &field, const QVariant &value)
{
    return conversionError(field, toText(value));
}

// A number from a number, a bool or numeric text; dates are no numbers.
bool numberFrom(const QVariant &value, double *v)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return parseNumberText(value.toString(), v);
    case QMetaType::Bool:
        *v = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default: {
        bool ok = false;
        *v = value.toDouble(&ok);
        return ok;
    }
    }
}

} // namespace

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // also -0
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Amounts in the usual range: the shortest text that reads back as the
    // value, when it has at most 15 significant digits, is what 15 digits
    // rounded give (and far quicker to find). Between 0.001 and 1e14 both
    // are written without an exponent.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude < 1e14) {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (error == std::errc()) {
            int significant = 0;
            for (const char *p = buffer; p < end; ++p) {
                if (*p >= '0' && *p <= '9' && (significant > 0 || *p != '0'))
                    ++significant;
            }
            if (significant <= 15)
                return QString::fromLatin1(buffer, end - buffer);
        }
    }
    return QString::number(value, 'g', 15);
}

QString toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble());
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        int expDigits = 0;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
    }
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    if (!ok)
        return 0;
    return std::isfinite(v) ? v : 0;
}

bool roundToInt32(double value, qint32 *result)
{
    if (!std::isfinite(value))
        return false;
    const double r = std::nearbyint(value); // the default rounding: half to even
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return false;
    *result = static_cast<qint32>(r);
    return true;
}

QDateTime parseDateTime(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^\s*(\d{4})\s*(?:[-/.]|年)\s*(\d{1,2})\s*(?:[-/.]|月)\s*(\d{1,2})\s*日?)"
        R"((?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

QDate parseDate(const QString &text)
{
    const QDateTime dt = parseDateTime(text);
    return dt.isValid() ? dt.date() : QDate();
}

bool isValidDateText(const QString &text)
{
    return parseDateTime(text).isValid();
}

bool startsWithImpossibleDate(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*(\d{4})\s*(?:[-/.]|年)\s*(\d{1,2})\s*(?:[-/.]|月)\s*(\d{1,2})(?!\d))"));
    const auto m = shape.match(text);
    return m.hasMatch() && !QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

Stored Stored::ofInteger(qint64 v)
{
    Stored s;
    s.kind = Kind::Integer;
    s.integer = v;
    return s;
}

Stored Stored::ofReal(double v)
{
    Stored s;
    s.kind = Kind::Real;
    s.real = v;
    return s;
}

Stored Stored::ofText(QString v)
{
    Stored s;
    s.kind = Kind::Text;
    s.text = std::move(v);
    return s;
}

Stored Stored::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ofInteger(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ofInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return ofReal(value.toDouble());
    case QMetaType::QByteArray: {
        Stored s;
        s.kind = Kind::Blob;
        s.blob = value.toByteArray();
        return s;
    }
    case QMetaType::QDate:
        return ofText(dateText(value.toDate()));
    default:
        return ofText(value.toString());
    }
}

namespace {

// The QVariant toStored gives for a stored value of field (Yes/No as int).
QVariant variantOf(const Stored &s, const FieldInfo &field)
{
    switch (s.kind) {
    case Stored::Kind::Null:
        return {};
    case Stored::Kind::Integer:
        if (field.type == FieldType::Boolean)
            return QVariant(int(s.integer));
        return QVariant(static_cast<qlonglong>(s.integer));
    case Stored::Kind::Real:
        return QVariant(s.real);
    case Stored::Kind::Text:
        return QVariant(s.text);
    case Stored::Kind::Blob:
        return QVariant(s.blob);
    }
    return {};
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

Failure overflow(const FieldInfo &field, const QString &valueText)
{
    return {QStringLiteral("溢出：字段 '%1' 不能接受值 '%2'。").arg(field.name, valueText), DbError::Overflow};
}

// A whole number field (Byte, Integer, Long) takes v rounded, within its range.
bool wholeInRange(const FieldInfo &field, double v, qint32 *r)
{
    return roundToInt32(v, r) && (field.type != FieldType::Byte || (*r >= 0 && *r <= 255))
           && (field.type != FieldType::Integer || (*r >= -32768 && *r <= 32767));
}

} // namespace

Result<Stored> storedFromText(const FieldInfo &field, const QString &text)
{
    switch (field.type) {
    case FieldType::Boolean: {
        const QStringView trimmed = QStringView(text).trimmed();
        if (trimmed.isEmpty())
            return Stored::ofInteger(0);
        if (trimmed.size() == 1 && (trimmed[0] == u'0' || trimmed[0] == u'1')) // what a check box holds
            return Stored::ofInteger(trimmed[0] == u'1' ? 1 : 0);
        const QString t = trimmed.toString().toLower();
        if (t == u"true" || t == u"yes" || t == u"on" || t == u"是")
            return Stored::ofInteger(1);
        if (t == u"false" || t == u"no" || t == u"off" || t == u"否")
            return Stored::ofInteger(0);
        double v = 0;
        if (!parseNumberText(t, &v))
            return conversionError(field, text);
        return Stored::ofInteger(v != 0 ? 1 : 0);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        if (isBlank(text))
            return Stored();
        double v = 0;
        if (!parseNumberText(text, &v))
            return conversionError(field, text);
        qint32 r = 0;
        if (!wholeInRange(field, v, &r))
            return overflow(field, text);
        return Stored::ofInteger(r);
    }
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        if (isBlank(text))
            return Stored();
        double v = 0;
        if (!parseNumberText(text, &v))
            return conversionError(field, text);
        return Stored::ofReal(v);
    }
    case FieldType::Date: {
        if (isBlank(text))
            return Stored();
        const QDateTime dt = parseDateTime(text);
        if (!dt.isValid())
            return conversionError(field, text);
        return Stored::ofText(dateTimeText(dt));
    }
    case FieldType::Binary:
    case FieldType::LongBinary: {
        Stored s;
        s.kind = Stored::Kind::Blob;
        s.blob = text.toUtf8();
        return s;
    }
    default: // Text, Memo
        if (field.type == FieldType::Text && field.size > 0 && text.size() > field.size)
            return Failure{QStringLiteral("字段 '%1' 太小，不能接受所输入的数据（最多 %2 个字符）。")
                               .arg(field.name)
                               .arg(field.size),
                           DbError::FieldTooSmall};
        return Stored::ofText(text);
    }
}

Result<Stored> storedFromNumber(const FieldInfo &field, double value)
{
    switch (field.type) {
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        if (!std::isfinite(value))
            return conversionError(field, QVariant(value));
        return Stored::ofReal(value);
    default: {
        Result<QVariant> s = toStored(field, QVariant(value));
        if (!s)
            return s.error();
        return Stored::fromVariant(*s);
    }
    }
}

Result<QVariant> toStored(const FieldInfo &field, const QVariant &value)
{
    // Text (what a grid cell or a form holds) is checked in one place.
    if (value.typeId() == QMetaType::QString) {
        const Result<Stored> s = storedFromText(field, value.toString());
        if (!s)
            return s.error();
        return variantOf(*s, field);
    }
    const bool isNull = !value.isValid() || value.isNull();
    switch (field.type) {
    case FieldType::Boolean: {
        if (isNull)
            return QVariant(0);
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? 1 : 0);
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return QVariant(v != 0 ? 1 : 0);
        return conversionError(field, value);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        if (isNull)
            return QVariant();
        double v = 0;
        if (!numberFrom(value, &v))
            return conversionError(field, value);
        qint32 r = 0;
        if (!wholeInRange(field, v, &r))
            return overflow(field, toText(value));
        return QVariant(static_cast<qlonglong>(r));
    }
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        if (isNull)
            return QVariant();
        double v = 0;
        const bool ok = numberFrom(value, &v);
        if (!ok || !std::isfinite(v))
            return conversionError(field, value);
        return QVariant(v);
    }
    case FieldType::Date: {
        if (isNull)
            return QVariant();
        if (value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                return conversionError(field, value);
            return QVariant(dateText(value.toDate()));
        }
        if (value.typeId() == QMetaType::QDateTime) {
            if (!value.toDateTime().isValid())
                return conversionError(field, value);
            return QVariant(dateTimeText(value.toDateTime()));
        }
        const QDateTime dt = parseDateTime(value.toString());
        if (!dt.isValid())
            return conversionError(field, value);
        return QVariant(dateTimeText(dt));
    }
    case FieldType::Binary:
    case FieldType::LongBinary:
        return isNull ? QVariant() : QVariant(value.toByteArray());
    default: { // Text, Memo
        if (isNull)
            return QVariant();
        const QString text = toText(value);
        if (field.type == FieldType::Text && field.size > 0 && text.size() > field.size)
            return Failure{QStringLiteral("字段 '%1' 太小，不能接受所输入的数据（最多 %2 个字符）。")
                               .arg(field.name)
                               .arg(field.size),
                           DbError::FieldTooSmall};
        return QVariant(text);
    }
    }
}

QVariant fromStored(const QVariant &stored, int type)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        if (stored.typeId() == QMetaType::QString) {
            bool ok = false;
            const double v = stored.toString().toDouble(&ok);
            if (ok)
                return v != 0;
            const QString t = stored.toString().trimmed().toLower();
            return t == u"true" || t == u"yes";
        }
        return stored.toDouble() != 0;
    case FieldType::Date:
        if (stored.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(stored.toString());
            if (!dt.isValid())
                return stored; // not a date after all: shown as stored
            if (dt.time() == QTime(0, 0))
                return dt.date();
            return dt;
        }
        return stored;
    default:
        return stored;
    }
}

} // namespace FieldValues
