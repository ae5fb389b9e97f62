#include "replies/ControlSummary.h"

#include "grid/NumberFormat.h"

#include <cmath>

namespace {

double cents(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;
}

} // namespace

std::optional<double> ControlSummary::rateByCount() const
{
    if (letters <= 0)
        return std::nullopt;
    return double(replies) / double(letters);
}

std::optional<double> ControlSummary::rateByAmount() const
{
    if (lettersAmount < 0.005)
        return std::nullopt;
    return repliesAmount / lettersAmount;
}

std::optional<double> ControlSummary::CurrencyTotal::rateByAmount() const
{
    if (lettersAmount < 0.005)
        return std::nullopt;
    return repliesAmount / lettersAmount;
}

ControlSummary ControlSummary::of(const QList<ControlRow> &rows)
{
    ControlSummary s;
    for (const ControlRow &row : rows) {
        if (!row.active) {
            ++s.cancelled;
            continue;
        }
        ++s.letters;
        s.lettersAmount += row.letterAmount();
        const QMap<QString, double> foreign = row.foreignLetterAmounts();
        for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it) {
            CurrencyTotal &total = s.foreign[it.key()];
            total.lettersAmount += it.value();
            if (row.replied)
                total.repliesAmount += it.value();
        }
        if (row.hasSecondRequest()) {
            ++s.secondRequests;
            if (row.replied)
                ++s.secondReplies;
        }
        if (row.replied) {
            ++s.replies;
            s.repliesAmount += row.letterAmount();
            s.difference1 += row.difference1().value_or(0.0);
            s.difference2 += row.difference2().value_or(0.0);
            if (row.hasDifference())
                ++s.withDifference;
        } else if (row.altProcedure.trimmed().isEmpty()) {
            s.unanswered.append(row.letterNo.isEmpty() ? row.name : row.letterNo);
        }
    }
    s.lettersAmount = cents(s.lettersAmount);
    s.repliesAmount = cents(s.repliesAmount);
    s.difference1 = cents(s.difference1);
    s.difference2 = cents(s.difference2);
    for (CurrencyTotal &total : s.foreign) {
        total.lettersAmount = cents(total.lettersAmount);
        total.repliesAmount = cents(total.repliesAmount);
    }
    return s;
}

QString ControlSummary::rateText(std::optional<double> rate)
{
    return rate ? NumberFormat::format(*rate, QStringLiteral("0.00%")) : QStringLiteral("—");
}

QString ControlSummary::amountText(double amount)
{
    return NumberFormat::format(amount, QStringLiteral("#,##0.00"));
}

QStringList ControlSummary::lines(LetterKind kind) const
{
    const bool bank = kind == LetterKind::Bank;
    const QString first = bank ? QStringLiteral("存款") : QStringLiteral("应收");
    const QString second = bank ? QStringLiteral("借款") : QStringLiteral("应付");
    QStringList out;
    out << QStringLiteral("发函 %1 封，回函 %2 封").arg(letters).arg(replies);
    if (foreign.isEmpty()) {
        out << QStringLiteral("回函率：按笔数 %1，按金额 %2").arg(rateText(rateByCount()), rateText(rateByAmount()));
    } else {
        out << QStringLiteral("回函率：按笔数 %1，按金额（人民币）%2").arg(rateText(rateByCount()), rateText(rateByAmount()));
        for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it)
            out << QStringLiteral("外币 %1（不与人民币相加）：发函金额 %2，回函金额 %3，按金额回函率 %4")
                       .arg(it.key(), amountText(it->lettersAmount), amountText(it->repliesAmount),
                            rateText(it->rateByAmount()));
    }
    out << QStringLiteral("差异合计：%1 %2，%3 %4（回函不符 %5 封）")
               .arg(first, amountText(difference1), second, amountText(difference2))
               .arg(withDifference);
    if (secondRequests > 0)
        out << QStringLiteral("第二次询证 %1 封，其中已回函 %2 封").arg(secondRequests).arg(secondReplies);
    QString missing = QStringLiteral("未回函且未执行替代程序：%1 封").arg(unanswered.size());
    if (!unanswered.isEmpty())
        missing += QStringLiteral("（") + unanswered.join(QStringLiteral("、")) + QStringLiteral("）");
    out << missing;
    if (cancelled > 0)
        out << QStringLiteral("已取消发函但保留回函记录：%1 条").arg(cancelled);
    return out;
}
