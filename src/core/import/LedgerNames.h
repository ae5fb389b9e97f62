#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// Names as a ledger and the account set may write the same counterparty:
// "甲方贸易（上海）有限公司" and "甲方贸易(上海)有限公司 ", "ＡＢＣ公司" and
// "ABC公司".
namespace LedgerNames {

// The name with full-width forms made half-width, every kind of bracket made
// round, and spaces gone; letters in lower case.
QString normalised(QStringView name);

} // namespace LedgerNames

// Finds kept counterparties (or banks) by name: first the name exactly (as
// the account set compares text, without regard to letter case), then the
// normalised name. A name two kept rows share is ambiguous: it matches none.
class NameMatcher
{
public:
    struct Match
    {
        qint64 id = 0;     // 0: no match
        bool ambiguous = false;
        int candidates = 0; // when ambiguous: how many
    };

    void add(qint64 id, const QString &name);
    Match find(const QString &name) const;

private:
    QHash<QString, std::vector<qint64>> m_exact;      // lower-case name
    QHash<QString, std::vector<qint64>> m_normalised; // normalised name
};
