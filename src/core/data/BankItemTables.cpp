#include "data/BankItemTables.h"

#include "data/Database.h"

namespace BankItemTables {

const std::vector<Table> &all()
{
    static const std::vector<Table> tables = {
        {"3", u"注销帐户", u"本期内在贵行注销的帐户", "BankClosed", "ClosedID"},
        {"4", u"委托贷款（委托人）", u"本公司作为委托人、经贵行发放的委托贷款", "BankEntrustLend", "EntrustID"},
        {"5", u"委托贷款（借款人）", u"本公司作为借款人、经贵行取得的委托贷款", "BankEntrustBorrow", "EntrustID"},
        {"6(1)", u"对外担保", u"本公司为其他单位提供的、以贵行为担保受益人的担保", "BankGuaranteeGiven",
         "GuaranteeID"},
        {"6(2)", u"银行担保", u"贵行为本公司提供的担保（如保函、备用信用证）", "BankGuaranteeReceived",
         "GuaranteeID"},
        {"7", u"银行承兑汇票", u"本公司为出票人、由贵行承兑而尚未支付的银行承兑汇票", "BankAcceptance", "BillID"},
        {"8", u"贴现汇票", u"本公司向贵行贴现而尚未到期的商业汇票", "BankDiscount", "BillID"},
        {"9", u"托收汇票", u"本公司为持票人、由贵行托收的商业汇票", "BankCollection", "BillID"},
        {"10", u"信用证", u"本公司为申请人、由贵行开立而尚未履行完毕的不可撤销信用证", "BankCredit", "CreditID"},
        {"11", u"外汇合约", u"本公司与贵行之间尚未履行完毕的外汇买卖合约", "BankForex", "ContractID"},
        {"12", u"托管证券", u"本公司存放于贵行托管的证券或其他产权文件", "BankCustody", "CustodyID"},
        {"13", u"理财产品", u"本公司购买的、由贵行发行而尚未到期的理财产品", "BankWealth", "ProductID"},
        {"14", u"其他事项", u"其他", "BankOtherMatter", "MatterID"},
    };
    return tables;
}

const Table *find(const QString &name)
{
    for (const Table &t : all())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString linesStatement(const Table &table)
{
    return QStringLiteral("SELECT * FROM %1 WHERE BankID=? ORDER BY %2")
        .arg(QLatin1String(table.name), QLatin1String(table.key));
}

QString allLinesStatement(const Table &table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY BankID, %2")
        .arg(QLatin1String(table.name), QLatin1String(table.key));
}

QString hasLineCondition(const Table &table)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.BankID = Client.ClientID)").arg(QLatin1String(table.name));
}

std::vector<const Table *> present(Database &db)
{
    std::vector<const Table *> out;
    if (!db.isOpen())
        return out;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    for (; rs.isOpen() && !rs.eof(); rs.moveNext())
        names << rs.text(0);
    for (const Table &t : all())
        if (names.contains(QLatin1String(t.name), Qt::CaseInsensitive))
            out.push_back(&t);
    return out;
}

QStringList lineConditions(Database &db)
{
    QStringList out;
    for (const Table *t : present(db))
        out << hasLineCondition(*t);
    return out;
}

} // namespace BankItemTables
