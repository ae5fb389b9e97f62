#include "grid/NumberFormat.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>

#include <charconv>
#include <cmath>

namespace {

// Decimal notation (digits, point, sign, exponent) as a finite number. ASCII
// text, what the grid holds almost always, is read straight from a byte
// buffer: a grid of many thousands of numbers is read at every save.
bool readPlainNumber(const QString &s, double *v)
{
    char buffer[64];
    const qsizetype n = s.size();
    bool ascii = n < qsizetype(sizeof buffer);
    for (qsizetype i = 0; ascii && i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        ascii = c < 128;
        buffer[i] = char(c);
    }
    if (ascii) {
        const char *begin = buffer;
        const char *end = buffer + n;
        // One sign at most; from_chars itself takes only a minus.
        if (begin != end && *begin == '+')
            ++begin;
        const char *digits = begin != end && *begin == '-' ? begin + 1 : begin;
        if (digits == end || *digits == '+' || *digits == '-' || (begin != buffer && digits != begin))
            return false;
        const auto [ptr, ec] = std::from_chars(begin, end, *v);
        if (ec == std::errc() && ptr == end)
            return std::isfinite(*v);
        if (ec != std::errc::result_out_of_range)
            return false;
    }
    bool ok = false;
    *v = s.toDouble(&ok); // always C notation, whatever the locale
    return ok && std::isfinite(*v);
}

struct Pattern
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
    bool percent = false;
    bool hasDigits = false;
};

bool isNumberChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

Pattern parsePattern(const QString &p)
{
    Pattern pat;
    QString *literal = &pat.prefix;
    bool afterPoint = false;
    bool numberDone = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == u'"') {
            const qsizetype end = p.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            literal->append(p.mid(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < p.size())
                literal->append(p.at(++i));
            continue;
        }
        if (c == u'%') {
            pat.percent = true;
            literal->append(c);
            continue;
        }
        const bool startsNumber = c == u'0' || c == u'#' || c == u'.';
        if (!numberDone && (startsNumber || (pat.hasDigits && c == u','))) {
            pat.hasDigits = true;
            literal = &pat.suffix;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    pat.grouping = true;
            } else if (afterPoint) {
                ++pat.maxFrac;
                if (c == u'0')
                    pat.minFrac = pat.maxFrac;
            } else if (c == u'0') {
                ++pat.minInt;
            }
            continue;
        }
        if (pat.hasDigits && !isNumberChar(c))
            numberDone = true;
        literal->append(c);
    }
    return pat;
}

// A pattern is read once and kept while it comes again: a column or a run of
// letters formats thousands of values with the same few patterns. Each thread
// keeps its own, as pages are drawn on several.
const Pattern &patternFor(const QString &text)
{
    struct Kept
    {
        QString text;
        Pattern pattern;
    };
    constexpr int Slots = 4;
    thread_local Kept kept[Slots];
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i)
        if (kept[i].text == text)
            return kept[i].pattern;
    Kept &slot = kept[next];
    next = (next + 1) % Slots;
    used = qMin(used + 1, Slots);
    slot.text = text;
    slot.pattern = parsePattern(text);
    return slot.pattern;
}

using Digits = QVarLengthArray<char, 64>;

// The shortest decimal text that reads back as v (finite, not negative), in
// plain notation: 1.005 is rounded as the 1.005 the user sees, not as its
// binary neighbour 1.00499... Amounts are written straight into a buffer;
// from 1e15 up, and for the rare value whose text is too long for it, the
// text is Qt's, as it always was.
void shortestDecimal(double v, Digits *out)
{
    out->resize(48);
    if (v < 1e15) {
        const auto [end, ec] = std::to_chars(out->data(), out->data() + out->size(), v, std::chars_format::fixed);
        if (ec == std::errc()) {
            out->resize(end - out->data());
            return;
        }
    }
    QString exact = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (exact.contains(u'e'))
        exact = QString::number(v, 'f', 0);
    const QByteArray latin = exact.toLatin1();
    out->clear();
    out->append(latin.constData(), latin.size());
}

} // namespace

namespace NumberFormat {

QString plain(double value)
{
    if (!std::isfinite(value))
        return QString();
    const double a = std::fabs(value);
    if (a != 0 && (a < 1e-6 || a >= 1e15))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void formatInto(double value, const QString &pattern, Text *out)
{
    out->clear();
    const auto append = [out](QStringView text) {
        out->append(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    };
    if (!std::isfinite(value))
        return;
    if (pattern.isEmpty() || pattern.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || pattern == QLatin1String("@"))
        return append(plain(value));
    const Pattern &pat = patternFor(pattern);
    if (!pat.hasDigits)
        return append(pat.prefix);
    double v = pat.percent ? value * 100 : value;
    const bool negative = v < 0;
    Digits exact;
    shortestDecimal(std::fabs(v), &exact);

    // The integer digits and maxFrac decimals, rounded half away from zero.
    const char *dot = std::find(exact.cbegin(), exact.cend(), '.');
    const qsizetype intDigits = dot - exact.cbegin();
    const char *fraction = dot == exact.cend() ? dot : dot + 1;
    const qsizetype fractionDigits = exact.cend() - fraction;
    Digits all;
    all.append(exact.cbegin(), intDigits);
    for (int i = 0; i < pat.maxFrac; ++i)
        all.append(i < fractionDigits ? fraction[i] : '0');
    if (fractionDigits > pat.maxFrac && fraction[pat.maxFrac] >= '5') {
        qsizetype i = all.size() - 1;
        for (; i >= 0 && all[i] == '9'; --i)
            all[i] = '0';
        if (i >= 0)
            ++all[i];
        else
            all.insert(all.cbegin(), '1');
    }
    const char *intBegin = all.cbegin();
    const char *intEnd = all.cend() - pat.maxFrac;
    qsizetype fracLength = pat.maxFrac;
    while (fracLength > pat.minFrac && intEnd[fracLength - 1] == '0')
        --fracLength;
    while (intBegin != intEnd && *intBegin == '0')
        ++intBegin;
    const bool zero = std::all_of(intBegin, intEnd + fracLength, [](char c) { return c == '0'; });
    const qsizetype intLength = intEnd - intBegin;
    const qsizetype padding = qMax<qsizetype>(0, pat.minInt - intLength);
    const qsizetype shown = intLength + padding; // integer digits shown

    out->reserve(1 + pat.prefix.size() + shown + shown / 3 + 1 + fracLength + pat.suffix.size());
    if (negative && !zero)
        out->append(u'-');
    append(pat.prefix);
    for (qsizetype i = 0; i < shown; ++i) {
        if (pat.grouping && i > 0 && (shown - i) % 3 == 0)
            out->append(u',');
        out->append(char16_t(i < padding ? '0' : intBegin[i - padding]));
    }
    if (fracLength > 0) {
        out->append(u'.');
        for (qsizetype i = 0; i < fracLength; ++i)
            out->append(char16_t(intEnd[i]));
    }
    append(pat.suffix);
}

QString format(double value, const QString &pattern)
{
    Text text;
    formatInto(value, pattern, &text);
    if (text.isEmpty())
        return QString();
    return QString(reinterpret_cast<const QChar *>(text.constData()), text.size());
}

std::optional<double> parse(const QString &text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    bool percent = false;
    if (s.endsWith(u'%')) {
        percent = true;
        s.chop(1);
    }
    s.remove(u',');
    s.remove(u' ');
    if (s.isEmpty())
        return std::nullopt;
    for (QChar c : std::as_const(s)) { // read only: a copy of the text per cell otherwise
        // Only plain decimal notation: no "inf", "nan" or hexadecimal.
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    double v = 0;
    if (!readPlainNumber(s, &v))
        return std::nullopt;
    if (negative)
        v = -v;
    if (percent)
        v /= 100;
    return v;
}

} // namespace NumberFormat
