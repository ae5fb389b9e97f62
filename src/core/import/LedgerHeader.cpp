#include "import/LedgerHeader.h"

#include "import/LedgerAmount.h"
#include "import/LedgerFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace LedgerHeader {

namespace {

// Header rows are looked for among the first rows only: a title, the
// company and period lines and a two-row header fit well inside.
constexpr int HeaderSearchRows = 30;
// No caption is longer; a longer cell is cut before it is read, so that a
// sheet of huge cells costs no more to look at than one of short ones.
constexpr qsizetype LongestCaption = 120;

// ---------------------------------------------------------------- captions

// The row's texts, an empty cell inside a merged block taking the block's text.
QStringList rowTexts(const LedgerTable &table, int row, int columns)
{
    // Where each cell's text stands: its own cell, or the first of its block.
    std::vector<std::pair<int, int>> source(size_t(columns), {-1, -1});
    for (const LedgerTable::Merge &m : table.merges) {
        if (row < m.row || row >= m.row + m.rowCount)
            continue;
        for (int c = std::max(0, m.column); c < std::min(columns, m.column + m.columnCount); ++c)
            source[size_t(c)] = {m.row, m.column};
    }
    QStringList texts;
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        QString t = table.cell(row, c).left(LongestCaption).simplified();
        if (t.isEmpty() && source[size_t(c)].first >= 0)
            t = table.cell(source[size_t(c)].first, source[size_t(c)].second).left(LongestCaption).simplified();
        texts << t;
    }
    return texts;
}

// Which cells of the row lie in a block merged across columns.
std::vector<bool> mergedAcross(const LedgerTable &table, int row, int columns)
{
    std::vector<bool> merged(size_t(columns), false);
    for (const LedgerTable::Merge &m : table.merges) {
        if (row < m.row || row >= m.row + m.rowCount || m.columnCount < 2)
            continue;
        for (int c = std::max(0, m.column); c < std::min(columns, m.column + m.columnCount); ++c)
            merged[size_t(c)] = true;
    }
    return merged;
}

bool looksLikeAmount(const QString &text)
{
    const Result<std::optional<double>> a = LedgerAmount::parse(text);
    return a && a->has_value();
}

// A text that can stand over a group of columns: short, no amount, not the
// company, period or unit line ("编制单位：…", "单位：元") nor a title ("…表").
bool isGroupCaption(const QString &text)
{
    if (text.isEmpty() || text.size() > 16 || looksLikeAmount(text))
        return false;
    if (text.contains(u':') || text.contains(u'：') || text.endsWith(u'表'))
        return false;
    return true;
}

// The row above the header's own captions, read as group captions: a merged
// group spreads over its block; in a text file, where nothing is merged, a
// caption spreads right over the empty cells above captions of its group.
// Empty when the row does not group the columns below it.
QStringList groupCaptions(const LedgerTable &table, int upper, const QStringList &lower)
{
    const int columns = int(lower.size());
    QStringList group = rowTexts(table, upper, columns);
    int texts = 0;
    for (const QString &t : group) {
        if (t.isEmpty())
            continue;
        if (!isGroupCaption(t))
            return {};
        ++texts;
    }
    if (texts == 0)
        return {};
    // Spread a caption right over empty cells whose lower caption is not empty.
    const std::vector<bool> merged = mergedAcross(table, upper, columns);
    for (int c = 1; c < columns; ++c) {
        const QString &own = lower[c];
        if (group[c].isEmpty() && !own.isEmpty() && !group[c - 1].isEmpty() && !lower[c - 1].isEmpty()
            && group[c - 1] != lower[c - 1] && !merged[size_t(c - 1)])
            group[c] = group[c - 1];
    }
    // It groups when one caption stands over two or more different captions
    // below it, and it is not a title over every column.
    bool grouping = false;
    for (int c = 0; c + 1 < columns && !grouping; ++c)
        grouping = !group[c].isEmpty() && group[c] == group[c + 1] && !lower[c].isEmpty() && !lower[c + 1].isEmpty()
                   && lower[c] != lower[c + 1] && lower[c] != group[c];
    const bool everyColumn = std::all_of(group.begin(), group.end(), [&](const QString &t) { return t == group[0]; });
    if (!grouping || everyColumn)
        return {};
    return group;
}

// ---------------------------------------------------------------- reading a caption

enum class Period { None, Opening, Turnover, Closing };
enum class Side { None, Debit, Credit };

struct Reading
{
    Period period = Period::None;
    Side side = Side::None;
};

bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (text.contains(QStringView(w)))
            return true;
    return false;
}

Reading readCaption(const QString &normalised)
{
    Reading r;
    const QString &t = normalised;
    if (containsAny(t, {u"期初", u"年初", u"月初", u"上年", u"上期", u"初始"}))
        r.period = Period::Opening;
    else if (containsAny(t, {u"期末", u"余额", u"结余", u"年末", u"月末", u"期末数"}))
        r.period = Period::Closing;
    else if (containsAny(t, {u"本期", u"本年", u"本月", u"累计", u"发生"}))
        r.period = Period::Turnover;
    // 借款 and 贷款 are loans, not sides.
    static const QRegularExpression debit(QStringLiteral("借(?!款)"));
    static const QRegularExpression credit(QStringLiteral("贷(?!款)"));
    const bool d = t.contains(debit);
    const bool c = t.contains(credit);
    if (d != c)
        r.side = d ? Side::Debit : Side::Credit;
    return r;
}

// ---------------------------------------------------------------- the proposal

// How well a caption proposes a field by its spellings: 1000 for a spelling,
// else the length of the longest spelling it contains, 0 for none.
int spellingScore(const ImportField &f, const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    int best = 0;
    for (const QString &s : f.spellings) {
        if (s == caption)
            return 1000;
        if (caption.contains(s))
            best = std::max(best, int(s.size()));
    }
    return best;
}

bool isAmountField(const ImportField &f)
{
    return f.type == ImportField::Type::Amount;
}

// The candidates of one amount field: columns with the best score, best first.
struct Candidates
{
    int score = 0;
    std::vector<int> columns;

    void offer(int column, int s)
    {
        if (s <= 0 || s < score)
            return;
        if (s > score) {
            score = s;
            columns.clear();
        }
        columns.push_back(column);
    }
    bool empty() const { return columns.empty(); }
};

// Scores of amount columns. A caption named for the field (应收余额, 预收账款)
// or a closing balance on the field's side is a balance; a bare 借方/贷方 is
// one only where the ledger shows no closing balance at all; an opening
// balance or a turnover never is.
constexpr int NamedScore = 900;
constexpr int ClosingScore = 800;
constexpr int BareSideScore = 300;
constexpr int OtherAmountScore = 200;

struct AmountColumns
{
    Candidates receivable;  // 应收 / 预付 / 期末借方
    Candidates payable;     // 应付 / 预收 / 期末贷方
    Candidates balance;     // 期末余额 without a side
    Candidates lineAmount;  // the deposit or loan amount
    std::vector<int> skippedOpeningOrTurnover;
    bool closingExists = false;
};

AmountColumns readAmountColumns(ImportKind kind, const QStringList &normalised)
{
    AmountColumns a;
    for (int c = 0; c < normalised.size(); ++c) {
        const QString &h = normalised[c];
        if (h.isEmpty())
            continue;
        const Reading r = readCaption(h);
        const bool amountish = r.period != Period::None || r.side != Side::None
                               || containsAny(h, {u"金额", u"本金", u"余额", u"应收", u"应付", u"预收", u"预付"});
        if (!amountish || containsAny(h, {u"方向", u"借或贷", u"借/贷", u"日", u"利率", u"账号", u"名称", u"编码", u"代码"}))
            continue;
        if (r.period == Period::Opening || r.period == Period::Turnover) {
            a.skippedOpeningOrTurnover.push_back(c);
            continue;
        }
        if (r.period == Period::Closing)
            a.closingExists = true;
        if (kind == ImportKind::Receivable) {
            const bool receivableName = containsAny(h, {u"应收", u"预付"});
            const bool payableName = containsAny(h, {u"应付", u"预收"});
            if (receivableName && !payableName)
                a.receivable.offer(c, NamedScore);
            else if (payableName && !receivableName)
                a.payable.offer(c, NamedScore);
            else if (r.period == Period::Closing && r.side == Side::Debit)
                a.receivable.offer(c, ClosingScore);
            else if (r.period == Period::Closing && r.side == Side::Credit)
                a.payable.offer(c, ClosingScore);
            else if (r.period == Period::Closing)
                a.balance.offer(c, ClosingScore);
            else if (r.side == Side::Debit)
                a.receivable.offer(c, BareSideScore);
            else if (r.side == Side::Credit)
                a.payable.offer(c, BareSideScore);
            else if (h.contains(QStringView(u"金额")))
                a.balance.offer(c, OtherAmountScore);
        } else {
            if (r.period == Period::Closing && r.side == Side::None) {
                // A foreign-currency line is confirmed in its own currency.
                const int own = h.contains(QStringView(u"原币")) ? 10 : h.contains(QStringView(u"本位币")) || h.contains(QStringView(u"折")) ? -10 : 0;
                a.lineAmount.offer(c, ClosingScore + own);
            } else if (r.side == Side::None) {
                a.lineAmount.offer(c, OtherAmountScore);
            }
        }
    }
    if (a.closingExists) {
        // 借方/贷方 beside a closing balance are the period's entries.
        if (a.receivable.score == BareSideScore)
            a.receivable = {};
        if (a.payable.score == BareSideScore)
            a.payable = {};
        if (a.balance.score == OtherAmountScore)
            a.balance = {};
    }
    return a;
}

// The other fields by their spellings, each column filling one field.
void proposeBySpelling(ImportKind kind, const QStringList &normalised, LedgerFields::Mapping &m, std::vector<bool> &used)
{
    const std::vector<ImportField> &fields = LedgerFields::forKind(kind);
    // Best pairs first; a tie goes to the earlier column, then the earlier field.
    std::vector<std::tuple<int, int, int>> pairs; // -score, column, field
    for (int c = 0; c < normalised.size(); ++c) {
        if (used[size_t(c)])
            continue;
        for (int f = 0; f < int(fields.size()); ++f)
            if (!isAmountField(fields[size_t(f)]))
                if (const int s = spellingScore(fields[size_t(f)], normalised[c]); s > 0)
                    pairs.emplace_back(-s, c, f);
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto &[s, c, f] : pairs) {
        const QString &key = fields[size_t(f)].key;
        if (m.isMapped(key) || used[size_t(c)])
            continue;
        m.assign(key, c);
        used[size_t(c)] = true;
    }
}

void takeAmount(Proposal &p, const QString &key, const Candidates &c, std::vector<bool> &used)
{
    if (c.empty())
        return;
    if (c.columns.size() == 1) {
        p.mapping.assign(key, c.columns.front());
        used[size_t(c.columns.front())] = true;
        return;
    }
    p.choices.push_back({key, c.columns});
}

QString labels(const QStringList &captions, const std::vector<int> &columns)
{
    QStringList out;
    for (int c : columns)
        out << columnLabel(captions, c);
    return out.join(QStringLiteral("、"));
}

// A list of foreign-currency lines may give each amount twice: in its own
// currency (原币) and in yuan (本位币, 折人民币, or a 期末余额 beside an 汇率
// column). A line is confirmed in its own currency; where the header does
// not say which column is which, the user says.
void resolveOriginalCurrency(Proposal &p, AmountColumns &a, const QStringList &normalised)
{
    std::vector<int> original;
    std::vector<int> others;
    bool rate = false;
    for (int c = 0; c < normalised.size(); ++c) {
        const QString &h = normalised[c];
        if (h.contains(QStringView(u"汇率")) || h.contains(QStringView(u"折算率")))
            rate = true;
        const Reading r = readCaption(h);
        if (r.period == Period::Opening || r.period == Period::Turnover)
            continue;
        if (h.contains(QStringView(u"原币")) || h.contains(QStringView(u"外币")))
            original.push_back(c);
        else if (containsAny(h, {u"余额", u"金额", u"本位币", u"人民币", u"折"}) && !containsAny(h, {u"方向", u"利率", u"汇率", u"账号", u"名称"}))
            others.push_back(c);
    }
    if (original.size() != 1 || others.empty())
        return;
    const bool othersInYuan = rate || std::all_of(others.begin(), others.end(), [&](int c) {
        return containsAny(normalised[c], {u"本位币", u"人民币", u"折"});
    });
    a.lineAmount = {};
    a.lineAmount.offer(original.front(), ClosingScore);
    if (othersInYuan) {
        p.notes << QStringLiteral("金额取自%1（原币）；%2是折合人民币的金额，未导入。")
                       .arg(columnLabel(p.captions, original.front()), labels(p.captions, others));
        return;
    }
    for (int c : others)
        a.lineAmount.offer(c, ClosingScore);
}

void proposeAmounts(Proposal &p, ImportKind kind, const QStringList &normalised, std::vector<bool> &used)
{
    AmountColumns a = readAmountColumns(kind, normalised);
    if (kind != ImportKind::Receivable) {
        resolveOriginalCurrency(p, a, normalised);
        takeAmount(p, QStringLiteral("amount"), a.lineAmount, used);
        if (a.lineAmount.score == OtherAmountScore && a.lineAmount.columns.size() == 1)
            p.notes << QStringLiteral("表中没有余额列，余额取自%1，请核对它是否为期末余额。")
                           .arg(columnLabel(p.captions, a.lineAmount.columns.front()));
        return;
    }
    const bool direction = p.mapping.isMapped(QStringLiteral("direction"));
    const bool sided = !a.receivable.empty() || !a.payable.empty();
    if (!a.balance.empty() && (direction || !sided)) {
        // 余额 + 方向 says the side of each row outright.
        takeAmount(p, QStringLiteral("balance"), a.balance, used);
        if (sided)
            p.notes << QStringLiteral("按%1和方向列导入；%2未导入。")
                           .arg(labels(p.captions, a.balance.columns),
                                labels(p.captions, [&] {
                                    std::vector<int> v = a.receivable.columns;
                                    v.insert(v.end(), a.payable.columns.begin(), a.payable.columns.end());
                                    std::sort(v.begin(), v.end());
                                    return v;
                                }()));
    } else {
        takeAmount(p, QStringLiteral("receivable"), a.receivable, used);
        takeAmount(p, QStringLiteral("payable"), a.payable, used);
        if (!a.balance.empty())
            p.notes << QStringLiteral("按应收、应付两列导入；%1未导入。").arg(labels(p.captions, a.balance.columns));
    }
    if (!a.skippedOpeningOrTurnover.empty() && (!a.receivable.empty() || !a.payable.empty() || !a.balance.empty()))
        p.notes << QStringLiteral("期初数和本期发生额不是余额，未导入：%1。").arg(labels(p.captions, a.skippedOpeningOrTurnover));
}

int mappedCount(const Proposal &p)
{
    int n = int(std::count_if(p.mapping.columns.begin(), p.mapping.columns.end(), [](const auto &c) { return c.second >= 0; }));
    return n + int(p.choices.size());
}

} // namespace

QStringList captions(const LedgerTable &table, int headerRow, int *firstHeaderRow)
{
    const int columns = table.columnCount();
    QStringList own = rowTexts(table, headerRow, columns);
    if (firstHeaderRow)
        *firstHeaderRow = headerRow;
    if (headerRow > 0) {
        const QStringList group = groupCaptions(table, headerRow - 1, own);
        if (!group.isEmpty()) {
            for (int c = 0; c < columns; ++c) {
                const QString &g = group[c];
                if (g.isEmpty() || g == own[c])
                    continue;
                own[c] = own[c].isEmpty() ? g : g + QStringLiteral("·") + own[c];
            }
            if (firstHeaderRow)
                *firstHeaderRow = headerRow - 1;
        }
    }
    while (!own.isEmpty() && own.last().isEmpty())
        own.removeLast();
    return own;
}

Proposal proposeFromCaptions(ImportKind kind, const QStringList &captionTexts)
{
    Proposal p;
    p.captions = captionTexts;
    p.mapping = LedgerFields::emptyMapping(kind);
    QStringList normalised;
    for (const QString &c : captionTexts)
        normalised << LedgerFields::normalisedHeader(c);
    std::vector<bool> used(size_t(normalised.size()), false);
    // A direction column decides between 余额 and 借方/贷方: found first.
    // The direction of an opening balance (期初方向) is not the closing one's.
    std::vector<int> directions; // the best-named direction columns
    if (const ImportField *direction = LedgerFields::find(kind, QStringLiteral("direction"))) {
        int best = 0;
        for (int c = 0; c < normalised.size(); ++c) {
            const Period period = readCaption(normalised[c]).period;
            if (period == Period::Opening || period == Period::Turnover)
                continue;
            const int s = spellingScore(*direction, normalised[c]);
            if (s > best)
                directions.clear();
            if (s >= best && s > 0) {
                best = s;
                directions.push_back(c);
            }
        }
        if (!directions.empty()) {
            p.mapping.assign(direction->key, directions.front());
            for (int c : directions)
                used[size_t(c)] = true;
        }
    }
    // Then the amounts: a caption such as 应收账款 is an amount, not a name.
    proposeAmounts(p, kind, normalised, used);
    // Several columns headed 方向 (one before each amount, as some programs
    // export): the balance's own is the one beside it.
    if (directions.size() > 1 && p.mapping.isMapped(QStringLiteral("balance"))) {
        const int balance = p.mapping.column(QStringLiteral("balance"));
        const int nearest = *std::min_element(directions.begin(), directions.end(), [balance](int a, int b) {
            const int da = std::abs(a - balance), db = std::abs(b - balance);
            return da != db ? da < db : a > b; // a tie goes to the one after the amount
        });
        p.mapping.assign(QStringLiteral("direction"), nearest);
    }
    for (const Choice &c : p.choices)
        for (int column : c.columns)
            used[size_t(column)] = true;
    proposeBySpelling(kind, normalised, p.mapping, used);
    return p;
}

namespace {

// What the ledger says it lists: the sheet's name, the title lines above the
// header and the name column's caption ("应付账款明细表", "供应商名称"). A
// payables list carries its balances on the credit side.
bool isPayablesList(const LedgerTable &table, int firstHeaderRow, const Proposal &p)
{
    QStringList texts{table.sheetName};
    for (int r = 0; r < firstHeaderRow && r < HeaderSearchRows; ++r)
        for (const QString &cell : table.rows[size_t(r)])
            texts << cell.left(LongestCaption);
    texts << p.captions.value(p.mapping.column(QStringLiteral("name")));
    const QString all = LedgerFields::normalisedHeader(texts.join(u' '));
    const bool payable = containsAny(all, {u"应付", u"预收", u"供应商"});
    const bool receivable = containsAny(all, {u"应收", u"预付", u"客户"});
    return payable && !receivable;
}

} // namespace

Proposal proposeAt(const LedgerTable &table, ImportKind kind, int headerRow)
{
    int first = headerRow;
    const QStringList texts = captions(table, headerRow, &first);
    Proposal p = proposeFromCaptions(kind, texts);
    p.headerRow = headerRow;
    p.firstHeaderRow = first;
    sideOfBalance(table, p);
    return p;
}

void sideOfBalance(const LedgerTable &table, Proposal &p)
{
    p.mapping.creditBalance = false;
    if (!p.mapping.isMapped(QStringLiteral("balance")))
        return;
    if (p.mapping.isMapped(QStringLiteral("direction")))
        return;
    p.mapping.creditBalance = isPayablesList(table, p.firstHeaderRow, p);
    p.notes << (p.mapping.creditBalance ? QStringLiteral("余额没有方向列；表格是应付类明细（应付、预收、供应商），正数记为应付，负数记为应收。")
                                        : QStringLiteral("余额没有方向列：正数记为应收，负数记为应付。"));
}

Proposal propose(const LedgerTable &table, ImportKind kind)
{
    const int rows = std::min(table.rowCount(), HeaderSearchRows);
    std::optional<Proposal> best;
    int bestCount = 1;
    for (int r = 0; r < rows; ++r) {
        Proposal p = proposeAt(table, kind, r);
        const int count = mappedCount(p);
        // The lower row of a two-row header reads the row above with it.
        const bool extendsBest = best && p.firstHeaderRow <= best->headerRow && p.firstHeaderRow < p.headerRow;
        if (count > bestCount || (extendsBest && count >= bestCount)) {
            bestCount = count;
            best = std::move(p);
        }
    }
    if (best)
        return *best;
    // No row names two fields: the first row of two or more texts and no amount.
    for (int r = 0; r < rows; ++r) {
        int texts = 0;
        bool amount = false;
        for (const QString &c : table.rows[size_t(r)]) {
            if (c.trimmed().isEmpty())
                continue;
            amount = amount || looksLikeAmount(c);
            ++texts;
        }
        if (texts >= 2 && !amount)
            return proposeAt(table, kind, r);
    }
    return proposeAt(table, kind, 0);
}

QString columnLabel(const QStringList &captionTexts, int column)
{
    const QString caption = captionTexts.value(column);
    const QString letters = LedgerFields::columnLetters(column);
    return caption.isEmpty() ? QStringLiteral("%1 列").arg(letters) : QStringLiteral("%1 列 %2").arg(letters, caption);
}

int sheetNamedFor(const QStringList &sheetNames, ImportKind kind)
{
    static const QStringList receivableNames{QStringLiteral("往来"), QStringLiteral("应收"), QStringLiteral("应付"),
                                             QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("余额")};
    static const QStringList depositNames{QStringLiteral("银行存款"), QStringLiteral("存款")};
    static const QStringList loanNames{QStringLiteral("借款"), QStringLiteral("贷款")};
    const QStringList &names = kind == ImportKind::Deposits ? depositNames : kind == ImportKind::Loans ? loanNames : receivableNames;
    for (const QString &name : names)
        for (int s = 0; s < sheetNames.size(); ++s)
            if (sheetNames[s].contains(name))
                return s;
    return -1;
}

int proposeSheet(const LedgerWorkbook &book, ImportKind kind)
{
    const int sheets = int(book.sheets.size());
    if (const int named = sheetNamedFor(book.sheetNames(), kind); named >= 0 && book.sheets[size_t(named)].rowCount() > 0)
        return named;
    const QString nameKey = kind == ImportKind::Receivable ? QStringLiteral("name") : QStringLiteral("bank");
    for (int s = 0; s < sheets; ++s) {
        const Proposal p = propose(book.sheets[size_t(s)], kind);
        const bool amount = std::any_of(p.mapping.columns.begin(), p.mapping.columns.end(), [&](const auto &c) {
            const ImportField *f = LedgerFields::find(kind, c.first);
            return c.second >= 0 && f && f->type == ImportField::Type::Amount;
        });
        if (p.mapping.isMapped(nameKey) && (amount || !p.choices.empty()))
            return s;
    }
    // A cover sheet before the ledger is common.
    for (int s = 0; s < sheets; ++s)
        if (book.sheets[size_t(s)].rowCount() >= 2)
            return s;
    return 0;
}

} // namespace LedgerHeader
