#include "import/LedgerAmount.h"

#include <QList>

#include <array>

namespace LedgerAmount {

namespace {

// No amount needs more characters: 15 digits, four group separators, a
// point with two decimals, signs and a currency code.
constexpr qsizetype MaxAmountChars = 48;
// Counts integer and fraction digits together: "1234567890123.45" has 15 and passes, while one
// more digit anywhere fails.
constexpr int MaxDigits = 15;

// Full-width forms (０-９，．（）－＋ and the ideographic space) become their
// ASCII twins; the other spaces a spreadsheet writes become plain spaces.
QString halfWidth(QStringView text)
{
    // Writes one character for each one read, so the reserved size is exact. The block
    // 0xFF01–0xFF5E lies 0xFEE0 above ASCII: U+FF10 (０) minus 0xFEE0 gives 0x30 (0). A tab becomes
    // a space, so trimmed() and the grouping check treat it as one.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            out.append(QChar(char16_t(u - 0xFEE0)));
        else if (u == 0x3000 || u == 0x00A0 || u == 0x2009 || u == 0x202F || u == u'\t')
            out.append(u' ');
        else if (u == 0x2212 || u == 0xFE63) // minus signs
            out.append(u'-');
        else if (u == 0xFE59 || u == 0xFE5A) // small parentheses
            out.append(u == 0xFE59 ? u'(' : u')');
        else
            out.append(c);
    }
    return out;
}

// Runs on half-width text, so a full-width minus has already become '-'. A cell of only dashes
// ("-", "--", "—") gives no amount rather than a failure.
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

struct CurrencyMark
{
    const char16_t *text;
    const char *code;
};

// Longer marks first, so that "US$" is not read as "$" and "HK$" not as "$".
constexpr std::array<CurrencyMark, 22> CurrencyMarks{{
    {u"人民币", "CNY"}, {u"美元", "USD"}, {u"港币", "HKD"}, {u"港元", "HKD"}, {u"欧元", "EUR"}, {u"英镑", "GBP"},
    {u"日元", "JPY"},   {u"US$", "USD"},  {u"HK$", "HKD"},  {u"RMB", "CNY"},  {u"CNY", "CNY"},  {u"USD", "USD"},
    {u"HKD", "HKD"},    {u"EUR", "EUR"},  {u"GBP", "GBP"},  {u"JPY", "JPY"},  {u"¥", "CNY"},    {u"\uFFE5", "CNY"},
    {u"元", "CNY"},     {u"$", "USD"},    {u"€", "EUR"},    {u"£", "GBP"},
}};

// Takes one currency mark off the start or the end of text; false when a
// second mark names another currency.
bool takeCurrency(QString &text, QString &code)
{
    // Table order decides: the first mark found at either end wins. Finding no mark returns true.
    // Only a mark naming a different currency from one taken in an earlier pass fails, so "¥5元" is
    // accepted as CNY. Matching ignores case, so "rmb" counts as RMB.
    for (const CurrencyMark &m : CurrencyMarks) {
        const QStringView mark(m.text);
        const bool front = text.startsWith(mark, Qt::CaseInsensitive);
        const bool back = !front && text.endsWith(mark, Qt::CaseInsensitive);
        if (!front && !back)
            continue;
        const QString found = QString::fromLatin1(m.code);
        if (!code.isEmpty() && code != found)
            return false;
        code = found;
        text = front ? text.mid(mark.size()).trimmed() : text.chopped(mark.size()).trimmed();
        return true;
    }
    return true;
}

// The integer part's grouping: none, or commas (spaces) between groups of
// three after a first group of one to three digits.
bool groupingIsSound(QStringView integer)
{
    // Sees the integer part only. When a comma is present, any space fails, so separators are
    // never mixed. "1,234,567" splits into 1|234|567 and passes; "1,23,4" and ",234" fail.
    if (!integer.contains(u',') && !integer.contains(u' '))
        return true;
    const QChar separator = integer.contains(u',') ? u',' : u' ';
    if (separator == u',' && integer.contains(u' '))
        return false;
    const QList<QStringView> groups = integer.split(separator);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups[i].size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

} // namespace

QString currencyCode(QStringView name)
{
    const QString n = halfWidth(name).trimmed().toUpper();
    if (n.isEmpty())
        return {};
    // "本位币" may stand anywhere in the name, so "综合本位币" gives CNY. Other names must equal a mark
    // after uppercasing: "us$" gives USD, but "US$ dollars" gives empty.
    if (n.contains(QStringView(u"本位币")) || n == u"人民币元" || n == u"RMB" || n == u"CNY")
        return QStringLiteral("CNY");
    for (const CurrencyMark &m : CurrencyMarks)
        if (n == QStringView(m.text).toString().toUpper())
            return QString::fromLatin1(m.code);
    return {};
}

Result<std::optional<Amount>> read(QStringView original)
{
    using R = Result<std::optional<Amount>>;
    const auto notAmount = [&] {
        return R::failure(QStringLiteral("“%1”不是金额。").arg(original.left(24).toString()));
    };
    // Checked before halfWidth copies the text: 48 × 4 = 192 characters.
    if (original.size() > MaxAmountChars * 4)
        return notAmount(); // not worth reading: no amount is this long

    QString text = halfWidth(original).trimmed();
    if (isNothing(text))
        return std::optional<Amount>();
    if (text.size() > MaxAmountChars)
        return notAmount();

    Amount amount;
    bool negative = false;
    // Marks may nest either way: "(¥-5)", "-¥5", "¥5-", "(5)元".
    for (int pass = 0; pass < 3; ++pass) {
        if (!takeCurrency(text, amount.currency))
            return notAmount();
        if (text.startsWith(u'(') && text.endsWith(u')')) {
            negative = true;
            text = text.mid(1, text.size() - 2).trimmed();
            continue;
        }
        if (text.startsWith(u'-') || text.endsWith(u'-')) {
            negative = true;
            text = text.startsWith(u'-') ? text.mid(1).trimmed() : text.chopped(1).trimmed();
            // A second minus on either end after one is removed ("--5", "-5-") fails. "(-5)"
            // passes, because its marks are parentheses and one minus.
            if (text.startsWith(u'-') || text.endsWith(u'-'))
                return notAmount();
            continue;
        }
        if (text.startsWith(u'+'))
            text = text.mid(1).trimmed();
    }
    if (text.isEmpty())
        return notAmount();

    // Only the first point splits the text; a second one falls into the fraction and fails there,
    // as does an exponent's 'e' anywhere.
    const qsizetype point = text.indexOf(u'.');
    const QStringView integer = QStringView(text).left(point < 0 ? text.size() : point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    int digits = 0;
    for (QChar c : integer) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            ++digits;
        else if (c != u',' && c != u' ')
            return notAmount();
    }
    for (QChar c : fraction) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return notAmount();
        ++digits;
    }
    if (digits == 0 || digits > MaxDigits || !groupingIsSound(integer))
        return notAmount();
    QString plain = integer.toString();
    plain.remove(u',');
    plain.remove(u' ');
    if (point >= 0)
        plain += u'.' + fraction.toString();
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return notAmount();
    // Keeps "-0" and "(0)" at plain zero, not negative zero.
    amount.value = negative && value != 0 ? -value : value;
    // Set only by non-zero digits from the third decimal on: "1.230" stays false, "1.2301" sets
    // it.
    for (qsizetype i = 2; i < fraction.size(); ++i)
        amount.subCent = amount.subCent || fraction[i] != u'0';
    return std::optional<Amount>(amount);
}

Result<std::optional<double>> parse(QStringView text)
{
    const Result<std::optional<Amount>> a = read(text);
    if (!a)
        return a.error();
    if (!a->has_value())
        return std::optional<double>();
    return std::optional<double>((*a)->value);
}

} // namespace LedgerAmount
