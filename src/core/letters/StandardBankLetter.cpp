// The bank confirmation letter in the standard format (格式一): the company
// states every item from its own records, fourteen items in all, and every
// item is either listed or struck through, as banks accept them.
#include "data/BankItemTables.h"
#include "letters/TemplateBuilder.h"
#include "letters/TemplateWriter.h"

namespace {

using namespace TemplateWriter;

// Columns: a narrow gutter for the marker texts, then twelve equal columns
// that every table divides among its own columns.
constexpr int Gutter = 300;
constexpr int GridColumns = 12;
constexpr int GridWidth = 840;
constexpr int FirstColumn = 2;
constexpr int LastColumn = FirstColumn + GridColumns - 1;

struct Column
{
    int width; // grid columns
    const char16_t *header;
    const char16_t *value;
    HAlign align = HAlign::Center;
    // Dates and amounts shrink to fit rather than break in the middle.
    bool wrap = true;
};

class ItemWriter
{
public:
    explicit ItemWriter(Writer &w) : m_w(w) {}

    // The item's heading, its table's header row and its marker row.
    void item(const QString &heading, const QString &marker, const QList<Column> &columns)
    {
        title(heading);
        QList<std::pair<int, int>> groups;
        QStringList headers;
        QStringList values;
        QList<Look> looks;
        int c = FirstColumn;
        for (const Column &col : columns) {
            groups.append({c, c + col.width - 1});
            c += col.width;
            headers << QString::fromUtf16(col.header);
            values << QString::fromUtf16(col.value);
            Look look = cell().aligned(col.align);
            look.wrap = col.wrap;
            looks << look;
        }
        Q_ASSERT(c == LastColumn + 1);
        m_w.row(440);
        m_w.tableRow(groups, headers, {cell().bolded().aligned(HAlign::Center)});
        line(marker, groups, values, looks);
    }

    // An item whose one column is the whole width and has no header row.
    void wideItem(const QString &heading, const QString &marker, const QString &value)
    {
        title(heading);
        line(marker, {{FirstColumn, LastColumn}}, {value}, {cell().aligned(HAlign::Left)});
    }

    void title(const QString &text)
    {
        m_w.row(380);
        m_w.put(FirstColumn, LastColumn, text, Look().withSize(10.5).bolded().wrappedCell());
    }

private:
    static Look cell() { return Look().withSize(8).wrappedCell(); }

    void line(const QString &marker, const QList<std::pair<int, int>> &groups, const QStringList &values,
              const QList<Look> &looks)
    {
        m_w.row(400);
        m_w.put(1, 1, marker, Look().withSize(7));
        m_w.tableRow(groups, values, looks);
    }

    Writer &m_w;
};

QString heading(const char *table)
{
    return TemplateBuilder::bankItemHeading(*BankItemTables::find(QString::fromLatin1(table)));
}

constexpr HAlign L = HAlign::Left;
constexpr HAlign R = HAlign::Right;
constexpr HAlign M = HAlign::Center;

void items(ItemWriter &w)
{
    w.item(QStringLiteral("1．银行存款"), QStringLiteral("第1项"),
           {{1, u"帐户名称", u"{帐户名称}", L},
            {2, u"银行帐号", u"{银行帐号}", L},
            {1, u"币种", u"{币种}"},
            {1, u"利率", u"{利率}"},
            {1, u"帐户类型", u"{帐户类型}"},
            {1, u"余额", u"{余额}", R, false},
            // Two dates with "至" between them: room for each date on a line.
            {2, u"起止日期", u"{起止日期}"},
            {1, u"是否属于资金归集帐户", u"{资金归集}"},
            {1, u"是否存在冻结、担保或其他使用限制", u"{使用限制}", L},
            {1, u"备注", u"{备注}", L}});
    w.item(QStringLiteral("2．银行借款"), QStringLiteral("第2项"),
           {{1, u"借款人名称", u"{公司名称}", L},
            {2, u"借款帐号", u"{帐户帐号}", L},
            {1, u"币种", u"{币种}"},
            {2, u"余额", u"{余额}", R, false},
            {1, u"借款日期", u"{借款日期}", M, false},
            {1, u"到期日期", u"{还款日期}", M, false},
            {1, u"利率", u"{利率}"},
            {2, u"抵（质）押品/担保人", u"{抵质押品}", L},
            {1, u"备注", u"{备注}", L}});
    w.item(heading("BankClosed"), QStringLiteral("第3项"),
           {{3, u"帐户名称", u"{帐户名称}", L},
            {3, u"银行帐号", u"{银行帐号}", L},
            {3, u"币种", u"{币种}"},
            {3, u"注销帐户日", u"{注销日期}", M, false}});
    const auto entrust = [&](const QString &heading, const QString &marker, const char16_t *party,
                             const char16_t *partyValue) {
        w.item(heading, marker,
               {{1, u"帐户名称", u"{帐户名称}", L},
                {2, u"银行结算帐号", u"{结算帐号}", L},
                {2, party, partyValue, L},
                {1, u"币种", u"{币种}"},
                {1, u"利率", u"{利率}"},
                {2, u"余额", u"{余额}", R, false},
                {2, u"贷款起止日期", u"{起始日期}至{到期日期}"},
                {1, u"备注", u"{备注}", L}});
    };
    entrust(heading("BankEntrustLend"), QStringLiteral("第4项"), u"资金借入方",
            u"{资金借入方}");
    entrust(heading("BankEntrustBorrow"), QStringLiteral("第5项"), u"资金借出方",
            u"{资金借出方}");
    w.title(QStringLiteral("6．担保"));
    const QList<Column> guarantee{{2, u"被担保人", u"{被担保人}", L},
                                  {1, u"担保方式", u"{担保方式}"},
                                  {1, u"币种", u"{币种}"},
                                  {2, u"担保余额", u"{担保余额}", R, false},
                                  {2, u"担保到期日", u"{担保到期日}", M, false},
                                  {2, u"担保合同编号", u"{担保合同编号}", L},
                                  {2, u"备注", u"{备注}", L}};
    w.item(heading("BankGuaranteeGiven"), QStringLiteral("第6项(1)"),
           guarantee);
    w.item(heading("BankGuaranteeReceived"), QStringLiteral("第6项(2)"), guarantee);
    w.item(heading("BankAcceptance"), QStringLiteral("第7项"),
           {{2, u"汇票号码", u"{汇票号码}", L},
            {2, u"结算帐户帐号", u"{结算帐号}", L},
            {1, u"币种", u"{币种}"},
            {2, u"票面金额", u"{票面金额}", R, false},
            {1, u"出票日", u"{出票日}", M, false},
            {1, u"到期日", u"{到期日}", M, false},
            {3, u"抵（质）押品", u"{抵质押品}", L}});
    w.item(heading("BankDiscount"), QStringLiteral("第8项"),
           {{2, u"汇票号码", u"{汇票号码}", L},
            {1, u"承兑人名称", u"{承兑人}", L},
            {1, u"币种", u"{币种}"},
            {2, u"票面金额", u"{票面金额}", R, false},
            {1, u"出票日", u"{出票日}", M, false},
            {1, u"到期日", u"{到期日}", M, false},
            {1, u"贴现日", u"{贴现日}", M, false},
            {1, u"贴现率", u"{贴现率}"},
            {2, u"贴现净额", u"{贴现净额}", R, false}});
    w.item(heading("BankCollection"), QStringLiteral("第9项"),
           {{2, u"汇票号码", u"{汇票号码}", L},
            {3, u"承兑人名称", u"{承兑人}", L},
            {1, u"币种", u"{币种}"},
            {2, u"票面金额", u"{票面金额}", R, false},
            {2, u"出票日", u"{出票日}", M, false},
            {2, u"到期日", u"{到期日}", M, false}});
    w.item(heading("BankCredit"), QStringLiteral("第10项"),
           {{2, u"信用证号码", u"{信用证号码}", L},
            {3, u"受益人", u"{受益人}", L},
            {1, u"币种", u"{币种}"},
            {2, u"信用证金额", u"{信用证金额}", R, false},
            {2, u"到期日", u"{到期日}", M, false},
            {2, u"未使用金额", u"{未使用金额}", R, false}});
    w.item(heading("BankForex"), QStringLiteral("第11项"),
           {{1, u"类别", u"{类别}"},
            {3, u"合约号码", u"{合约号码}", L},
            {2, u"买卖币种", u"{买卖币种}"},
            {2, u"未履行的合约买卖金额", u"{合约金额}", R, false},
            {2, u"汇率", u"{汇率}"},
            {2, u"交收日期", u"{交收日期}", M, false}});
    w.item(heading("BankCustody"), QStringLiteral("第12项"),
           {{4, u"证券或其他产权文件名称", u"{证券名称}", L},
            {3, u"证券或其他产权文件代码", u"{证券代码}", L},
            {2, u"数量", u"{数量}", R, false},
            {3, u"金额", u"{金额}", R, false}});
    w.item(heading("BankWealth"), QStringLiteral("第13项"),
           {{2, u"产品名称", u"{产品名称}", L},
            {1, u"产品类型（封闭式/开放式）", u"{产品类型}"},
            {1, u"币种", u"{币种}"},
            {2, u"持有份额", u"{持有份额}", R, false},
            {1, u"产品净值", u"{产品净值}", R, false},
            {1, u"购买日", u"{购买日}", M, false},
            {1, u"到期日", u"{到期日}", M, false},
            {3, u"是否用于担保或存在其他使用限制", u"{使用限制}", L}});
    w.wideItem(heading("BankOtherMatter"), QStringLiteral("第14项"), QStringLiteral("{其他事项}"));
}

} // namespace

namespace TemplateBuilder {

QString bankItemHeading(const BankItemTables::Table &item)
{
    const QString number = QString::fromLatin1(item.number);
    const QString title = QString::fromUtf16(item.title);
    // Item 6 has one heading of its own ("6．担保") over its two parts.
    const qsizetype part = number.indexOf(QLatin1Char('('));
    if (part >= 0)
        return QStringLiteral("（%1）").arg(number.mid(part + 1).chopped(1)) + title;
    return number + QStringLiteral("．") + title;
}

Sheet bankLetterStandard()
{
    Sheet s(LastColumn, 0);
    Writer w(s);
    const Look body = Look().withSize(10.5);

    w.row(330);
    w.put(9, LastColumn, QStringLiteral("编号：{发函编号}"), body.aligned(HAlign::Right));
    w.row(700);
    w.put(FirstColumn, LastColumn, QStringLiteral("银行询证函"), Look{Kai, 22, true, HAlign::Center});
    w.row(400);
    w.put(FirstColumn, LastColumn, QStringLiteral("{客户名称}："), body.withSize(12).bolded().wrappedCell());
    w.row(1240);
    w.put(FirstColumn, LastColumn,
          QStringLiteral("　　本公司聘请的{事务所名称}正在对本公司截至{截止日期}的财务报表进行审计。按照中国注册会计师"
                         "审计准则的要求，应当询证本公司与贵行相关的信息。下列第1至14项信息出自本公司的记录：如与"
                         "贵行记录相符，请在本函下方“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符"
                         "项目及具体内容；本公司与贵行之间如有本函未列出的其他重要信息，也请在“信息不符”处列明。"
                         "标有“/”的项目，本公司与贵行之间没有该项业务。"),
          body.wrapped());
    w.row(820);
    w.put(FirstColumn, LastColumn,
          QStringLiteral("　　本公司谨授权贵行将回函直接寄至{事务所名称}，或以电子方式发送至{事务所邮箱}；"
                         "本函的询证费用请从本公司帐户{询证费用帐户}中扣收。"),
          body.wrapped());
    w.row(340);
    w.put(FirstColumn, LastColumn, QStringLiteral("回函地址：{事务所地址}"), body.wrappedCell());
    w.row(340);
    w.put(FirstColumn, 5, QStringLiteral("联系人：{事务所联系人}"), body);
    w.put(6, 9, QStringLiteral("电话：{事务所电话}"), body);
    w.put(10, LastColumn, QStringLiteral("传真：{事务所传真}"), body);
    w.row(340);
    w.put(FirstColumn, 5, QStringLiteral("邮政编码：{事务所邮编}"), body);
    w.put(6, LastColumn, QStringLiteral("电子邮箱：{事务所邮箱}"), body);
    w.row(200);
    w.row(360);
    w.put(FirstColumn, LastColumn,
          QStringLiteral("截至{截止日期}，本公司与贵行相关的信息列示如下（金额单位：各币种元）："), body);

    ItemWriter itemWriter(w);
    items(itemWriter);

    w.row(300);
    w.row(360);
    w.put(FirstColumn, LastColumn,
          QStringLiteral("　　本函仅用于核对上述信息，并非催收或结算款项。"),
          body.wrappedCell());
    companySeal(w, 380, 8, LastColumn, body);
    w.row(200);
    replyHeading(w, 360, 360, FirstColumn, LastColumn, QStringLiteral("以下由被询证银行填写"), body.withSize(9), body);
    replyBoxes(w, FirstColumn, 7, 8, LastColumn, QStringLiteral("2．信息不符，请列明不符项目及具体内容："),
               QStringLiteral("（银行盖章）"), QStringLiteral("经办人：　　　　　复核人："), body, 480);

    QList<int> widths{Gutter};
    for (int c = 0; c < GridColumns; ++c)
        widths << GridWidth;
    finish(s, widths);
    letterFooter(s);
    return s;
}

} // namespace TemplateBuilder
