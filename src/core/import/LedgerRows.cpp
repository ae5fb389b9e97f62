#include "import/LedgerRows.h"

#include "import/LedgerAmount.h"
#include "import/LedgerFile.h"
#include "import/LedgerNames.h"

#include <QDate>
#include <QRegularExpression>

bool ImportRow::isSkipped() const
{
    for (const Problem &p : problems)
        if (p.skips)
            return true;
    return false;
}

bool ImportRow::has(const QString &key) const
{
    const auto it = values.constFind(key);
    return it != values.constEnd() && !it->isNull() && !(it->typeId() == QMetaType::QString && it->toString().isEmpty());
}

QString ImportRow::problemText() const
{
    QStringList texts;
    for (const Problem &p : problems)
        texts << p.text;
    return texts.join(QStringLiteral("；"));
}

bool ImportRow::hasProblem(const QString &key) const
{
    for (const Problem &p : problems)
        if (p.field == key)
            return true;
    return false;
}

namespace LedgerRows {

QString dateFrom(const QString &text)
{
    const QString t = text.trimmed().normalized(QString::NormalizationForm_KC);
    static const QRegularExpression split(QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = split.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString rowKey(const ImportRow &row, ImportKind kind)
{
    switch (kind) {
    case ImportKind::Receivable:
        return LedgerNames::normalised(row.value(QStringLiteral("name")));
    case ImportKind::Deposits:
    case ImportKind::Loans: {
        QString account = row.value(QStringLiteral("account"));
        account.remove(QRegularExpression(QStringLiteral("[\\s\\-]")));
        QStringList parts{LedgerNames::normalised(row.value(QStringLiteral("bank"))), account.toLower(),
                          LedgerNames::normalised(row.value(QStringLiteral("currency")))};
        if (kind == ImportKind::Loans)
            parts << row.value(QStringLiteral("start"));
        return parts.join(u'\n');
    }
    }
    return {};
}

namespace {

bool isTotalRow(const QString &name)
{
    static const QRegularExpression total(QStringLiteral("^(合\\s*计|小\\s*计|总\\s*计|共\\s*计|本页合计)"));
    return total.match(name.trimmed()).hasMatch();
}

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

// A balance with a direction column: 借 is receivable, 贷 payable; without
// one a debit balance is positive and a credit balance negative, as ledgers
// print them.
void splitBalance(ImportRow &row, const LedgerFields::Mapping &mapping)
{
    const QString balance = QStringLiteral("balance");
    if (!row.has(balance) || mapping.isMapped(QStringLiteral("receivable")) || mapping.isMapped(QStringLiteral("payable")))
        return;
    const double amount = row.values.value(balance).toDouble();
    const QString direction = row.value(QStringLiteral("direction"));
    if (direction.isEmpty() || direction == u'平') {
        if (amount >= 0 || direction == u'平')
            row.values.insert(QStringLiteral("receivable"), amount);
        else
            row.values.insert(QStringLiteral("payable"), -amount);
    } else if (direction == u'借') {
        row.values.insert(QStringLiteral("receivable"), amount);
    } else {
        row.values.insert(QStringLiteral("payable"), amount);
    }
}

void readCell(ImportRow &row, const ImportField &f, const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return;
    switch (f.type) {
    case ImportField::Type::Amount: {
        const Result<std::optional<double>> a = LedgerAmount::parse(text);
        if (!a)
            problem(row, f.key, QStringLiteral("%1“%2”不是数字").arg(f.caption, text.left(30)), true);
        else if (a->has_value())
            row.values.insert(f.key, **a);
        return;
    }
    case ImportField::Type::Date: {
        const QString d = dateFrom(text);
        if (d.isEmpty())
            problem(row, f.key, QStringLiteral("%1“%2”不是日期").arg(f.caption, text.left(30)), true);
        else
            row.values.insert(f.key, d);
        return;
    }
    case ImportField::Type::Direction: {
        const QString d = text.normalized(QString::NormalizationForm_KC);
        if (d.startsWith(u'借'))
            row.values.insert(f.key, QStringLiteral("借"));
        else if (d.startsWith(u'贷'))
            row.values.insert(f.key, QStringLiteral("贷"));
        else if (d == u'平')
            row.values.insert(f.key, QStringLiteral("平"));
        else
            problem(row, f.key, QStringLiteral("方向“%1”应为借或贷").arg(text.left(10)), true);
        return;
    }
    case ImportField::Type::Zip: {
        static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
        const QString zip = text.normalized(QString::NormalizationForm_KC);
        if (!six.match(zip).hasMatch())
            problem(row, f.key, QStringLiteral("邮编“%1”不是六位数字").arg(text.left(20)), false);
        if (zip.size() > f.maxLength)
            problem(row, f.key, QStringLiteral("邮编超过 %1 个字").arg(f.maxLength), true);
        else
            row.values.insert(f.key, zip);
        return;
    }
    case ImportField::Type::Text:
        if (f.maxLength > 0 && text.size() > f.maxLength)
            problem(row, f.key, QStringLiteral("%1超过 %2 个字").arg(f.caption).arg(f.maxLength), true);
        else
            row.values.insert(f.key, text);
        return;
    }
}

QString duplicateText(ImportKind kind, int firstRow)
{
    return kind == ImportKind::Receivable
               ? QStringLiteral("与第 %1 行重名").arg(firstRow + 1)
               : QStringLiteral("与第 %1 行的银行和账号相同").arg(firstRow + 1);
}

} // namespace

std::vector<ImportRow> read(const LedgerTable &table, int headerRow, ImportKind kind, const LedgerFields::Mapping &mapping)
{
    const std::vector<ImportField> &fields = LedgerFields::forKind(kind);
    const QString nameKey = kind == ImportKind::Receivable ? QStringLiteral("name") : QStringLiteral("bank");
    const int nameColumn = mapping.column(nameKey);
    std::vector<ImportRow> rows;
    QHash<QString, int> seen; // row key -> first sheet row
    for (int r = headerRow + 1; r < table.rowCount(); ++r) {
        const QStringList &cells = table.rows[size_t(r)];
        if (isBlank(cells) || (nameColumn >= 0 && isTotalRow(table.cell(r, nameColumn))))
            continue;
        ImportRow row;
        row.sourceRow = r;
        for (const ImportField &f : fields) {
            const int c = mapping.column(f.key);
            if (c >= 0)
                readCell(row, f, table.cell(r, c));
        }
        for (const ImportField &f : fields)
            if (f.required && !row.has(f.key) && !row.hasProblem(f.key))
                problem(row, f.key, QStringLiteral("%1为空").arg(f.caption), true);
        if (kind == ImportKind::Receivable)
            splitBalance(row, mapping);
        else if (!row.has(QStringLiteral("account")))
            problem(row, QStringLiteral("account"), QStringLiteral("账号为空，询证函不列这一行"), false);
        if (row.has(nameKey)) {
            const QString key = rowKey(row, kind);
            if (const auto it = seen.constFind(key); it != seen.constEnd())
                problem(row, nameKey, duplicateText(kind, *it), true);
            else
                seen.insert(key, r);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace LedgerRows
