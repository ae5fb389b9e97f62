/*
 * Defines the fields each import kind can fill and the mapping from sheet columns to those fields.
 * Field lists are built once, on the first forKind call, with every spelling passed through
 * normalisedHeader so that they compare against normalised header texts. find resolves a key or
 * caption to a field. emptyMapping lays out one unmapped entry per field in field order.
 * parseMapping applies "field=column" items over a base mapping through find and columnFromText,
 * where Mapping::set takes the column from any other field. ImportKinds maps each kind to its
 * command-line key and Chinese caption.
 */
#include "import/LedgerFields.h"

#include "import/LedgerAmount.h"
#include "import/LedgerFile.h"
#include "import/LedgerNames.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

QString ImportKinds::key(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Receivable: return QStringLiteral("receivable");
    case ImportKind::Deposits: return QStringLiteral("deposits");
    case ImportKind::Loans: return QStringLiteral("loans");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// Trims and lowercases first, so " Loans " gives Loans; an unknown text gives nullopt.
std::optional<ImportKind> ImportKinds::fromKey(const QString &key)
{
    for (ImportKind k : {ImportKind::Receivable, ImportKind::Deposits, ImportKind::Loans})
        if (ImportKinds::key(k) == key.trimmed().toLower())
            return k;
    return std::nullopt;
}

QString ImportKinds::caption(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Receivable: return QStringLiteral("往来余额");
    case ImportKind::Deposits: return QStringLiteral("银行存款");
    case ImportKind::Loans: return QStringLiteral("银行借款");
    }
    return {};
}

namespace LedgerFields {

// "余额（元）：" becomes "余额(元):" under NFKC, then loses "(元)" and the trailing colon, leaving "余额". A
// bracket holds at most six characters before its currency word and two after it. "(本位币)" matches
// the unit pattern but contains a kind word, so it is kept.
QString normalisedHeader(const QString &text)
{
    QString s = LedgerNames::simplifiedWords(text.normalized(QString::NormalizationForm_KC));
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    // Units in brackets say nothing about the field: 余额（元）, 金额(人民币).
    static const QRegularExpression unit(QStringLiteral("[(\\[【]([^()\\[\\]【】]{0,6}(元|币|RMB|CNY|rmb|cny)[^()\\[\\]【】]{0,2})[)\\]】]"));
    // 原币, 本位币, 外币 in brackets say which amount a column holds: kept.
    static const QRegularExpression kind(QStringLiteral("原币|本位币|外币"));
    std::vector<std::pair<qsizetype, qsizetype>> units;
    for (QRegularExpressionMatchIterator it = unit.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).contains(kind))
            units.emplace_back(m.capturedStart(), m.capturedLength());
    }
    // Removes matches from the last one back, so the offsets of earlier matches stay valid.
    for (auto u = units.rbegin(); u != units.rend(); ++u)
        s.remove(u->first, u->second);
    // Strips the asterisks that mark required columns from both ends and trailing colons.
    // Lowercasing comes last, after the unit pattern has already matched "RMB" or "rmb".
    while (s.endsWith(u':') || s.endsWith(u'：') || s.endsWith(u'*'))
        s.chop(1);
    while (s.startsWith(u'*'))
        s.remove(0, 1);
    // Both spellings of account (帐/账) are in use.
    s.replace(u'帐', u'账');
    return s.toLower();
}

namespace {

using T = ImportField::Type;

// Spellings are normalised here, once, so a proposal compares two normalised texts. maxLength is 0
// for non-text types.
ImportField field(const char *key, const char *caption, T type, int maxLength, std::initializer_list<const char *> spellings,
                  bool required = false)
{
    ImportField f;
    f.key = QString::fromLatin1(key);
    f.caption = QString::fromUtf8(caption);
    f.type = type;
    f.required = required;
    f.maxLength = maxLength;
    for (const char *s : spellings)
        f.spellings << normalisedHeader(QString::fromUtf8(s));
    return f;
}

// The counterparty's or bank's own fields, as every kind may bring them.
std::vector<ImportField> addressFields()
{
    return {
        field("address", "地址", T::Text, 200, {"地址", "通讯地址", "联系地址", "邮寄地址", "详细地址", "单位地址", "银行地址"}),
        field("zip", "邮编", T::Zip, 20, {"邮编", "邮政编码"}),
        field("contact", "联系人", T::Text, 50, {"联系人", "收件人", "经办人"}),
    };
}

std::vector<ImportField> receivableFields()
{
    std::vector<ImportField> f{
        field("name", "名称", T::Text, 100,
              {"名称", "单位名称", "客户名称", "供应商名称", "往来单位", "往来单位名称", "往来户", "往来户名称", "客户", "供应商",
               "对方单位", "对方单位名称", "单位", "科目名称", "明细科目", "明细科目名称", "核算项目", "核算项目名称", "客商",
               "客商名称", "辅助核算", "辅助核算项目", "对方名称", "单位全称", "科目", "会计科目"},
              true),
    };
    // The address, zip and contact fields come after each kind's own fields, so they sit at the
    // end of the field order and of emptyMapping.
    for (ImportField &a : addressFields())
        f.push_back(a);
    // Amounts are proposed from what their captions say (LedgerHeader); the
    // spellings name them on the command line and in remembered mappings.
    f.push_back(field("receivable", "应收", T::Amount, 0,
                      {"应收", "应收余额", "应收款", "应收款数", "应收账款", "应收账款余额", "借方余额", "期末借方余额", "预付账款"}));
    f.push_back(field("payable", "应付", T::Amount, 0,
                      {"应付", "应付余额", "应付款", "应付款数", "应付账款", "应付账款余额", "贷方余额", "期末贷方余额", "预收账款"}));
    f.push_back(field("balance", "余额", T::Amount, 0, {"余额", "期末余额", "账面余额", "金额", "期末数"}));
    f.push_back(field("direction", "借贷方向", T::Direction, 0, {"方向", "余额方向", "借贷方向", "借或贷", "借/贷", "借贷", "借贷方", "借/贷方向"}));
    // The account set keeps counterparties' balances in yuan: a row in
    // another currency is refused rather than taken as yuan.
    f.push_back(field("currency", "币种", T::Text, 20, {"币种", "币别", "货币", "币种名称"}));
    f.push_back(field("note", "备注", T::Text, 200, {"备注", "说明", "摘要"}));
    return f;
}

ImportField bankName()
{
    return field("bank", "银行名称", T::Text, 100,
                 {"银行名称", "开户行", "开户银行", "开户行名称", "银行", "贷款银行", "借款银行", "金融机构", "金融机构名称"}, true);
}

std::vector<ImportField> depositFields()
{
    std::vector<ImportField> f{
        bankName(),
        field("accountName", "户名", T::Text, 100, {"户名", "账户名称", "账户名", "存款人"}),
        field("account", "账号", T::Text, 50, {"账号", "银行账号", "账户", "存款账号", "账户号码"}),
        field("currency", "币种", T::Text, 20, {"币种", "币别", "货币", "币种名称"}),
        field("amount", "余额", T::Amount, 0, {"余额", "期末余额", "存款余额", "账面余额", "金额", "原币余额"}),
        field("rate", "利率", T::Text, 30, {"利率", "年利率", "存款利率"}),
        field("accountType", "账户类型", T::Text, 20, {"账户类型", "账户性质", "存款类型", "存款种类", "账户类别"}),
        field("term", "存期", T::Text, 50, {"存期", "期限", "存款期限", "存款起止日", "存款起止日期", "起止日", "起止日期", "存款期间"}),
        field("pooled", "资金池", T::Text, 10, {"资金池", "是否资金池", "是否归集", "资金归集"}),
        field("restriction", "受限情况", T::Text, 100, {"受限情况", "是否受限", "使用限制", "冻结", "受限"}),
        field("note", "备注", T::Text, 200, {"备注", "说明"}),
    };
    for (ImportField &a : addressFields())
        f.push_back(a);
    return f;
}

std::vector<ImportField> loanFields()
{
    std::vector<ImportField> f{
        bankName(),
        field("account", "账号", T::Text, 50,
              {"账号", "借款账号", "贷款账号", "贷款账户", "合同号", "借款合同号", "借款合同编号", "合同编号"}),
        field("currency", "币种", T::Text, 20, {"币种", "币别", "货币"}),
        field("amount", "余额", T::Amount, 0, {"余额", "借款余额", "贷款余额", "期末余额", "本金", "借款金额", "金额"}),
        field("start", "借款日", T::Date, 0, {"借款日", "借款日期", "起始日", "起始日期", "放款日", "起息日", "开始日期"}),
        field("end", "到期日", T::Date, 0, {"到期日", "到期日期", "还款日", "还款日期", "终止日", "截止日期"}),
        field("rate", "利率", T::Text, 30, {"利率", "年利率", "借款利率", "贷款利率"}),
        field("interest", "未付利息", T::Text, 30, {"未付利息", "应付利息", "欠息"}),
        field("condition", "借款条件", T::Text, 200, {"借款条件", "借款方式", "担保方式", "贷款方式"}),
        field("collateral", "抵押担保", T::Text, 200, {"抵押物", "抵押", "质押物", "抵押担保", "抵(质)押物", "担保人", "保证人"}),
        field("note", "备注", T::Text, 200, {"备注", "说明"}),
    };
    for (ImportField &a : addressFields())
        f.push_back(a);
    return f;
}

} // namespace

// The static locals are built on the first call and live until exit, so the pointers find returns
// stay valid. A value outside the enum gets the receivable list.
const std::vector<ImportField> &forKind(ImportKind kind)
{
    static const std::vector<ImportField> receivable = receivableFields();
    static const std::vector<ImportField> deposits = depositFields();
    static const std::vector<ImportField> loans = loanFields();
    switch (kind) {
    case ImportKind::Deposits: return deposits;
    case ImportKind::Loans: return loans;
    case ImportKind::Receivable: break;
    }
    return receivable;
}

// The key is compared ignoring case, the caption exactly; the first field in field order wins.
const ImportField *find(ImportKind kind, const QString &keyOrCaption)
{
    const QString wanted = keyOrCaption.trimmed();
    for (const ImportField &f : forKind(kind))
        if (f.key.compare(wanted, Qt::CaseInsensitive) == 0 || f.caption == wanted)
            return &f;
    return nullptr;
}

// Gives -1 both for a field without a column and for a key no field has.
int Mapping::column(const QString &key) const
{
    for (const auto &[k, c] : columns)
        if (k == key)
            return c;
    return -1;
}

// set("payable", 3) while receivable holds 3 leaves receivable at -1. Passing -1 unmaps only this
// field.
void Mapping::set(const QString &key, int column)
{
    for (auto &[k, c] : columns) {
        if (k == key)
            c = column;
        else if (column >= 0 && c == column)
            c = -1;
    }
}

// Unlike set, leaves other fields holding the same column; sharedColumn reports such a pair.
void Mapping::assign(const QString &key, int column)
{
    for (auto &[k, c] : columns)
        if (k == key)
            c = column;
}

// Pairs are found by the later index first, and the later key comes first in the result. Columns
// of -1 never count as shared.
std::pair<QString, QString> Mapping::sharedColumn() const
{
    for (size_t i = 0; i < columns.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (columns[i].second >= 0 && columns[i].second == columns[j].second)
                return {columns[i].first, columns[j].first};
    return {};
}

Mapping emptyMapping(ImportKind kind)
{
    Mapping m;
    for (const ImportField &f : forKind(kind))
        m.columns.emplace_back(f.key, -1);
    return m;
}

// Bijective base 26: for column 27, n = 28 gives 'B', then n = 1 gives 'A', so "AB". A negative
// column gives an empty string.
QString columnLetters(int column)
{
    QString s;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// Digits are tried first, so "3" is always the 1-based column 3. One to three letters are read as
// column letters unless a header has exactly that text: a header "ID" is matched as a header. "AB"
// gives 1·26 + 2 − 1 = 27. A header text matches the first column whose normalised header is
// equal.
Result<int> columnFromText(const QString &text, const QStringList &headers, int columnCount)
{
    const QString t = text.trimmed();
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,3}$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    int column = -1;
    if (digits.match(t).hasMatch()) {
        column = t.toInt() - 1;
    } else if (letters.match(t).hasMatch() && !headers.contains(t)) {
        int n = 0;
        for (QChar ch : t.toUpper())
            n = n * 26 + (ch.unicode() - u'A' + 1);
        column = n - 1;
    } else if (!t.isEmpty()) {
        const QString wanted = normalisedHeader(t);
        for (int c = 0; c < headers.size(); ++c)
            if (normalisedHeader(headers[c]) == wanted)
                return c;
        return ::Failure{QStringLiteral("找不到列“%1”：请写列字母（如 B）、列号（从 1 起）或表头文字。").arg(t)};
    }
    // Reached for "0" (column −1) and for empty text.
    if (column < 0)
        return ::Failure{QStringLiteral("找不到列“%1”：请写列字母（如 B）、列号（从 1 起）或表头文字。").arg(t)};
    // With no columns at all, the message still names column A, through max(0, …).
    if (column >= columnCount)
        return ::Failure{QStringLiteral("列“%1”超出了表格：这张表只到 %2 列（共 %3 列）。")
                             .arg(t, columnLetters(std::max(0, columnCount - 1)))
                             .arg(columnCount)};
    return column;
}

// Items are split on commas, so a header text holding a comma cannot be named, and empty items are
// skipped. The check finds no '=' or nothing before it. base is taken by value: a failure returns
// before it is used, so no part of the text applies.
Result<Mapping> parseMapping(ImportKind kind, const QString &text, const QStringList &headers, int columnCount, Mapping base)
{
    QStringList given;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0)
            return ::Failure{QStringLiteral("“%1”不是 字段=列 的写法。").arg(item.trimmed())};
        const QString fieldText = item.left(eq).trimmed();
        const ImportField *f = find(kind, fieldText);
        if (!f) {
            QStringList keys;
            for (const ImportField &k : forKind(kind))
                keys << k.key;
            return ::Failure{QStringLiteral("没有字段“%1”；%2可用：%3。")
                                 .arg(fieldText, ImportKinds::caption(kind), keys.join(QStringLiteral(", ")))};
        }
        // Duplicates are checked by the resolved key, so "name=B,名称=C" fails like "name=B,name=C".
        if (given.contains(f->key))
            return ::Failure{QStringLiteral("字段“%1”给出了两次：每个字段只能对应一列。").arg(f->caption)};
        given << f->key;
        const QString columnText = item.mid(eq + 1).trimmed();
        // An empty column or "-" unmaps the field, taking it off any column base gave it.
        if (columnText.isEmpty() || columnText == u'-') {
            base.set(f->key, -1);
            continue;
        }
        const Result<int> column = columnFromText(columnText, headers, columnCount);
        if (!column)
            return column.error();
        base.set(f->key, *column);
    }
    return base;
}

} // namespace LedgerFields
