/*
 * Turns a loaded letter template into the second-request template and runs the usual letter
 * generation over it. generate first maps each letter key to its first sending date in letter
 * form. markTemplate then inserts a mark row and a reminder paragraph on top. The run's callback
 * adds the first-date merge field to each record, and keys with no line in letters get false.
 */
#include "replies/SecondRequestLetters.h"

#include "grid/Sheet.h"
#include "letters/MergeMap.h"
#include "letters/MergeMaps.h"
#include "letters/TemplateWriter.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace {

// These are the heights of the two added rows, in twips.
constexpr int MarkRowTwips = 560;
constexpr int ReminderRowTwips = 620; // two lines; the run grows it to its text

} // namespace

QString SecondRequestLetters::reminderText(LetterKind kind)
{
    // Only the bank kind is addressed as 贵行; every other kind as 贵公司.
    const QString you = kind == LetterKind::Bank ? QStringLiteral("贵行") : QStringLiteral("贵公司");
    // The paragraph keeps its {…} merge fields for the run to fill per letter, the first date
    // among them.
    return QStringLiteral("　　本公司已于{%1}向%2寄发询证函（编号：{发函编号}），至今尚未收到回函。"
                          "现再次函证，烦请核对下列信息后尽快将回函直接寄至{事务所名称}；如已寄出，请不必重复回函。")
        .arg(firstDateField(), you);
}

QString SecondRequestLetters::letterDate(const QString &stored)
{
    const QDate d = QDate::fromString(stored.trimmed(), QStringLiteral("yyyy-MM-dd"));
    // A blank value or another format, e.g. "2026/1/10", comes back trimmed but otherwise as
    // stored.
    if (!d.isValid())
        return stored.trimmed();
    // Integers carry no leading zeros: "2026-01-10" gives "2026年1月10日".
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

int SecondRequestLetters::markTemplate(Sheet &sheet, int templateRows, LetterKind kind)
{
    // The widest used column either way, at least 1, so an empty sheet still gets a one-column
    // span.
    const int lastCol = std::max({1, sheet.lastUsedColumn(true), sheet.lastUsedColumn(false)});
    const int added = 2;
    // The row count grows by two, then two rows open at the top, pushing the template down.
    sheet.setRowCount(sheet.rowCount() + added);
    sheet.insertRows(1, added);

    // The template's own writer lays the two rows down in the rows just made.
    using namespace TemplateWriter;
    Writer w(sheet);
    w.row(MarkRowTwips);
    w.put(1, lastCol, mark(), Look{QStringLiteral("黑体"), 16, true, HAlign::Center});
    w.row(ReminderRowTwips);
    w.put(1, lastCol, reminderText(kind), Look{}.wrapped());
    // For example, a 30-row template becomes 32.
    return templateRows + added;
}

RunResult SecondRequestLetters::generate(LetterKind kind, Sheet &sheet, int &templateRows, Database &db,
                                         const QList<ControlRow> &letters, MergeMaps &maps,
                                         std::vector<LetterRun::Letter> &made)
{
    // The dates are taken before the template is marked; a letter id listed twice keeps its later
    // line's date.
    QHash<qint64, QString> firstDates;
    for (const ControlRow &row : letters)
        firstDates.insert(row.letterId, letterDate(row.sendDate));
    templateRows = markTemplate(sheet, templateRows, kind);
    const QString field = firstDateField();
    return LetterRun::Generate1(kind, sheet, templateRows, db, maps, made, [&](qint64 key, MergeMap &record) {
        const auto it = firstDates.constFind(key);
        if (it == firstDates.constEnd())
            return false;
        record.add(field, *it);
        return true;
    });
}
