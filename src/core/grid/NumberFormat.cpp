#include "grid/NumberFormat.h"

#include <QLocale>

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

// Rounds the decimal text "digits[.digits]" (no sign) to n decimals, half away from zero.
QString roundDecimal(const QString &text, int n, QString *fracOut)
{
    const qsizetype dot = text.indexOf(u'.');
    QString intPart = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    const bool roundUp = frac.size() > n && frac.at(n) >= u'5';
    frac = frac.left(n);
    while (frac.size() < n)
        frac.append(u'0');
    if (roundUp) {
        QString all = intPart + frac;
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == u'9') {
                all[i] = u'0';
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(u'1');
        intPart = all.left(all.size() - n);
        frac = all.right(n);
    }
    *fracOut = frac;
    return intPart;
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

QString format(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty() || pattern.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || pattern == QLatin1String("@"))
        return plain(value);
    const Pattern pat = parsePattern(pattern);
    if (!pat.hasDigits)
        return pat.prefix;
    double v = pat.percent ? value * 100 : value;
    const bool negative = v < 0;
    v = std::fabs(v);
    // Work on the shortest exact decimal text of the value, so that 1.005 rounds
    // as the 1.005 the user sees, not as its binary neighbour 1.00499...
    QString exact = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (exact.contains(u'e'))
        exact = QString::number(v, 'f', 0);
    QString frac;
    QString intPart = roundDecimal(exact, pat.maxFrac, &frac);
    while (frac.size() > pat.minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == u'0')
        ++lead;
    intPart = intPart.mid(lead);
    while (intPart.size() < pat.minInt)
        intPart.prepend(u'0');
    if (pat.grouping) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    bool zero = true;
    for (QChar c : intPart + frac)
        zero = zero && (c == u'0' || c == u',');
    QString out;
    if (negative && !zero)
        out += u'-';
    out += pat.prefix;
    out += intPart;
    if (!frac.isEmpty())
        out += u'.' + frac;
    out += pat.suffix;
    return out;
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
