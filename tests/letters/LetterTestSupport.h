#pragma once

#include "../data/AccountSetFixture.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Account sets and sheets for the letter tests: real SQLite files made from
// the program's schema and the scripts below tests/letters/data/, and small
// templates built with the sheet model.
namespace LetterTestSupport {

// Builds path from the schema, the named fixtures and any extra SQL, and opens it.
inline std::shared_ptr<Database> openAccountSet(const QString &path, const QStringList &fixtures,
                                                const QString &extraSql = {})
{
    QFile::remove(path);
    // Scratch files: no need to wait for the disk after every script.
    const QString fast = QStringLiteral("PRAGMA synchronous = OFF;\n");
    QString e = AccountSetFixture::runScript(path, fast + AccountSetFixture::schemaScript());
    for (const QString &name : fixtures) {
        if (!e.isEmpty())
            break;
        const QString script =
            AccountSetFixture::readText(TestSupport::testData(QStringLiteral("letters/data/%1.sql").arg(name)));
        if (script.isEmpty())
            e = QStringLiteral("fixture %1 missing").arg(name);
        else
            e = AccountSetFixture::runScript(path, fast + script);
    }
    if (e.isEmpty() && !extraSql.isEmpty())
        e = AccountSetFixture::runScript(path, fast + extraSql);
    if (!e.isEmpty()) {
        qWarning("account set %s: %s", qPrintable(path), qPrintable(e));
        return nullptr;
    }
    Result<std::shared_ptr<Database>> r = Database::open(path);
    auto db = r.valueOr(nullptr);
    if (!db)
        qWarning("%s", qPrintable(r.errorText()));
    return db;
}

// Account sets made one after another in a scratch folder that lives as long
// as the test object: accountSet({"engagement"}, extraSql) gives the next one
// (prefix1.cfz, prefix2.cfz, ...), built as openAccountSet builds it.
class ScratchAccountSets
{
public:
    explicit ScratchAccountSets(const QString &prefix) : m_prefix(prefix) {}

    std::shared_ptr<Database> operator()(const QStringList &fixtures, const QString &extraSql = {})
    {
        return openAccountSet(m_dir.filePath(QStringLiteral("%1%2.cfz").arg(m_prefix).arg(++m_counter)), fixtures,
                              extraSql);
    }

private:
    QTemporaryDir m_dir;
    QString m_prefix;
    int m_counter = 0;
};

// n ticked balances numbered 0001.. with receivable i * 1000 + 0.5 and no
// payable, each with its counterparty in the master.
inline QString tickedBalances(int n)
{
    QString sql;
    for (int i = 1; i <= n; ++i) {
        const QString id = QString::number(i);
        const QString no = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString money = QString::number(i * 1000) + QStringLiteral(".5");
        sql += QStringLiteral("INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES (")
               + id + QStringLiteral(", '客户") + id + QStringLiteral("', '地址") + id + QStringLiteral("', '邮编")
               + id + QStringLiteral("', '联系人") + id + QStringLiteral("', 0);\n");
        sql += QStringLiteral("INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2) VALUES (1, '")
               + no + QStringLiteral("', ") + id + QStringLiteral(", '客户") + id + QStringLiteral("', ") + money
               + QStringLiteral(", NULL);\n");
    }
    return sql;
}

// A 40-row letter template of 10 used columns: placeholders in rows 1 to 10, a
// 3 x 2 span at (2, 5), a bold first row, and a text in row 40 so that no row
// of the last letter is empty. With bankMarkers: the deposit marker row 20 and
// the loan marker row 30 (written with blanks around it), a 2-column span at
// (3, 20).
inline Sheet letterTemplate(bool bankMarkers = false)
{
    Sheet s(12, 40);
    s.setCellText(1, 1, QStringLiteral("编号：{发函编号}"));
    s.setCellText(6, 1, QStringLiteral("{事务所名称}"));
    s.setFontBold(SheetRange(1, 1, 10, 1), true);
    s.setCellText(1, 2, QStringLiteral("{客户名称}"));
    s.setCellText(2, 3, QStringLiteral("致：{客户名称}（{发函编号}）"));
    s.setCellText(2, 5, QStringLiteral("{公司名称}截至{截止日期}"));
    s.addCellSpan(2, 5, 3, 2);
    s.setCellText(1, 10, QStringLiteral("应收 {应收款数}"));
    s.setCellText(2, 10, QStringLiteral("应付 {应付款数}"));
    s.setCellText(3, 10, QStringLiteral("{备注}"));
    s.setCellText(10, 10, QStringLiteral("{未知}"));
    s.setCellText(1, 40, QStringLiteral("第四十行"));
    s.setRowHeight(40, 500);
    if (bankMarkers) {
        const QStringList deposit{"存款行", "{帐户名称}", "{银行帐号}", "", "{币种}", "{余额}", "{利率}", "{备注}",
                                  "{客户名称}"};
        for (int c = 0; c < deposit.size(); ++c)
            s.setCellText(c + 1, 20, deposit[c]);
        s.addCellSpan(3, 20, 2, 1);
        s.setCellBorder(SheetRange(2, 20, 10, 20), BorderMask::All);
        const QStringList loan{" 贷款行  ", "{帐户帐号}", "{币种}", "{余额}", "{借款日期}", "{还款日期}", "{利率}",
                               "{未付利息}", "{借款条件}", "{备注}"};
        for (int c = 0; c < loan.size(); ++c)
            s.setCellText(c + 1, 30, loan[c]);
    }
    return s;
}

// Everything a run writes, as text: sizes, widths, row attributes, texts,
// effective style indices and spans.
inline QString signature(const Sheet &s)
{
    QStringList out;
    out << QStringLiteral("size %1 x %2").arg(s.columnCount()).arg(s.rowCount());
    QStringList widths;
    for (int c = 1; c <= s.columnCount(); ++c)
        widths << QString::number(s.columnWidth(c));
    out << widths.join(u',');
    for (int r = 1; r <= s.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= s.columnCount(); ++c)
            cells << s.cellText(c, r) + u'#' + QString::number(s.cellStyleIndex(c, r));
        out << QStringLiteral("%1 h%2 %3%4 %5")
                   .arg(r)
                   .arg(s.rowHeight(r))
                   .arg(s.isRowHidden(r) ? "H" : "-")
                   .arg(s.rowPageBreak(r) ? "B" : "-")
                   .arg(cells.join(u'|'));
    }
    for (const SheetSpan &sp : s.spans())
        out << QStringLiteral("span %1,%2 %3x%4").arg(sp.col).arg(sp.row).arg(sp.cols).arg(sp.rows);
    return out.join(u'\n');
}

inline std::vector<int> hiddenRows(const Sheet &s)
{
    std::vector<int> rows;
    for (int r = 1; r <= s.rowCount(); ++r)
        if (s.isRowHidden(r))
            rows.push_back(r);
    return rows;
}

inline std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

} // namespace LetterTestSupport
