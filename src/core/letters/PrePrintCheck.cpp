#include "letters/PrePrintCheck.h"

#include "data/Database.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetFit.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

using Problem = PrePrintFinding::Problem;

const QString ProjectTable = QStringLiteral("Project");
const QString ClientTable = QStringLiteral("Client");
const QString BalanceTable = QStringLiteral("ARAP");
const QString DepositTable = QStringLiteral("BankSaving");
const QString LoanTable = QStringLiteral("BankLoan");

// How long a quoted cell text may be in a finding before it is shortened.
constexpr int QuotedTextLength = 24;

// A name as the findings quote it: “name”, or a note that there is none.
QString quoted(const QString &name)
{
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("（无名称）") : QStringLiteral("“%1”").arg(t);
}

QString shortened(const QString &text)
{
    QString t = text.simplified();
    if (t.size() > QuotedTextLength)
        t = t.left(QuotedTextLength) + QStringLiteral("…");
    return t;
}

bool isEmptyAmount(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() || v.toDouble() == 0.0;
}

PrePrintFinding finding(Problem problem, const QString &text, const QString &table, qint64 id,
                        const QString &field = {})
{
    PrePrintFinding f;
    f.problem = problem;
    f.text = text;
    f.table = table;
    f.recordId = id;
    f.field = field;
    return f;
}

// The address an envelope needs: address, six-digit postcode, contact.
void checkAddress(PrePrintFindings &out, const QString &party, qint64 clientId, const Recordset &rs,
                  const QString &nameField)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const QString who = party + quoted(rs.text(nameField));
    if (rs.text(QStringLiteral("Address")).trimmed().isEmpty())
        out.push_back(finding(Problem::NoAddress, who + QStringLiteral("没有地址。"), ClientTable, clientId,
                              QStringLiteral("Address")));
    const QString zip = rs.text(QStringLiteral("Zip")).trimmed();
    if (zip.isEmpty())
        out.push_back(finding(Problem::NoZip, who + QStringLiteral("没有邮政编码。"), ClientTable, clientId,
                              QStringLiteral("Zip")));
    else if (!sixDigits.match(zip).hasMatch())
        out.push_back(finding(Problem::BadZip, who + QStringLiteral("的邮政编码“%1”不是6位数字。").arg(zip),
                              ClientTable, clientId, QStringLiteral("Zip")));
    if (rs.text(QStringLiteral("Receiptor")).trimmed().isEmpty())
        out.push_back(finding(Problem::NoReceiptor, who + QStringLiteral("没有联系人。"), ClientTable, clientId,
                              QStringLiteral("Receiptor")));
}

Result<> checkCutOffDate(Database &db, PrePrintFindings &out)
{
    Recordset rs = db.openRecordset(QString::fromUtf8(Statements::CheckCutOffDate));
    if (!rs.isOpen())
        return Result<>::failure(rs.openResult().errorText());
    if (rs.eof() || rs.text(QStringLiteral("BusinessYear")).trimmed().isEmpty())
        out.push_back(finding(Problem::NoCutOffDate,
                              QStringLiteral("项目基本信息中没有业务年度（截止日期），询证函上的截止日期会是空的。"),
                              ProjectTable, rs.eof() ? 0 : rs.value(QStringLiteral("ProjectRow")).toLongLong(),
                              QStringLiteral("BusinessYear")));
    return {};
}

// The names of the ticked balances by letter number (trimmed, without regard
// to case as the column compares), for the duplicate-number rule.
QHash<QString, QStringList> namesByNumber(Recordset &rs)
{
    QHash<QString, QStringList> names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString number = rs.text(QStringLiteral("No")).trimmed();
        if (!number.isEmpty())
            names[number.toCaseFolded()].append(rs.text(QStringLiteral("ClientName")));
    }
    rs.moveFirst();
    return names;
}

// The ticked balance at rs: its number, its master row, its amounts.
void checkBalance(const Recordset &rs, const QHash<QString, QStringList> &byNumber, QSet<qint64> &mastersSeen,
                  PrePrintFindings &out)
{
    const QString party = QStringLiteral("往来户");
    const qint64 id = rs.value(QStringLiteral("ARAPID")).toLongLong();
    const QString number = rs.text(QStringLiteral("No")).trimmed();
    const QString name = rs.text(QStringLiteral("ClientName"));
    const QString who = party + quoted(name);
    if (number.isEmpty()) {
        out.push_back(finding(Problem::NoNumber, who + QStringLiteral("的余额已选中，但没有发函编号。"),
                              BalanceTable, id, QStringLiteral("No")));
    } else if (QStringList others = byNumber.value(number.toCaseFolded()); others.size() > 1) {
        others.removeOne(name);
        for (QString &other : others)
            other = quoted(other);
        out.push_back(finding(Problem::DuplicateNumber,
                              who + QStringLiteral("的发函编号“%1”与往来户%2重复。")
                                        .arg(number, others.join(QStringLiteral("、"))),
                              BalanceTable, id, QStringLiteral("No")));
    }
    const QVariant master = rs.value(QStringLiteral("MasterID"));
    if (master.isNull()) {
        const QVariant clientId = rs.value(QStringLiteral("ClientID"));
        const QString key = clientId.isNull() ? QStringLiteral("没有客户编号")
                                              : QStringLiteral("客户编号 %1").arg(clientId.toString());
        out.push_back(finding(Problem::UnknownCounterparty,
                              who + QStringLiteral("的余额已选中，但往来户信息中没有这个往来户（%1），"
                                                   "它的询证函不会有信封。")
                                        .arg(key),
                              BalanceTable, id, QStringLiteral("ClientName")));
    } else if (!mastersSeen.contains(master.toLongLong())) {
        mastersSeen.insert(master.toLongLong());
        checkAddress(out, party, master.toLongLong(), rs, QStringLiteral("MasterName"));
    }
    if (isEmptyAmount(rs.value(QStringLiteral("Money1"))) && isEmptyAmount(rs.value(QStringLiteral("Moeny2"))))
        out.push_back(finding(Problem::NoAmount, who + QStringLiteral("的应收款数和应付款数都为空或零。"),
                              BalanceTable, id, QStringLiteral("Money1")));
}

Result<> checkBalances(Database &db, PrePrintFindings &out)
{
    Recordset rs = db.openRecordset(QString::fromUtf8(Statements::CheckTickedBalances));
    if (!rs.isOpen())
        return Result<>::failure(rs.openResult().errorText());
    const QHash<QString, QStringList> byNumber = namesByNumber(rs);
    QSet<qint64> mastersSeen;
    for (; !rs.eof(); rs.moveNext())
        checkBalance(rs, byNumber, mastersSeen, out);
    return {};
}

Result<> checkBanks(Database &db, PrePrintFindings &out)
{
    // The banks the letter run takes, by the run's own statement.
    Recordset lettered = db.openRecordset(LetterRun::bankQuery(db));
    if (!lettered.isOpen())
        return Result<>::failure(lettered.openResult().errorText());
    QSet<qint64> withLetter;
    for (; !lettered.eof(); lettered.moveNext())
        withLetter.insert(lettered.value(QStringLiteral("ClientID")).toLongLong());

    Recordset rs = db.openRecordset(QString::fromUtf8(Statements::CheckBanks));
    if (!rs.isOpen())
        return Result<>::failure(rs.openResult().errorText());
    const QString party = QStringLiteral("银行");
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 id = rs.value(QStringLiteral("ClientID")).toLongLong();
        const QString who = party + quoted(rs.text(QStringLiteral("ClientName")));
        if (withLetter.contains(id)) {
            checkAddress(out, party, id, rs, QStringLiteral("ClientName"));
            continue;
        }
        out.push_back(finding(Problem::BankWithoutLines,
                              who + QStringLiteral("没有存款、借款，也没有其他事项（没有帐号的存款和借款行不算），"
                                                   "不会生成询证函。"),
                              DepositTable, rs.value(QStringLiteral("FirstSaving")).toLongLong(),
                              QStringLiteral("BankAccount")));
    }
    return {};
}

// Who a generated letter goes to, in the order the letter run makes them.
struct LetterName
{
    QString number;
    QString addressee;
    QString table;
    qint64 id = 0;
};

Result<std::vector<LetterName>> lettersOf(Database &db, LetterKind kind)
{
    const bool bank = kind == LetterKind::Bank;
    Recordset rs = db.openRecordset(bank ? LetterRun::bankQuery(db) : LetterRun::counterpartyQuery());
    if (!rs.isOpen())
        return Failure{rs.openResult().errorText()};
    std::vector<LetterName> names;
    for (int n = 1; !rs.eof(); rs.moveNext(), ++n) {
        LetterName l;
        l.number = bank ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : rs.text(QStringLiteral("No"));
        l.addressee = rs.text(QStringLiteral("ClientName"));
        l.table = bank ? ClientTable : BalanceTable;
        l.id = rs.value(bank ? QStringLiteral("ClientID") : QStringLiteral("ARAPID")).toLongLong();
        names.push_back(l);
    }
    return names;
}

// The first row of every letter: the first row after the template, then
// every row with a manual page break before it.
std::vector<int> letterStarts(const Sheet &letters, int templateRows)
{
    std::vector<int> starts{templateRows + 1};
    for (int row : letters.pageBreakRows())
        if (row > templateRows + 1)
            starts.push_back(row);
    return starts;
}

PrePrintFinding cutFinding(LetterKind kind, const SheetFit::CutText &cut, const LetterName *letter)
{
    const QString text = QStringLiteral("“%1”").arg(shortened(cut.text));
    PrePrintFinding f;
    f.problem = Problem::CutText;
    f.sheetCol = cut.col;
    f.sheetRow = cut.row;
    if (!letter) {
        f.text = QStringLiteral("信件第%1行的%2打印时放不下，会被截断。").arg(cut.row).arg(text);
        return f;
    }
    const QString number = letter->number.trimmed().isEmpty() ? QStringLiteral("（无编号）") : letter->number.trimmed();
    f.text = QStringLiteral("编号%1的%2（致%3）中%4打印时放不下，会被截断。")
                 .arg(number, kind == LetterKind::Bank ? QStringLiteral("银行询证函") : QStringLiteral("往来询证函"),
                      quoted(letter->addressee), text);
    f.table = letter->table;
    f.recordId = letter->id;
    return f;
}

} // namespace

namespace PrePrintCheck {

QString kindName(LetterKind kind)
{
    return kind == LetterKind::Bank ? QStringLiteral("银行函证") : QStringLiteral("往来函证");
}

QString summary(std::size_t count)
{
    return count == 0 ? QStringLiteral("发函前检查未发现问题。")
                      : QStringLiteral("发函前检查发现 %1 个问题。").arg(count);
}

Result<PrePrintFindings> checkRecords(Database &db, LetterKind kind)
{
    PrePrintFindings out;
    if (const Result<> r = checkCutOffDate(db, out); !r)
        return r.error();
    const Result<> r = kind == LetterKind::Bank ? checkBanks(db, out) : checkBalances(db, out);
    if (!r)
        return r.error();
    return out;
}

Result<PrePrintFindings> checkPrinted(Database &db, LetterKind kind, const Sheet &letters, int templateRows,
                                      const QPageSize &paper)
{
    return cutFindings(db, kind, letters, templateRows, SheetFit::cutTexts(letters, PageLayout(letters, paper)));
}

Result<PrePrintFindings> cutFindings(Database &db, LetterKind kind, const Sheet &letters, int templateRows,
                                     const std::vector<SheetFit::CutText> &cuts)
{
    PrePrintFindings out;
    if (cuts.empty())
        return out;
    const Result<std::vector<LetterName>> names = lettersOf(db, kind);
    if (!names)
        return names.error();
    const std::vector<int> starts = letterStarts(letters, templateRows);
    for (const SheetFit::CutText &cut : cuts) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), cut.row);
        const long index = long(after - starts.begin()) - 1;
        const bool known = index >= 0 && index < long(names->size());
        out.push_back(cutFinding(kind, cut, known ? &(*names)[size_t(index)] : nullptr));
    }
    return out;
}

Result<PrePrintFindings> checkTemplate(Database &db, LetterKind kind, const Sheet &templateSheet, int templateRows,
                                       const QPageSize &paper)
{
    Sheet letters(templateSheet);
    const RunResult made = LetterRun::Generate1(kind, letters, templateRows, db);
    if (!made)
        return made.error();
    return checkPrinted(db, kind, letters, templateRows, paper);
}

Result<PrePrintFindings> run(Database &db, LetterKind kind, const QPageSize &paper)
{
    Result<PrePrintFindings> found = checkRecords(db, kind);
    if (!found)
        return found;
    const QString path = LetterTemplates::letterTemplatePath(kind);
    Sheet letters;
    const LetterTemplates::LoadedTemplate loaded = LetterTemplates::loadTemplate(letters, path);
    if (!loaded.read) {
        QString reason = loaded.read.errorText().trimmed();
        while (reason.endsWith(u'。'))
            reason.chop(1);
        found->push_back(finding(Problem::TemplateUnreadable,
                                 QStringLiteral("无法读取信件模版“%1”（%2），没有检查打印时会被截断的文字。")
                                     .arg(QDir::toNativeSeparators(path), reason),
                                 QString(), 0));
        return found;
    }
    const RunResult made = LetterRun::Generate1(kind, letters, loaded.rows, db);
    if (!made)
        return made.error();
    const Result<PrePrintFindings> cut = checkPrinted(db, kind, letters, loaded.rows, paper);
    if (!cut)
        return cut;
    found->insert(found->end(), cut->begin(), cut->end());
    return found;
}

} // namespace PrePrintCheck
