#include "import/LedgerAmount.h"

#include <QString>

namespace LedgerAmount {

namespace {

// Full-width forms (０-９，．（）－＋ and the ideographic space) become their
// ASCII twins; the other spaces a spreadsheet writes become plain spaces.
QString halfWidth(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            out.append(QChar(char16_t(u - 0xFEE0)));
        else if (u == 0x3000 || u == 0x00A0 || u == 0x2009 || u == 0x202F || u == u'\t')
            out.append(u' ');
        else if (u == 0x2212) // minus sign
            out.append(u'-');
        else
            out.append(c);
    }
    return out;
}

bool isNothing(const QString &text)
{
    if (text.isEmpty())
        return true;
    for (QChar c : text) {
        if (c != u'-' && c != u'\u2014' && c != u'\u2013' && c != u'\u2015')
            return false;
    }
    return true;
}

bool stripCurrency(QString &text)
{
    for (QStringView sign : {QStringView(u"¥"), QStringView(u"\uFFE5"), QStringView(u"RMB"), QStringView(u"CNY")}) {
        if (text.startsWith(sign)) {
            text = text.mid(sign.size()).trimmed();
            return true;
        }
    }
    return false;
}

} // namespace

Result<std::optional<double>> parse(QStringView original)
{
    using R = Result<std::optional<double>>;
    const auto notAmount = [&] { return R::failure(QStringLiteral("“%1”不是金额。").arg(original.toString())); };

    QString text = halfWidth(original).trimmed();
    if (isNothing(text))
        return std::optional<double>();
    if (text.endsWith(u'元'))
        text = text.chopped(1).trimmed();
    stripCurrency(text);

    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = negative != text.startsWith(u'-');
        text = text.mid(1).trimmed();
    }
    stripCurrency(text);
    if (text.isEmpty())
        return notAmount();

    // Digits with commas or spaces between them before the point, digits
    // only after it.
    QString plain;
    plain.reserve(text.size());
    bool point = false;
    bool digitBefore = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            plain.append(c);
            digitBefore = true;
        } else if (c == u'.' && !point) {
            point = true;
            plain.append(c);
        } else if ((c == u',' || c == u' ') && !point && digitBefore && i + 1 < text.size()
                   && text[i + 1].isDigit() && text[i + 1].unicode() < 128) {
            continue;
        } else {
            return notAmount();
        }
    }
    if (plain == u".")
        return notAmount();
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return notAmount();
    return std::optional<double>(negative ? -value : value);
}

} // namespace LedgerAmount
