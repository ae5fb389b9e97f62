/*
 * Turns the rows of a ledger sheet below its header row into ImportRows, given a mapping of fields
 * to columns. For each non-blank row, read decides whether it is a total, reads each mapped cell
 * through a RowReader made for that row, and places a receivable's amounts on its two sides. It
 * then checks required fields and currency. After the loop it runs three passes in order: parent
 * accounts, footer lines, then merging duplicate counterparties. codes, firstTexts and amountTexts
 * grow in step with rows, so index i describes rows[i] in those passes.
 */
#include "import/LedgerRows.h"

#include "import/LedgerAmount.h"
#include "import/LedgerFile.h"
#include "import/LedgerHeader.h"
#include "import/LedgerNames.h"
#include "import/LedgerRowRoles.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// A row is skipped as soon as any one of its problems skips; problems that do not skip are only
// notes for the report.
bool ImportRow::isSkipped() const
{
    for (const Problem &p : problems)
        if (p.skips)
            return true;
    return false;
}

bool ImportRow::has(const QString &key) const
{
    const auto *e = values.find(key);
    // Null and the empty string count as absent, but a stored 0.0 counts as present, so a settled
    // balance still satisfies a required amount.
    return e && !e->second.isNull() && !(e->second.typeId() == QMetaType::QString && e->second.toString().isEmpty());
}

QString ImportRow::problemText() const
{
    QStringList texts;
    for (const Problem &p : problems)
        texts << p.text;
    // Problems are joined with a full-width semicolon, in the order they were found.
    return texts.join(QStringLiteral("；"));
}

bool ImportRow::hasProblem(const QString &key) const
{
    // Matches on the field key only, so read can leave out its "为空" problem for a field whose cell
    // already failed to read.
    for (const Problem &p : problems)
        if (p.field == key)
            return true;
    return false;
}

namespace LedgerRows {

namespace {

// Value keys shared by the mapping, the row's values and the checks below; they must match the
// keys LedgerFields gives these fields.
const QString Receivable = QStringLiteral("receivable");
const QString Payable = QStringLiteral("payable");
const QString Balance = QStringLiteral("balance");
const QString Direction = QStringLiteral("direction");
const QString Currency = QStringLiteral("currency");
const QString Account = QStringLiteral("account");

// Excel counts days from 1899-12-30; 2958465 is 9999-12-31.
constexpr double LastSpreadsheetDay = 2958465;

} // namespace

QString dateFrom(const QString &text)
{
    // NFKC first, so full-width digits and separators ("２０２４／３／５") read as half-width ones.
    const QString t = text.trimmed().normalized(QString::NormalizationForm_KC);
    static const QRegularExpression split(QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression dayNumber(QStringLiteral("^\\d{1,7}(\\.\\d+)?$"));
    QRegularExpressionMatch m = split.match(t);
    // compact is tried only when split fails. An eight-digit text that compact matches but that is
    // no real date (e.g. "20231301") gives an empty result and is not read as a day number.
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch()) {
        // A date typed into a cell left in the General format arrives as its day number.
        if (!dayNumber.match(t).hasMatch())
            return {};
        // The fraction of the day is dropped by the cast: "1.75" gives day 1, which is 1899-12-31.
        const double day = t.toDouble();
        if (day < 1 || day > LastSpreadsheetDay)
            return {};
        return QDate(1899, 12, 30).addDays(qint64(day)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString rowKey(const ImportRow &row, ImportKind kind)
{
    switch (kind) {
    case ImportKind::Receivable:
        // A receivable is one counterparty per normalised name, so "ABC公司 " and "ａｂｃ公司" share a
        // key.
        return LedgerNames::normalised(row.value(QStringLiteral("name")));
    case ImportKind::Deposits:
    case ImportKind::Loans: {
        QString account = row.value(Account);
        // Spaces and hyphens in an account number are dropped, so "6222 0000-1" and "622200001"
        // are the same account.
        account.remove(QRegularExpression(QStringLiteral("[\\s\\-]")));
        QStringList parts{LedgerNames::normalised(row.value(QStringLiteral("bank"))), account.toLower(),
                          LedgerNames::normalised(row.value(Currency))};
        // Fixed-term deposits under one account number differ by type and term.
        if (kind == ImportKind::Deposits)
            parts << LedgerNames::normalised(row.value(QStringLiteral("accountType")))
                  << LedgerNames::normalised(row.value(QStringLiteral("term")));
        else
            parts << row.value(QStringLiteral("start"));
        // A newline joins the parts so that neighbouring parts cannot run together: bank "AB" with
        // account "C" differs from bank "A" with account "BC".
        return parts.join(u'\n');
    }
    }
    return {};
}

const ImportRow *grandTotal(const std::vector<ImportRow> &rows)
{
    // Scans from the end, so when a ledger has several grand totals the last one counts.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->role == ImportRow::Role::Total && it->grandTotal)
            return &*it;
    return nullptr;
}

namespace {

bool isBlank(const QStringList &cells)
{
    for (const QString &c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

void problem(ImportRow &row, const QString &field, const QString &text, bool skips)
{
    row.problems.push_back({field, text, skips});
}

void addTo(ImportRow &row, const QString &key, double amount)
{
    // A key not yet present reads as 0, so the first call stores the amount and later calls add to
    // it.
    row.values.insert(key, row.values.value(key).toDouble() + amount);
}

// An amount on the debit side: 应收, or 应付 when negative.
void debit(ImportRow &row, double amount)
{
    // A negative debit is a credit: debit(-50) adds 50 to payable, and credit(-50) adds 50 to
    // receivable.
    if (amount >= 0)
        addTo(row, Receivable, amount);
    else
        addTo(row, Payable, -amount);
}

void credit(ImportRow &row, double amount)
{
    if (amount >= 0)
        addTo(row, Payable, amount);
    else
        addTo(row, Receivable, -amount);
}

// The cells as read (amounts under their own keys in raw) made into the two
// sides of a receivable.
void placeSides(ImportRow &row, const LedgerFields::Mapping &mapping)
{
    // The raw amounts are taken out before being placed again, so each side ends up as the sum of
    // what lands on it. Receivable 100 with payable 30 stays 100 and 30 and is not netted; balance
    // 200 marked 贷 adds 200 to payable.
    const QVariant receivable = row.values.take(Receivable);
    const QVariant payable = row.values.take(Payable);
    const QVariant balance = row.values.take(Balance);
    if (!receivable.isNull())
        debit(row, receivable.toDouble());
    if (!payable.isNull())
        credit(row, payable.toDouble());
    if (!balance.isNull()) {
        const double amount = balance.toDouble();
        // The direction is already one of 借, 贷 or 平 when readCell read it. A direction cell that
        // could not be read left no value and a skipping problem, so the fallback below applies to
        // that row too.
        QString direction = row.value(Direction);
        // Without a direction the balance stands on the ledger's own side.
        if (direction.isEmpty())
            direction = mapping.creditBalance ? QStringLiteral("贷") : QStringLiteral("借");
        if (direction == u'平') {
            if (amount != 0) {
                problem(row, Direction, QStringLiteral("方向为“平”，余额却不为零"), true);
                // Returning early also leaves the balance column out of columnAmounts for this
                // row.
                return;
            }
            // Settled: the ledger's own side is nil; the other side it does not speak of.
            row.values.insert(mapping.creditBalance ? Payable : Receivable, 0.0);
        } else if (direction == u'贷') {
            credit(row, amount);
        } else {
            debit(row, amount);
        }
        // The balance column's figure is kept signed by its direction (贷 negative, 平 zero), which
        // is why readAmount does not record the balance column itself.
        if (const int c = mapping.column(Balance); c >= 0)
            row.columnAmounts.insert(c, direction == u'贷' ? -amount : direction == u'平' ? 0.0 : amount);
    }
}

// One reader is made for each row. amountCurrency and code gather what that row's cells show, so
// checkCurrency must run after every cell of the row has been read, and code is read once the loop
// is done.
class RowReader
{
public:
    RowReader(ImportKind kind, bool ratePercent) : m_kind(kind), m_ratePercent(ratePercent) {}

    void readCell(ImportRow &row, const ImportField &f, const QString &raw, int column);
    void checkCurrency(ImportRow &row);

    QString amountCurrency; // a currency sign met in the row's amounts
    QString code;           // the account code before the name

private:
    void readName(ImportRow &row, const ImportField &f, const QString &text);
    void readAmount(ImportRow &row, const ImportField &f, const QString &text, int column);
    QString rateText(ImportRow &row, const ImportField &f, QString rate) const;

    ImportKind m_kind;
    bool m_ratePercent = false;
};

void RowReader::readName(ImportRow &row, const ImportField &f, const QString &text)
{
    // cleaned strips a leading account code or account path; the code is kept even when nothing of
    // the name is left.
    const LedgerNames::Cleaned c = LedgerNames::cleaned(text);
    if (!c.problem.isEmpty()) {
        problem(row, f.key, QStringLiteral("%1%2").arg(f.caption, c.problem), true);
        return;
    }
    code = c.code;
    if (c.name.isEmpty())
        return;
    if (f.maxLength > 0 && c.name.size() > f.maxLength)
        problem(row, f.key, QStringLiteral("%1超过 %2 个字").arg(f.caption).arg(f.maxLength), true);
    else
        row.values.insert(f.key, c.name);
}

void RowReader::readAmount(ImportRow &row, const ImportField &f, const QString &text, int column)
{
    // A failed read is a skipping problem; an empty optional means the text holds no amount, and
    // the field is left unset.
    const Result<std::optional<LedgerAmount::Amount>> a = LedgerAmount::read(text);
    if (!a) {
        problem(row, f.key, QStringLiteral("%1“%2”不是金额").arg(f.caption, text.left(30)), true);
        return;
    }
    if (!a->has_value())
        return;
    const LedgerAmount::Amount &amount = **a;
    // The column's figure is recorded before the sub-cent check, so a column total still counts a
    // figure whose row is then skipped. A payable figure counts as negative.
    if (f.key != Balance)
        row.columnAmounts.insert(column, f.key == Payable ? -amount.value : amount.value);
    if (amount.subCent) {
        problem(row, f.key, QStringLiteral("%1“%2”有分以下的小数，请核对后按元、角、分填写").arg(f.caption, text.left(30)), true);
        return;
    }
    if (!amount.currency.isEmpty()) {
        // On a clash the row is skipped, and the later currency replaces the earlier one for the
        // rest of the row.
        if (!amountCurrency.isEmpty() && amountCurrency != amount.currency)
            problem(row, f.key, QStringLiteral("同一行的金额币种不同（%1、%2）").arg(amountCurrency, amount.currency), true);
        amountCurrency = amount.currency;
    }
    row.values.insert(f.key, amount.value);
}

// A rate as the letters print it: with a half-width per cent sign; under a
// caption in per cent ("利率(%)") a bare figure is a per-cent figure, but one
// below 0.1 there may as well be a fraction (0.0435 for 4.35%): kept as
// written, for the user to look at.
QString RowReader::rateText(ImportRow &row, const ImportField &f, QString rate) const
{
    // Example: under "利率(%)", "4.35" becomes "4.35%". "0.0435" stays as written, with a note that
    // does not skip and offers 0.0435% or 4.35%. Without a per-cent caption the text is returned
    // with only the sign made half-width.
    rate.replace(u'％', u'%');
    if (!m_ratePercent || rate.endsWith(u'%'))
        return rate;
    const Result<std::optional<double>> figure = LedgerAmount::parse(rate);
    if (!figure || !figure->has_value())
        return rate;
    if (std::abs(**figure) >= 0.1)
        return rate + u'%';
    problem(row, f.key, QStringLiteral("利率“%1”写在百分比的列下，请核对是 %1% 还是 %2%").arg(rate).arg(**figure * 100, 0, 'g', 6), false);
    return rate;
}

// No cell of a field needs more characters than this; a longer one is
// refused before it is read, so that a hostile file's huge cells cost
// nothing per row.
qsizetype longestCell(const ImportField &f)
{
    // For maxLength 50 the limit is 264 characters; a field with no maxLength allows 256.
    return f.maxLength > 0 ? qsizetype(f.maxLength) * 4 + 64 : 256;
}

void RowReader::readCell(ImportRow &row, const ImportField &f, const QString &raw, int column)
{
    // The length test runs on the untrimmed cell, before any parsing. The message says what the
    // field expected: an amount, a length, or neither.
    if (raw.size() > longestCell(f)) {
        problem(row, f.key,
                f.type == ImportField::Type::Amount ? QStringLiteral("%1不是金额（%2 个字）").arg(f.caption).arg(raw.size())
                : f.maxLength > 0 ? QStringLiteral("%1超过 %2 个字").arg(f.caption).arg(f.maxLength)
                                  : QStringLiteral("%1“%2…”无法识别").arg(f.caption, raw.left(20)),
                true);
        return;
    }
    const QString text = raw.trimmed();
    // An empty cell sets nothing; a required field left empty is reported later in read, once
    // every cell has been seen.
    if (text.isEmpty())
        return;
    switch (f.type) {
    case ImportField::Type::Amount:
        readAmount(row, f, text, column);
        return;
    case ImportField::Type::Date: {
        const QString d = dateFrom(text);
        if (d.isEmpty())
            problem(row, f.key, QStringLiteral("%1“%2”不是日期").arg(f.caption, text.left(30)), true);
        else
            row.values.insert(f.key, d);
        return;
    }
    case ImportField::Type::Direction: {
        // NFKC and simplifiedWords let full-width and traditional forms ("貸") match. Only the
        // first character counts for 借 and 贷, so "借方" reads as 借, while 平 must stand alone.
        const QString d = LedgerNames::simplifiedWords(text.normalized(QString::NormalizationForm_KC).trimmed());
        if (d.compare(u"Dr", Qt::CaseInsensitive) == 0 || d.compare(u"Debit", Qt::CaseInsensitive) == 0)
            row.values.insert(f.key, QStringLiteral("借"));
        else if (d.compare(u"Cr", Qt::CaseInsensitive) == 0 || d.compare(u"Credit", Qt::CaseInsensitive) == 0)
            row.values.insert(f.key, QStringLiteral("贷"));
        else if (d.startsWith(u'借'))
            row.values.insert(f.key, QStringLiteral("借"));
        else if (d.startsWith(u'贷'))
            row.values.insert(f.key, QStringLiteral("贷"));
        else if (d == u'平')
            row.values.insert(f.key, QStringLiteral("平"));
        else
            problem(row, f.key, QStringLiteral("方向“%1”应为借、贷或平").arg(text.left(10)), true);
        return;
    }
    case ImportField::Type::Zip: {
        static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
        const QString zip = text.normalized(QString::NormalizationForm_KC);
        // A zip that is not six digits gets only a note, and is still stored unless it is longer
        // than the field allows.
        if (!six.match(zip).hasMatch())
            problem(row, f.key, QStringLiteral("邮编“%1”不是六位数字").arg(text.left(20)), false);
        if (zip.size() > f.maxLength)
            problem(row, f.key, QStringLiteral("邮编超过 %1 个字").arg(f.maxLength), true);
        else
            row.values.insert(f.key, zip);
        return;
    }
    case ImportField::Type::Text:
        // Names and banks go through readName so that a leading account code or account path is
        // taken off; other text only has its spaces collapsed.
        if (f.key == u"name" || f.key == u"bank") {
            readName(row, f, text);
            return;
        }
        QString trouble;
        QString cleaned = LedgerNames::collapsedSpaces(text, &trouble);
        // A leading apostrophe is how a spreadsheet is told to keep a number as text.
        if (f.key == Account && cleaned.startsWith(u'\''))
            cleaned = cleaned.mid(1).trimmed();
        if (f.key == u"rate")
            cleaned = rateText(row, f, cleaned);
        // A control character outranks the length check. collapsedSpaces then returned an empty
        // text, so nothing is stored.
        if (!trouble.isEmpty())
            problem(row, f.key, f.caption + trouble, true);
        else if (f.maxLength > 0 && cleaned.size() > f.maxLength)
            problem(row, f.key, QStringLiteral("%1超过 %2 个字").arg(f.caption).arg(f.maxLength), true);
        else if (!cleaned.isEmpty())
            row.values.insert(f.key, cleaned);
        return;
    }
}

// A balance in another currency is never taken for yuan; a deposit or loan
// whose amount carries a currency sign gets that currency.
void RowReader::checkCurrency(ImportRow &row)
{
    const QString stated = row.value(Currency);
    const QString statedCode = LedgerAmount::currencyCode(stated);
    // A receivable must be in yuan: a currency column that names anything else skips the row, and
    // otherwise a foreign sign on the amounts does.
    if (m_kind == ImportKind::Receivable) {
        if (!stated.isEmpty() && statedCode != u"CNY")
            problem(row, Currency, QStringLiteral("币种为“%1”：往来余额以人民币记录，请折算为人民币后导入").arg(stated.left(10)), true);
        else if (!amountCurrency.isEmpty() && amountCurrency != u"CNY")
            problem(row, {}, QStringLiteral("金额为外币（%1）：往来余额以人民币记录，请折算为人民币后导入").arg(amountCurrency), true);
        return;
    }
    if (amountCurrency.isEmpty())
        return;
    // For deposits and loans, a currency shown only by the amounts' sign fills an empty currency
    // column, with CNY written as 人民币. A column that names another currency skips the row.
    if (stated.isEmpty())
        row.values.insert(Currency, amountCurrency == u"CNY" ? QStringLiteral("人民币") : amountCurrency);
    else if (statedCode != amountCurrency)
        problem(row, Currency, QStringLiteral("金额的币种（%1）与币种列“%2”不符").arg(amountCurrency, stated.left(10)), true);
}

// A number that a spreadsheet kept as a floating-point number: 16 digits or
// more lose their last ones, and show with an exponent.
bool lostDigits(const QString &account)
{
    // Matches the exponent form a spreadsheet shows, e.g. "6.22848E+18"; an account number written
    // out in full digits does not match.
    static const QRegularExpression exponent(QStringLiteral("^\\d+(\\.\\d+)?[eE][+]?\\d+$"));
    return exponent.match(account.trimmed()).hasMatch();
}

// A name merged down over several rows names each of them (a counterparty
// with two balance lines under one name cell).
QHash<int, QString> mergedNames(const LedgerTable &table, int nameColumn)
{
    QHash<int, QString> names;
    if (nameColumn < 0)
        return names;
    for (const LedgerTable::Merge &m : table.merges) {
        // Only merges that span two rows or more and cover the name column count. The top-left
        // cell's text names the rows below it: a merge from row 5 spanning 3 rows names rows 6 and
        // 7.
        if (m.rowCount < 2 || nameColumn < m.column || nameColumn >= m.column + m.columnCount)
            continue;
        const QString text = table.cell(m.row, m.column);
        for (int r = m.row + 1; r < m.row + m.rowCount && r < table.rowCount(); ++r)
            names.insert(r, text);
    }
    return names;
}

QString mergedNote(const QString &first, const QString &later)
{
    // "A" then "A" stays "A", "" then "B" gives "B", and "A" then "B" gives "A；B".
    if (later.isEmpty() || first.contains(later))
        return first;
    return first.isEmpty() ? later : first + QStringLiteral("；") + later;
}

// Later rows of a counterparty (account) already met are added into the first.
void mergeDuplicates(std::vector<ImportRow> &rows, ImportKind kind)
{
    const QString nameKey = kind == ImportKind::Receivable ? QStringLiteral("name") : QStringLiteral("bank");
    const QStringList amountKeys = kind == ImportKind::Receivable ? QStringList{Receivable, Payable} : QStringList{QStringLiteral("amount")};
    QHash<QString, size_t> first;
    for (size_t i = 0; i < rows.size(); ++i) {
        ImportRow &row = rows[i];
        // Only readable data rows with a name are merged. Parent, total, footer and skipped rows
        // keep their own lines, which is why read runs this pass last.
        if (row.role != ImportRow::Role::Data || row.isSkipped() || !row.has(nameKey))
            continue;
        const QString key = rowKey(row, kind);
        const auto it = first.constFind(key);
        if (it == first.constEnd()) {
            first.insert(key, i);
            continue;
        }
        ImportRow &into = rows[*it];
        // Amounts add into the first row of the key. For a receivable these are the two sides
        // already placed by placeSides, since the balance was taken out there.
        for (const QString &k : amountKeys)
            if (row.values.contains(k))
                into.values.insert(k, into.values.value(k).toDouble() + row.values.value(k).toDouble());
        // What the first row lacks, a later one may bring (an address ...).
        for (const auto &[key, value] : row.values)
            if (!amountKeys.contains(key) && !into.has(key) && !value.isNull())
                into.values.insert(key, value);
        const QString note = mergedNote(into.value(QStringLiteral("note")), row.value(QStringLiteral("note")));
        if (!note.isEmpty())
            into.values.insert(QStringLiteral("note"), note);
        // The rows are linked both ways by sheet row, so the report can show which lines were
        // folded together.
        into.mergedRows.push_back(row.sourceRow);
        row.mergedInto = into.sourceRow;
    }
}

} // namespace

std::vector<ImportRow> read(const LedgerTable &table, int headerRow, ImportKind kind, const LedgerFields::Mapping &mapping)
{
    const std::vector<ImportField> &fields = LedgerFields::forKind(kind);
    const QString nameKey = kind == ImportKind::Receivable ? QStringLiteral("name") : QStringLiteral("bank");
    // The captions give the code column and tell whether the rate is written in per cent;
    // captions.value(-1) is empty when the rate is unmapped, so ratePercent is then false.
    const QStringList captions = LedgerHeader::captions(table, headerRow);
    const int codeAt = LedgerRowRoles::codeColumn(captions);
    const QString rateCaption = captions.value(mapping.column(QStringLiteral("rate")));
    const bool ratePercent = rateCaption.contains(u'%') || rateCaption.contains(u'％');
    std::vector<ImportRow> rows;
    rows.reserve(size_t(std::max(0, table.rowCount() - headerRow - 1)));
    std::vector<QString> codes;
    std::vector<QString> firstTexts;
    std::vector<bool> amountTexts;
    const QHash<int, QString> namesMerged = mergedNames(table, mapping.column(nameKey));
    for (int r = headerRow + 1; r < table.rowCount(); ++r) {
        const QStringList &cells = table.rows[size_t(r)];
        // Blank rows push nothing into rows or the three parallel vectors, so indices stay
        // aligned.
        if (isBlank(cells))
            continue;
        ImportRow row;
        row.sourceRow = r;
        RowReader reader(kind, ratePercent);
        // A row that names a counterparty is no total, whatever its note says
        // ("货款与质保金合计"); a total names itself in the name column, or in
        // another when the name column is empty.
        const QString nameCell = mapping.isMapped(nameKey) ? table.cell(r, mapping.column(nameKey)) : QString();
        // The name cell alone decides when it has text. Only a row with an empty name cell is
        // searched in all its cells for a total word.
        const LedgerRowRoles::TotalWord total = LedgerRowRoles::totalWord(nameCell.trimmed().isEmpty() ? cells : QStringList{nameCell});
        for (const ImportField &f : fields) {
            const int c = mapping.column(f.key);
            if (c < 0)
                continue;
            const QString cell = table.cell(r, c);
            // A name cell left empty by a vertical merge takes the merged name found above.
            reader.readCell(row, f, f.key == nameKey && cell.isEmpty() ? namesMerged.value(r) : cell, c);
        }
        // These are pushed for every kept row, totals included, before the total branch can
        // continue, so markFooter sees the same indices as rows.
        firstTexts.push_back(LedgerRowRoles::firstText(cells));
        amountTexts.push_back(std::any_of(fields.begin(), fields.end(), [&](const ImportField &f) {
            const int c = mapping.column(f.key);
            return f.type == ImportField::Type::Amount && c >= 0 && !table.cell(r, c).trimmed().isEmpty();
        }));
        if (kind == ImportKind::Receivable)
            placeSides(row, mapping);
        // A total keeps the amounts just read for checking against the sum of the data rows. Its
        // name is the cell as written, its earlier problems are cleared, and it gets a single
        // skipping reason.
        if (total.total) {
            // Listed as the ledger writes it ("应收账款 小计"), not as a name is cleaned.
            if (const int c = mapping.column(nameKey); c >= 0)
                row.values.insert(nameKey, LedgerNames::collapsedSpaces(table.cell(r, c), nullptr));
            row.role = ImportRow::Role::Total;
            row.grandTotal = total.grand;
            row.problems.clear();
            problem(row, {}, total.grand ? QStringLiteral("合计行，用于核对合计") : QStringLiteral("小计行，不导入"), true);
            rows.push_back(std::move(row));
            // A total has no code, so it never makes a parent of the row above it.
            codes.emplace_back();
            continue;
        }
        // hasProblem keeps a field whose cell failed to read from also being reported as empty.
        for (const ImportField &f : fields)
            if (f.required && !row.has(f.key) && !row.hasProblem(f.key))
                problem(row, f.key, QStringLiteral("%1为空").arg(f.caption), true);
        reader.checkCurrency(row);
        if (kind != ImportKind::Receivable) {
            // A missing account is only a note, since the confirmation letter can still be made
            // without that line. An account number that lost its digits skips the row.
            if (!row.has(Account))
                problem(row, Account, QStringLiteral("账号为空，询证函不列这一行"), false);
            else if (lostDigits(row.value(Account)))
                problem(row, Account,
                        QStringLiteral("账号“%1”是以数字保存的长账号，末尾几位已丢失；请在原表中把账号列设为文本、"
                                       "重新填入账号后再导入")
                            .arg(row.value(Account).left(30)),
                        true);
        }
        rows.push_back(std::move(row));
        // The account-code column wins when the sheet has one; otherwise the code stripped off the
        // front of the name is used.
        codes.push_back(codeAt >= 0 ? table.cell(r, codeAt).trimmed() : reader.code);
    }
    // Parents are marked before footers so that a footer line is marked as a footer even when it
    // was first taken for a parent. Both run before merging, so neither kind of row is added into
    // a counterparty.
    LedgerRowRoles::markParents(rows, codes, kind);
    LedgerRowRoles::markFooter(rows, firstTexts, amountTexts);
    mergeDuplicates(rows, kind);
    return rows;
}

} // namespace LedgerRows
