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

// The words a ledger's captions, directions and totals are made of, in
// simplified characters: ledgers from Hong Kong and Taiwan write 貸, 合計,
// 應收帳款, 客戶名稱. Only for reading those words; names stay as written.
QString simplifiedWords(QStringView text);

// A name cell as the letters will print it: line breaks, tabs and runs of
// spaces become one space, and what ledgers put before the counterparty's
// own name is taken off: an account code ("1122.01 ", "1122-01 ", "112201 ")
// and an account path ("应收账款/", "应收账款—", "1122 应收账款 - ").
// The second member says what was wrong when the cell cannot be a name (a
// control character in it); the name is then empty.
struct Cleaned
{
    QString name;
    QString code;    // the account code taken off the front, if any
    QString problem; // empty when the name is sound
};
Cleaned cleaned(QStringView cell);

// Whether a name is only the name of an account (应收账款, 其他应付款, 银行存款 ...):
// the row above a ledger's counterparties, not a counterparty.
bool isAccountName(QStringView name);

// A text cell with line breaks, tabs and runs of spaces made one space and
// trimmed; the problem text when it holds a control character.
QString collapsedSpaces(QStringView cell, QString *problem);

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
    // The first row kept under a name and how many share it: one small
    // entry per name, not a list, as an import may meet 100,000 names.
    struct Kept
    {
        qint64 id = 0;
        int count = 0;
    };
    QHash<QString, Kept> m_exact;      // lower-case name
    QHash<QString, Kept> m_normalised; // normalised name
};
