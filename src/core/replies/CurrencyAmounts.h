#pragma once

#include <QMap>
#include <QString>

// Amounts kept apart by currency. Amounts in different currencies never add
// up: a bank with 1,000,000.00 in yuan and 5,000.00 in dollars does not hold
// 1,005,000.00 of anything. The base currency (人民币) is kept by the callers
// as a plain amount; this holds the others, keyed by their name as typed,
// trimmed and in capitals ("USD", "美元").
class CurrencyAmounts
{
public:
    // Empty, "人民币", "RMB", "CNY", "本币", "元" and the like: the base currency.
    static bool isBaseCurrency(const QString &currency);
    // The key a currency is kept under: trimmed, capitals, no inner spaces.
    static QString key(const QString &currency);

    void add(const QString &currency, double amount);
    bool isEmpty() const { return m_amounts.isEmpty(); }
    const QMap<QString, double> &amounts() const { return m_amounts; }

    // "USD 5,000.00；HKD 100.00"; prefix goes before each entry ("借款 USD …").
    QString text(const QString &prefix = QString()) const;
    // Reads back what text() wrote; entries with another prefix, or not
    // readable, are left out.
    static CurrencyAmounts fromText(const QString &text, const QString &prefix = QString());

    bool operator==(const CurrencyAmounts &other) const = default;

    static QString separator() { return QStringLiteral("；"); }

private:
    QMap<QString, double> m_amounts;
};
