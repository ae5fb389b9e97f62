#include "grid/WidestText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace {

constexpr qint64 Units = 64; // advances in 1/64 pixel, as fonts give them

// Adds up advances while the font allows it; says so when it does not.
class AdditiveWidths
{
public:
    explicit AdditiveWidths(const QFont &font)
        : m_advances(font)
        , m_metrics(font)
    {
    }

    // False when this text shows that advances do not add up in this font.
    bool add(QStringView text)
    {
        qint64 sum = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 128 && m_asciiKnown[c]) {
                sum += m_ascii[c];
                continue;
            }
            const auto other = m_other.constFind(c);
            if (other != m_other.cend()) {
                sum += *other;
                continue;
            }
            if (!learn(ch))
                return false;
            sum += c < 128 ? m_ascii[c] : m_other.value(c);
        }
        if (sum < m_largest - 2 * Units)
            return true;
        if (sum > m_largest) {
            m_largest = sum;
            if (m_candidates.size() > 64)
                m_candidates.removeIf([&](const auto &kept) { return kept.key() < m_largest - 2 * Units; });
        }
        if (!m_candidates.contains(sum))
            m_candidates.insert(sum, text.toString());
        return true;
    }

    int widest() const
    {
        int widest = 0;
        for (auto it = m_candidates.cbegin(); it != m_candidates.cend(); ++it)
            if (it.key() >= m_largest - 2 * Units)
                widest = qMax(widest, m_metrics.horizontalAdvance(it.value()));
        return widest;
    }

private:
    // Takes a character's advance after checking that it sits beside every
    // character seen so far (and itself) without kerning.
    bool learn(QChar ch)
    {
        constexpr int MaxCharacters = 32;
        if (m_chars.size() >= size_t(MaxCharacters) || ch.isSurrogate())
            return false;
        const qint64 own = qRound64(m_advances.horizontalAdvance(ch) * Units);
        m_chars.push_back(ch);
        for (const QChar other : m_chars) {
            const qint64 both = own + advance(other, ch, own);
            const QChar pair1[2] = {ch, other};
            const QChar pair2[2] = {other, ch};
            if (qRound64(m_advances.horizontalAdvance(QString(pair1, 2)) * Units) != both
                || qRound64(m_advances.horizontalAdvance(QString(pair2, 2)) * Units) != both)
                return false;
        }
        if (ch.unicode() < 128) {
            m_ascii[ch.unicode()] = own;
            m_asciiKnown[ch.unicode()] = true;
        } else {
            m_other.insert(ch.unicode(), own);
        }
        return true;
    }

    qint64 advance(QChar other, QChar learning, qint64 own) const
    {
        if (other == learning)
            return own;
        const char16_t c = other.unicode();
        return c < 128 ? m_ascii[c] : m_other.value(c);
    }

    QFontMetricsF m_advances;
    QFontMetrics m_metrics;
    qint64 m_ascii[128] = {}; // the usual characters, without a hash lookup
    bool m_asciiKnown[128] = {};
    QHash<char16_t, qint64> m_other;
    std::vector<QChar> m_chars;
    qint64 m_largest = 0;
    QHash<qint64, QString> m_candidates; // one text per sum near the largest
};

} // namespace

int widestText(const QFont &font, const TextFeed &texts)
{
    AdditiveWidths additive(font);
    bool adds = true;
    texts([&](QStringView text) {
        if (adds)
            adds = additive.add(text);
    });
    if (adds)
        return additive.widest();

    const QFontMetrics metrics(font);
    QSet<QString> measured;
    int widest = 0;
    texts([&](QStringView text) {
        QString t = text.toString();
        if (!measured.contains(t)) {
            widest = qMax(widest, metrics.horizontalAdvance(t));
            measured.insert(std::move(t));
        }
    });
    return widest;
}
