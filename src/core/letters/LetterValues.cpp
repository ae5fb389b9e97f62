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

QString postcodeBox(const QString &code, int position)
{
    QString plain;
    plain.reserve(code.size());
    for (QChar c : code) {
        if (c.isSpace())
            continue;
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19)) // full-width 0 to 9
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        plain.append(c);
    }
    if (position < 1 || position > PostcodeBoxes)
        return QString();
    return position < PostcodeBoxes ? plain.mid(position - 1, 1) : plain.mid(position - 1);
}

} // namespace LetterValues
