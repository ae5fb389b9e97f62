#include "letters/LetterValues.h"

#include "data/FieldValues.h"
#include "grid/NumberFormat.h"

namespace LetterValues {

QString text(const QVariant &value)
{
    return FieldValues::toText(value);
}

QString amount(const QString &text)
{
    if (text.isEmpty())
        return text;
    const std::optional<double> v = NumberFormat::parse(text);
    if (!v)
        return text;
    return NumberFormat::format(*v, QString::fromLatin1(AmountFormat));
}

QString sequence(int number)
{
    return NumberFormat::format(number, QString::fromLatin1(SequenceFormat));
}

} // namespace LetterValues
