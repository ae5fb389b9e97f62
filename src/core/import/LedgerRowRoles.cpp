#include "import/LedgerRowRoles.h"

#include "import/LedgerFields.h"
#include "import/LedgerNames.h"

#include <QRegularExpression>

namespace LedgerRowRoles {

namespace {

void skip(ImportRow &row, const QString &reason)
{
    row.problems.push_back({QString(), reason, true});
}

QString digitsOfCode(const QString &code)
{
    QString d;
    for (QChar c : code)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

// A total row names itself in one of its text cells: the word stands alone
// at the start of the cell ("合计", "小计：", "合计 人民币") or ends it
// ("应付账款 小计", "人民币小计", "本页合计（人民币）"); a name that only
// begins with the characters ("合计通信设备有限公司") is a name.
TotalWord totalWord(const QStringList &cells)
{
    static const QRegularExpression word(
        QStringLiteral("^\\s*(本页|本月|本年)?\\s*(合\\s*计|小\\s*计|总\\s*计|共\\s*计|累\\s*计)(?=$|[\\s:：(（\\[【,，])|(本页|本月|本年)?(合计|小计|总计|共计|累计)(?:数|金额)?\\s*([(（][^)）]{0,20}[)）])?\\s*[:：]?\\s*$"));
    static const QRegularExpression english(QStringLiteral("^(sub\\s*-?\\s*)?(grand\\s+)?total\\b"), QRegularExpression::CaseInsensitiveOption);
    TotalWord found;
    for (const QString &raw : cells) {
        if (raw.size() > 60)
            continue;
        // 合　计, 【合计】, ＊合计＊: full-width forms, spaces and marks around the word.
        QString cell = LedgerNames::simplifiedWords(raw.normalized(QString::NormalizationForm_KC).simplified());
        cell.remove(QRegularExpression(QStringLiteral("^[\\[【〔(（*#＊\\s]+|[\\]】〕)）*#＊\\s]+$")));
        if (const QRegularExpressionMatch e = english.match(cell); e.hasMatch()) {
            found.total = true;
            found.grand = found.grand || e.captured(1).isEmpty();
            continue;
        }
        const QRegularExpressionMatch m = word.match(cell);
        if (!m.hasMatch())
            continue;
        QString w = m.captured(2).isEmpty() ? m.captured(4) : m.captured(2);
        w.remove(u' ');
        const bool page = !m.captured(1).isEmpty() || !m.captured(3).isEmpty();
        found.total = true;
        found.grand = found.grand || ((w == u"合计" || w == u"总计" || w == u"共计") && !page);
    }
    return found;
}

// The column holding account codes (科目编码), -1 when there is none. A
// customer's code (客户编码) says nothing of parents: customers are numbered
// in a row, 1, 10, 11, 2 …
int codeColumn(const QStringList &captions)
{
    for (int c = 0; c < captions.size(); ++c) {
        const QString h = LedgerFields::normalisedHeader(captions[c]);
        if (h.contains(QStringView(u"科目")) && (h.contains(QStringView(u"编码")) || h.contains(QStringView(u"代码"))))
            return c;
    }
    return -1;
}

// "1122.01" extends "1122", "112201" extends "1122"; "1122.10" does not
// extend "1122.1" (a code written with separators is extended by a level).
bool extendsCode(const QString &next, const QString &code)
{
    static const QRegularExpression separator(QStringLiteral("[._\\-]"));
    if (code.contains(separator) || next.contains(separator))
        return next.size() > code.size() + 1 && next.startsWith(code) && separator.match(next.mid(code.size(), 1)).hasMatch();
    // Written without separators, an account code has four digits at its
    // first level and two or more at each level below (1122, 112201).
    return code.size() >= 4 && next.size() >= code.size() + 2 && next.startsWith(code) && digitsOfCode(code) == code
           && digitsOfCode(next) == next;
}

// A row whose code the next row's code extends is that row's parent
// account; so is a row named only for an account (应收账款).
void markParents(std::vector<ImportRow> &rows, const std::vector<QString> &codes, ImportKind kind)
{
    const QString nameKey = kind == ImportKind::Receivable ? QStringLiteral("name") : QStringLiteral("bank");
    for (size_t i = 0; i < rows.size(); ++i) {
        ImportRow &row = rows[i];
        if (row.role != ImportRow::Role::Data)
            continue;
        if (row.has(nameKey) && LedgerNames::isAccountName(row.value(nameKey))) {
            row.role = ImportRow::Role::Parent;
            skip(row, QStringLiteral("上级科目行（%1），不是%2")
                          .arg(row.value(nameKey), kind == ImportKind::Receivable ? QStringLiteral("往来户") : QStringLiteral("银行")));
            continue;
        }
        const QString &code = codes[i];
        if (digitsOfCode(code).isEmpty())
            continue;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[j].role == ImportRow::Role::Total)
                continue;
            if (extendsCode(codes[j], code)) {
                row.role = ImportRow::Role::Parent;
                skip(row, QStringLiteral("上级科目行（编码 %1，下有明细 %2），不导入").arg(codes[i], codes[j]));
            }
            break;
        }
    }
}

// The lines under a ledger: who made and checked it, and notes. A line
// below the last 合计 without an amount is such a line (a row with an amount
// there is a counterparty all the same); so is, anywhere, a line that starts
// with those words.
void markFooter(std::vector<ImportRow> &rows, const std::vector<QString> &firstTexts, const std::vector<bool> &amountTexts)
{
    static const QRegularExpression footer(QStringLiteral(
        "^(制表人?|制单人?|填表人?|审核人?|复核人?|编制人?|记账人?|出纳|经办人|会计主管|财务主管|财务负责人|单位负责人|负责人|"
        "法定代表人|盖章|注|备注|说明|附注|(?:编制|打印|报表|制表)(?:日期|时间))\\s*[:：]|^第\\s*\\d+\\s*页"));
    const ImportRow *last = LedgerRows::grandTotal(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        ImportRow &row = rows[i];
        if (row.role == ImportRow::Role::Total)
            continue;
        const bool below = last && row.sourceRow > last->sourceRow && !amountTexts[i];
        if (!below && !footer.match(firstTexts[i]).hasMatch())
            continue;
        row.role = ImportRow::Role::Footer;
        row.problems.clear();
        skip(row, below ? QStringLiteral("在合计行之下（表尾的说明），不导入") : QStringLiteral("表尾的说明，不导入"));
    }
}

// The first text of a row, for the footer's words.
QString firstText(const QStringList &cells)
{
    for (const QString &c : cells)
        if (!c.trimmed().isEmpty())
            return LedgerNames::simplifiedWords(c.left(40).normalized(QString::NormalizationForm_KC).trimmed());
    return {};
}

} // namespace LedgerRowRoles
