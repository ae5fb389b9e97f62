#include "grid/export/ExcelCellValue.h"

#include "grid/NumberFormat.h"
#include "grid/SheetStyle.h"

#include <QRegularExpression>

namespace ExcelCellValue {

namespace {

bool isPlain(const SheetStyle &style)
{
    return style.type == CellType::Edit || style.type == CellType::StaticText;
}

// A spreadsheet keeps 15 significant digits; an amount with more would print
// differently there.
constexpr int MaxDigits = 15;

} // namespace

std::optional<double> amount(const QString &text, const SheetStyle &style)
{
    if (!isPlain(style) || style.hAlign != HAlign::Right || text.isEmpty())
        return std::nullopt;
    int digits = 0;
    for (QChar c : text) {
        if (c.isDigit())
            ++digits;
        else if (c != u',' && c != u'.' && c != u'-')
            return std::nullopt; // blanks, signs, brackets, per cent, letters: not as the merge writes an amount
    }
    if (digits > MaxDigits)
        return std::nullopt;
    const std::optional<double> value = NumberFormat::parse(text);
    if (!value || NumberFormat::format(*value, QString::fromLatin1(AmountFormat)) != text)
        return std::nullopt;
    return value;
}

std::optional<Date> date(const QString &text, const SheetStyle &style)
{
    if (!isPlain(style) || text.size() < 8 || text.size() > 11 || !text.at(0).isDigit() || !text.at(3).isDigit())
        return std::nullopt;
    static const QRegularExpression numeric(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日$"));
    QRegularExpressionMatch m = numeric.match(text);
    QString separator;
    QString month;
    QString day;
    if (m.hasMatch()) {
        separator = m.captured(2);
        month = m.captured(3);
        day = m.captured(4);
    } else {
        m = chinese.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        month = m.captured(2);
        day = m.captured(3);
    }
    const QDate value(m.captured(1).toInt(), month.toInt(), day.toInt());
    if (!value.isValid())
        return std::nullopt;
    const QString monthCode = month.size() == 2 ? QStringLiteral("MM") : QStringLiteral("M");
    const QString dayCode = day.size() == 2 ? QStringLiteral("dd") : QStringLiteral("d");
    const QString format = separator.isEmpty()
                               ? QStringLiteral("yyyy年%1月%2日").arg(monthCode, dayCode)
                               : QStringLiteral("yyyy") + separator + monthCode + separator + dayCode;
    if (value.toString(format) != text)
        return std::nullopt;
    return Date{value, format};
}

} // namespace ExcelCellValue
