#include "letters/BankLineKinds.h"

#include "data/BankItemTables.h"
#include "data/Statements.h"

#include <map>

namespace {

using Rule = RecordFields::Rule;
using C = RecordFields::Conversion;

// The line placeholders of items 3 to 14, by table.
const std::map<QString, std::vector<Rule>> &itemRules()
{
    static const std::vector<Rule> entrustCommon = {
        {u"帐户名称", "AccountName", C::Text},
        {u"结算帐号", "SettleAccount", C::Text},
        {u"币种", "CurrencyName", C::Text},
        {u"利率", "Rate", C::Text},
        {u"余额", "Money", C::Amount},
        {u"起始日期", "StartDate", C::Text},
        {u"到期日期", "EndDate", C::Text},
        {u"备注", "Note", C::Text},
    };
    auto entrust = [&](const char16_t *otherParty) {
        std::vector<Rule> r = entrustCommon;
        r.insert(r.begin() + 2, Rule{otherParty, "OtherParty", C::Text});
        return r;
    };
    static const std::vector<Rule> guarantee = {
        {u"被担保人", "Guaranteed", C::Text},
        {u"担保方式", "GuaranteeForm", C::Text},
        {u"币种", "CurrencyName", C::Text},
        {u"担保余额", "Money", C::Amount},
        {u"担保到期日", "EndDate", C::Text},
        {u"担保合同编号", "ContractNo", C::Text},
        {u"备注", "Note", C::Text},
    };
    static const std::vector<Rule> bill = {
        {u"汇票号码", "BillNo", C::Text},
        {u"承兑人", "Acceptor", C::Text},
        {u"币种", "CurrencyName", C::Text},
        {u"票面金额", "Money", C::Amount},
        {u"出票日", "IssueDate", C::Text},
        {u"到期日", "DueDate", C::Text},
    };
    auto discount = [&] {
        std::vector<Rule> r = bill;
        r.push_back({u"贴现日", "DiscountDate", C::Text});
        r.push_back({u"贴现率", "DiscountRate", C::Text});
        r.push_back({u"贴现净额", "NetAmount", C::Amount});
        return r;
    };
    static const std::map<QString, std::vector<Rule>> rules = {
        {QStringLiteral("BankClosed"),
         {{u"帐户名称", "AccountName", C::Text},
          {u"银行帐号", "BankAccount", C::Text},
          {u"币种", "CurrencyName", C::Text},
          {u"注销日期", "CloseDate", C::Text}}},
        {QStringLiteral("BankEntrustLend"), entrust(u"资金借入方")},
        {QStringLiteral("BankEntrustBorrow"), entrust(u"资金借出方")},
        {QStringLiteral("BankGuaranteeGiven"), guarantee},
        {QStringLiteral("BankGuaranteeReceived"), guarantee},
        {QStringLiteral("BankAcceptance"),
         {{u"汇票号码", "BillNo", C::Text},
          {u"结算帐号", "SettleAccount", C::Text},
          {u"币种", "CurrencyName", C::Text},
          {u"票面金额", "Money", C::Amount},
          {u"出票日", "IssueDate", C::Text},
          {u"到期日", "DueDate", C::Text},
          {u"抵质押品", "Collateral", C::Text}}},
        {QStringLiteral("BankDiscount"), discount()},
        {QStringLiteral("BankCollection"), bill},
        {QStringLiteral("BankCredit"),
         {{u"信用证号码", "CreditNo", C::Text},
          {u"受益人", "Beneficiary", C::Text},
          {u"币种", "CurrencyName", C::Text},
          {u"信用证金额", "Money", C::Amount},
          {u"到期日", "DueDate", C::Text},
          {u"未使用金额", "Unused", C::Amount}}},
        {QStringLiteral("BankForex"),
         {{u"类别", "Category", C::Text},
          {u"合约号码", "ContractNo", C::Text},
          {u"买卖币种", "CurrencyName", C::Text},
          {u"合约金额", "Money", C::Amount},
          {u"汇率", "ExchangeRate", C::Text},
          {u"交收日期", "SettleDate", C::Text}}},
        {QStringLiteral("BankCustody"),
         {{u"证券名称", "SecurityName", C::Text},
          {u"证券代码", "SecurityCode", C::Text},
          {u"数量", "Quantity", C::Text},
          {u"金额", "Money", C::Amount}}},
        {QStringLiteral("BankWealth"),
         {{u"产品名称", "ProductName", C::Text},
          {u"产品类型", "ProductType", C::Text},
          {u"币种", "CurrencyName", C::Text},
          {u"持有份额", "Shares", C::Text},
          {u"产品净值", "NetValue", C::Text},
          {u"购买日", "BuyDate", C::Text},
          {u"到期日", "DueDate", C::Text},
          {u"使用限制", "Restricted", C::Text}}},
        {QStringLiteral("BankOtherMatter"), {{u"其他事项", "Matter", C::Text}}},
    };
    return rules;
}

std::vector<BankLineKind> makeKinds()
{
    std::vector<BankLineKind> kinds;
    const auto &deposit = RecordFields::rules(RecordFields::Layout::Deposit);
    const auto &loan = RecordFields::rules(RecordFields::Layout::Loan);
    using S = BankLineKind::Source;
    kinds.push_back({QStringLiteral("存款行"), S::Deposits, nullptr, QStringLiteral("无存款"), {}, false, &deposit});
    kinds.push_back({QStringLiteral("贷款行"), S::Loans, nullptr, QStringLiteral("无贷款"), {}, false, &loan});
    const QString strike = BankLineKinds::strike();
    kinds.push_back({QStringLiteral("第1项"), S::Deposits, nullptr, {}, strike, true, &deposit});
    kinds.push_back({QStringLiteral("第2项"), S::Loans, nullptr, {}, strike, true, &loan});
    for (const BankItemTables::Table &t : BankItemTables::all()) {
        const QString number = QString::fromLatin1(t.number);
        // Item 14 without a line reads "无": nothing else to report.
        const QString empty = number == QLatin1String("14") ? QStringLiteral("无") : strike;
        // "6(1)" is marked "第6项(1)".
        const qsizetype part = number.indexOf(QLatin1Char('('));
        const QString marker = part < 0 ? QStringLiteral("第%1项").arg(number)
                                        : QStringLiteral("第%1项%2").arg(number.left(part), number.mid(part));
        kinds.push_back({marker, S::Item, &t, {}, empty, true,
                         &itemRules().at(QString::fromLatin1(t.name))});
    }
    return kinds;
}

} // namespace

QString BankLineKind::allStatement() const
{
    switch (source) {
    case Source::Deposits:
        return QString::fromUtf8(Statements::SelectAllBankSavingLines);
    case Source::Loans:
        return QString::fromUtf8(Statements::SelectAllBankLoanLines);
    case Source::Item:
        break;
    }
    return BankItemTables::allLinesStatement(*item);
}

namespace BankLineKinds {

const std::vector<BankLineKind> &all()
{
    static const std::vector<BankLineKind> kinds = makeKinds();
    return kinds;
}

const BankLineKind *ofMarker(const QString &markerText)
{
    const QString trimmed = markerText.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    for (const BankLineKind &k : all())
        if (k.marker == trimmed)
            return &k;
    return nullptr;
}

} // namespace BankLineKinds
