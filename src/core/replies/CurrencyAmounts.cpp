#include "replies/CurrencyAmounts.h"

#include "grid/NumberFormat.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

bool CurrencyAmounts::isBaseCurrency(const QString &currency)
{
    static const QStringList base = {QString(),
                                     QStringLiteral("人民币"),
                                     QStringLiteral("RMB"),
                                     QStringLiteral("CNY"),
                                     QStringLiteral("本币"),
                                     QStringLiteral("元"),
                                     QStringLiteral("人民币元"),
                                     QStringLiteral("¥"),
                                     QStringLiteral("￥")};
    return base.contains(key(currency));
}

QString CurrencyAmounts::key(const QString &currency)
{
    QString k = currency.simplified().toUpper();
    k.remove(u' ');
    return k;
}

void CurrencyAmounts::add(const QString &currency, double amount)
{
    if (!std::isfinite(amount))
        return;
    m_amounts[key(currency)] += amount;
}

QString CurrencyAmounts::text(const QString &prefix) const
{
    QStringList parts;
    for (auto it = m_amounts.constBegin(); it != m_amounts.constEnd(); ++it) {
        const QString entry = it.key() + u' ' + NumberFormat::format(it.value(), QStringLiteral("#,##0.00"));
        parts << (prefix.isEmpty() ? entry : prefix + u' ' + entry);
    }
    return parts.join(separator());
}

CurrencyAmounts CurrencyAmounts::fromText(const QString &text, const QString &prefix)
{
    CurrencyAmounts out;
    for (const QString &part : text.split(separator(), Qt::SkipEmptyParts)) {
        QStringList words = part.split(u' ', Qt::SkipEmptyParts);
        if (!prefix.isEmpty()) {
            if (words.size() != 3 || words.first() != prefix)
                continue;
            words.removeFirst();
        } else if (words.size() != 2) {
            continue;
        }
        bool ok = false;
        const double amount = QString(words.at(1)).remove(u',').toDouble(&ok);
        if (ok)
            out.add(words.at(0), amount);
    }
    return out;
}
