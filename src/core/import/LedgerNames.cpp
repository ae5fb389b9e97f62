#include "import/LedgerNames.h"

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

} // namespace LedgerNames

void NameMatcher::add(qint64 id, const QString &name)
{
    m_exact[name.toLower()].push_back(id);
    m_normalised[LedgerNames::normalised(name)].push_back(id);
}

NameMatcher::Match NameMatcher::find(const QString &name) const
{
    auto pick = [](const std::vector<qint64> &ids) {
        Match m;
        if (ids.size() == 1)
            m.id = ids.front();
        else {
            m.ambiguous = true;
            m.candidates = int(ids.size());
        }
        return m;
    };
    if (auto it = m_exact.constFind(name.toLower()); it != m_exact.constEnd())
        return pick(*it);
    if (auto it = m_normalised.constFind(LedgerNames::normalised(name)); it != m_normalised.constEnd())
        return pick(*it);
    return {};
}
