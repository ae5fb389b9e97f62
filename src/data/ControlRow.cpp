/*
 * Derived values of one control-sheet row: the difference between its book and confirmed amounts,
 * whether any difference remains, the amount the letter covers, the status text and whether any
 * reply data was entered.
 */
#include "data/ControlRow.h"

#include <cmath>

namespace {

// Rounds to cents. A result of -0.0, for example from -0.001, is turned into 0.0.
double cents(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // no "-0.00"
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// No reply gives no difference, and an agreed reply gives 0 whatever the amounts. Otherwise a
// missing amount counts as 0: book 100 with no confirmed amount gives 100.00.
std::optional<double> ControlRow::difference(std::optional<double> book, std::optional<double> confirmed, bool replied,
                                             bool agreed)
{
    if (!replied)
        return std::nullopt;
    if (agreed)
        return 0.0;
    return cents(book.value_or(0.0) - confirmed.value_or(0.0));
}

bool ControlRow::hasDifference() const
{
    // Half a cent is the threshold, matching the rounding in cents.
    const auto nonZero = [](std::optional<double> d) { return d && std::abs(*d) >= 0.005; };
    return nonZero(difference1()) || nonZero(difference2());
}

double ControlRow::letterAmount() const
{
    // Absolute values are added: book1 -300 and book2 200 give 500.
    return std::abs(book1.value_or(0.0)) + std::abs(book2.value_or(0.0));
}

QString ControlRow::status() const
{
    // The order of the checks decides: cancelled beats replied, replied beats an alternative
    // procedure, and that beats any sending detail.
    if (!active)
        return cancelledText();
    if (replied)
        return hasDifference() ? QStringLiteral("回函不符") : QStringLiteral("回函相符");
    if (!blank(altProcedure))
        return QStringLiteral("未回函·已替代");
    if (!blank(sendDate) || !blank(sendMethod) || !blank(trackingNo))
        return QStringLiteral("已发函");
    return QStringLiteral("待发函");
}

bool ControlRow::hasReplyData() const
{
    return replied || agreed || confirmed1 || confirmed2 || !blank(sendDate) || !blank(sendMethod)
           || !blank(trackingNo) || !blank(replyDate) || !blank(replyMethod) || !blank(diffReason)
           || !blank(altProcedure) || !blank(conclusion) || !blank(preparer) || !blank(reviewer) || !blank(note);
}
