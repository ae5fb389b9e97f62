#include "import/LedgerNames.h"

#include <QHash>
#include <QRegularExpression>

namespace LedgerNames {

QString normalised(QStringView name)
{
    const QString kc = name.toString().normalized(QString::NormalizationForm_KC);
    QString s;
    s.reserve(kc.size());
    for (QChar ch : kc) {
        if (ch.isSpace())
            continue;
        switch (ch.unicode()) {
        case u'[': case u'{': case u'【': case u'〔': case u'〖': case u'［': case u'｛':
            s += u'(';
            break;
        case u']': case u'}': case u'】': case u'〕': case u'〗': case u'］': case u'｝':
            s += u')';
            break;
        default:
            s += ch;
        }
    }
    return s.toLower();
}

namespace {

// The accounts whose detail rows name counterparties and banks.
const QStringList &accountNames()
{
    static const QStringList names{
        QStringLiteral("应收账款"), QStringLiteral("预收账款"), QStringLiteral("应付账款"), QStringLiteral("预付账款"),
        QStringLiteral("其他应收款"), QStringLiteral("其他应付款"), QStringLiteral("应收票据"), QStringLiteral("应付票据"),
        QStringLiteral("合同资产"), QStringLiteral("合同负债"), QStringLiteral("长期应收款"), QStringLiteral("长期应付款"),
        QStringLiteral("预收款项"), QStringLiteral("预付款项"), QStringLiteral("应收款项"), QStringLiteral("应付款项"),
        QStringLiteral("银行存款"), QStringLiteral("其他货币资金"), QStringLiteral("库存现金"), QStringLiteral("短期借款"),
        QStringLiteral("长期借款"), QStringLiteral("一年内到期的非流动负债"), QStringLiteral("应收利息"), QStringLiteral("应付利息")};
    return names;
}

bool isLineBreakOrTab(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == u'\t' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString collapsedSpaces(QStringView cell, QString *problem)
{
    QString out;
    out.reserve(cell.size());
    bool space = false;
    for (QChar c : cell) {
        const char16_t u = c.unicode();
        if (isLineBreakOrTab(u) || c.isSpace()) {
            space = !out.isEmpty();
            continue;
        }
        if (c.category() == QChar::Other_Format)
            continue; // zero-width marks and byte-order marks print nothing
        if (c.category() == QChar::Other_Control) {
            if (problem)
                *problem = QStringLiteral("含有控制字符（U+%1）").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
            return {};
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

QString simplifiedWords(QStringView text)
{
    // The traditional forms of the characters in captions, directions,
    // totals and account names; not a dictionary, only what ledgers need.
    static const QHash<char16_t, char16_t> forms = [] {
        const char16_t *pairs = u"貸贷計计帳账賬账應应預预戶户稱称額额註注備备銀银幣币餘余總总來来單单號号項项數数發发價价務务債债"
                                u"資资產产負负說说製制審审廠厂門门間间貨货據据處处開开類类與与週周歸归庫库現现匯汇廳厅經经辦办聯联"
                                u"電电話话郵邮編编碼码稅税舊旧並并壽寿員员證证問问題题諮咨詢询標标準准結结";
        QHash<char16_t, char16_t> map;
        for (const char16_t *p = pairs; p[0] && p[1]; p += 2)
            map.insert(p[0], p[1]);
        return map;
    }();
    QString out = text.toString();
    for (QChar &c : out)
        if (const auto it = forms.constFind(c.unicode()); it != forms.constEnd())
            c = QChar(*it);
    return out;
}

bool isAccountName(QStringView name)
{
    // "一、应收账款", "（二）预收账款", "2. 应付账款": a section's heading.
    static const QRegularExpression ordinal(QStringLiteral("^(?:[一二三四五六七八九十]+[、.．]|[（(][一二三四五六七八九十\\d]+[)）]|\\d+[、.．])\\s*"));
    QString plain = simplifiedWords(name);
    plain.remove(ordinal);
    const QString n = normalised(plain);
    for (const QString &a : accountNames())
        if (n == a)
            return true;
    return false;
}

Cleaned cleaned(QStringView cell)
{
    Cleaned c;
    c.name = collapsedSpaces(cell, &c.problem);
    if (!c.problem.isEmpty())
        return c;
    // "1122.01 名称", "1122-01 名称", "112201　名称", "1122 应收账款/名称": the code
    // has four digits or more and a separator after it, so that a name that
    // starts with a number ("360 …", "3M 中国") keeps it.
    static const QRegularExpression code(QStringLiteral(
        "^(\\d{4,}(?:[._\\-]\\d+)*)(?:\\s+|\\s*[-_/\\\\|:：、—–>－／＼｜]+\\s*)(?=\\D)"));
    // A code written right against the name ("112203上海…"): six digits or
    // more, so that a name starting with a year or a number keeps it.
    static const QRegularExpression attached(QStringLiteral("^(\\d{6,})(?=[\\x{4E00}-\\x{9FFF}])(?!\\d*[年月日])"));
    static const QRegularExpression path([] {
        QStringList alternatives;
        for (const QString &a : accountNames())
            alternatives << QRegularExpression::escape(a);
        return QStringLiteral("^(?:%1)\\s*(?:[-_/\\\\|:：、—–>－／＼｜]+|\\s)\\s*(?=\\S)").arg(alternatives.join(u'|'));
    }());
    for (int pass = 0; pass < 3; ++pass) {
        QRegularExpressionMatch m;
        for (const QRegularExpression *prefix : {&code, &attached, &path})
            if (m = prefix->match(c.name); m.hasMatch())
                break;
        if (!m.hasMatch())
            break;
        // The first code taken is the row's own (a path holds none).
        if (c.code.isEmpty() && m.lastCapturedIndex() >= 1)
            c.code = m.captured(1);
        c.name = c.name.mid(m.capturedLength()).trimmed();
    }
    return c;
}

} // namespace LedgerNames

void NameMatcher::add(qint64 id, const QString &name)
{
    for (auto [map, key] : {std::pair{&m_exact, name.toLower()}, std::pair{&m_normalised, LedgerNames::normalised(name)}}) {
        Kept &k = (*map)[key];
        if (k.count++ == 0)
            k.id = id;
    }
}

NameMatcher::Match NameMatcher::find(const QString &name) const
{
    auto pick = [](const Kept &k) {
        Match m;
        if (k.count == 1)
            m.id = k.id;
        else {
            m.ambiguous = true;
            m.candidates = k.count;
        }
        return m;
    };
    if (auto it = m_exact.constFind(name.toLower()); it != m_exact.constEnd())
        return pick(*it);
    if (auto it = m_normalised.constFind(LedgerNames::normalised(name)); it != m_normalised.constEnd())
        return pick(*it);
    return {};
}
