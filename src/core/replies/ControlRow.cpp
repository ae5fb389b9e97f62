/*
 * Derives a control line's figures and wording from its stored fields: differences rounded to
 * cents, whether a reply differs, the amounts asked for, the status text, and the conversion
 * between the two foreign-currency holders and their one shared display text.
 */
#include "replies/ControlRow.h"

#include <QStringList>

#include <cmath>

namespace {

double cents(double value)
{
    // -0.004 rounds to -0.0, which compares equal to 0.0 and is replaced by a positive 0.
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // no "-0.00"
}

const QString DepositsPrefix = QStringLiteral("存款");
const QString LoansPrefix = QStringLiteral("借款");

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

std::optional<double> ControlRow::difference(std::optional<double> book, std::optional<double> confirmed, bool replied,
                                             bool agreed)
{
    // The order matters: no reply means no difference, and an agreeing reply gives 0 whatever was
    // confirmed. Otherwise a book amount of 1000 with an empty confirmed amount gives 1000.
    if (!replied)
        return std::nullopt;
    if (agreed)
        return 0.0;
    return cents(book.value_or(0.0) - confirmed.value_or(0.0));
}

bool ControlRow::hasDifference() const
{
    // Half a cent is the smallest value that cents() can leave as a nonzero 0.01.
    const auto nonZero = [](std::optional<double> d) { return d && std::abs(*d) >= 0.005; };
    return nonZero(difference1()) || nonZero(difference2());
}

double ControlRow::letterAmount() const
{
    // A receivable of -500 and a payable of 300 ask for 800.
    return std::abs(book1.value_or(0.0)) + std::abs(book2.value_or(0.0));
}

QMap<QString, double> ControlRow::foreignLetterAmounts() const
{
    QMap<QString, double> out;
    // Each currency is summed over deposits and loans by absolute value: USD 100 in deposits and
    // USD -50 in loans give USD 150.
    for (const CurrencyAmounts *amounts : {&foreign1, &foreign2})
        for (auto it = amounts->amounts().constBegin(); it != amounts->amounts().constEnd(); ++it)
            out[it.key()] += std::abs(it.value());
    return out;
}

QString ControlRow::status() const
{
    // The checks run in order of precedence: cancelled, then a reply, then an alternative
    // procedure, then a second request, then a first sending. A reply therefore outranks an
    // alternative procedure recorded on the same line.
    if (!active)
        return cancelledText();
    if (replied)
        return hasDifference() ? QStringLiteral("回函不符") : QStringLiteral("回函相符");
    if (!blank(altProcedure))
        return QStringLiteral("未回函·已替代");
    if (hasSecondRequest())
        return QStringLiteral("已第二次询证");
    if (!blank(sendDate) || !blank(sendMethod) || !blank(trackingNo))
        return QStringLiteral("已发函");
    return QStringLiteral("待发函");
}

bool ControlRow::hasSecondRequest() const
{
    return !blank(secondDate) || !blank(secondMethod) || !blank(secondTrackingNo);
}

bool ControlRow::hasReplyData() const
{
    return replied || agreed || confirmed1 || confirmed2 || !blank(sendDate) || !blank(sendMethod)
           || !blank(trackingNo) || hasSecondRequest() || !blank(replyDate) || !blank(replyMethod) || !blank(diffReason)
           || !blank(altProcedure) || !blank(conclusion) || !blank(preparer) || !blank(reviewer) || !blank(note);
}

QString ControlRow::foreignText() const
{
    QStringList parts;
    for (const QString &part : {foreign1.text(DepositsPrefix), foreign2.text(LoansPrefix)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(CurrencyAmounts::separator());
}

void ControlRow::setForeignText(const QString &text)
{
    // The same text is parsed twice, and each prefix picks out its own part of it.
    foreign1 = CurrencyAmounts::fromText(text, DepositsPrefix);
    foreign2 = CurrencyAmounts::fromText(text, LoansPrefix);
}
