#include "letters/RecordFields.h"

#include "data/Recordset.h"
#include "letters/LetterValues.h"
#include "letters/MergeMap.h"

namespace {

using Rule = RecordFields::Rule;
using C = RecordFields::Conversion;

const std::vector<Rule> engagementRules = {
    {u"事务所地址", "Address", C::Text},
    {u"截止日期", "BusinessYear", C::Text},
    {u"公司名称", "ClientName", C::Text},
    {u"事务所联系人", "Contact", C::Text},
    {u"事务所传真", "Fax", C::Text},
    {u"事务所名称", "FirmName", C::Text},
    {u"事务所电话", "Tel", C::Text},
    {u"事务所邮编", "Zip", C::Text},
    {u"事务所邮箱", "Email", C::Text, 0, true},
    {u"询证费用帐户", "FeeAccount", C::Text, 0, true},
};

const std::vector<Rule> counterpartyLetterRules = {
    {u"客户名称", "ClientName", C::Text},
    {u"应付款数", "Moeny2", C::Amount},
    {u"应收款数", "Money1", C::Amount},
    {u"发函编号", "No", C::Text},
    {u"备注", "Note", C::Text},
};

// The balance row's own name, not the master's: both tables have a ClientName.
const std::vector<Rule> counterpartyEnvelopeRules = {
    {u"客户名称", "ARAP.ClientName", C::Text},
    {u"应付款数", "ARAP.Moeny2", C::Amount},
    {u"应收款数", "ARAP.Money1", C::Amount},
    {u"发函编号", "ARAP.No", C::Text},
    {u"备注", "ARAP.Note", C::Text},
    {u"邮政编码", "Client.Zip", C::Text},
    {u"客户地址", "Client.Address", C::Text},
    {u"客户联系人", "Client.Receiptor", C::Text},
    // One digit for each of the six boxes an envelope prints the code in.
    {u"邮政编码1", "Client.Zip", C::PostcodeBox, 1},
    {u"邮政编码2", "Client.Zip", C::PostcodeBox, 2},
    {u"邮政编码3", "Client.Zip", C::PostcodeBox, 3},
    {u"邮政编码4", "Client.Zip", C::PostcodeBox, 4},
    {u"邮政编码5", "Client.Zip", C::PostcodeBox, 5},
    {u"邮政编码6", "Client.Zip", C::PostcodeBox, 6},
};

const std::vector<Rule> bankRules = {
    {u"客户名称", "ClientName", C::Text},
    {u"发函编号", nullptr, C::Sequence},
};

const std::vector<Rule> bankEnvelopeRules = {
    {u"客户名称", "ClientName", C::Text},
    {u"发函编号", nullptr, C::Sequence},
    {u"邮政编码", "Zip", C::Text},
    {u"客户地址", "Address", C::Text},
    {u"客户联系人", "Receiptor", C::Text},
    {u"邮政编码1", "Zip", C::PostcodeBox, 1},
    {u"邮政编码2", "Zip", C::PostcodeBox, 2},
    {u"邮政编码3", "Zip", C::PostcodeBox, 3},
    {u"邮政编码4", "Zip", C::PostcodeBox, 4},
    {u"邮政编码5", "Zip", C::PostcodeBox, 5},
    {u"邮政编码6", "Zip", C::PostcodeBox, 6},
};

// The fields after Note came with the standard bank letter.
const std::vector<Rule> depositRules = {
    {u"帐户名称", "AccountName", C::Text},
    {u"银行帐号", "BankAccount", C::Text},
    {u"币种", "CurrencyName", C::Text},
    {u"余额", "Money", C::Amount},
    {u"备注", "Note", C::Text},
    {u"利率", "Rate", C::Text},
    {u"帐户类型", "AccountType", C::Text, 0, true},
    {u"起止日期", "Term", C::Text, 0, true},
    {u"资金归集", "Pooled", C::Text, 0, true},
    {u"使用限制", "Restriction", C::Text, 0, true},
};

// Loan amounts and unpaid interest read as deposit amounts do ("#,##0.00";
// an interest typed as words stays as typed); rates as entered.
const std::vector<Rule> loanRules = {
    {u"帐户帐号", "BankAccount", C::Text},
    {u"币种", "CurrencyName", C::Text},
    {u"还款日期", "EndDate", C::Text},
    {u"未付利息", "Interest", C::Amount},
    {u"借款条件", "LoadCondition", C::Text},
    {u"余额", "Money", C::Amount},
    {u"备注", "Note", C::Text},
    {u"利率", "Rate", C::Text},
    {u"借款日期", "StartDate", C::Text},
    {u"抵质押品", "Collateral", C::Text, 0, true},
};

} // namespace

const std::vector<RecordFields::Rule> &RecordFields::rules(Layout layout)
{
    switch (layout) {
    case Layout::Engagement:
        return engagementRules;
    case Layout::CounterpartyLetter:
        return counterpartyLetterRules;
    case Layout::CounterpartyEnvelope:
        return counterpartyEnvelopeRules;
    case Layout::Bank:
        return bankRules;
    case Layout::BankEnvelope:
        return bankEnvelopeRules;
    case Layout::Deposit:
        return depositRules;
    case Layout::Loan:
        return loanRules;
    }
    return engagementRules;
}

RecordFields::RecordFields(Layout layout) : RecordFields(rules(layout)) {}

RecordFields::RecordFields(const std::vector<Rule> &rules) : m_rules(rules)
{
    for (const Rule &rule : m_rules) {
        m_names.push_back(QString::fromUtf16(rule.placeholder));
        m_placeholders.push_back(MergeMap::placeholderOf(m_names.back()));
    }
}

Result<> RecordFields::bind(const Recordset &rs)
{
    m_columns.assign(m_rules.size(), -1);
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const Rule &rule = m_rules[i];
        if (!rule.field)
            continue;
        const QString name = QString::fromLatin1(rule.field);
        const int column = rs.fieldIndex(name);
        if (column < 0 && rule.optional)
            continue;
        if (column < 0) {
            m_bound = false;
            return rs.requireFields({name});
        }
        m_columns[i] = column;
    }
    m_bound = true;
    return {};
}

void RecordFields::fill(MergeMap &map, const Recordset &rs, int sequence) const
{
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const Rule &rule = m_rules[i];
        const QString &name = m_names[i];
        const QString &placeholder = m_placeholders[i];
        if (rule.field && m_columns[i] < 0) { // an optional field the record set lacks
            map.add(name, placeholder, QString());
            continue;
        }
        switch (rule.conversion) {
        case Conversion::Text:
            map.add(name, placeholder, rs.text(m_columns[i]));
            break;
        case Conversion::Amount:
            map.add(name, placeholder, LetterValues::amount(rs.text(m_columns[i])));
            break;
        case Conversion::Sequence:
            map.add(name, placeholder, LetterValues::sequence(sequence));
            break;
        case Conversion::PostcodeBox:
            map.add(name, placeholder, LetterValues::postcodeBox(rs.text(m_columns[i]), rule.position));
            break;
        }
    }
}
