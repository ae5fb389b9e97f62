#include "letters/TemplateBuilder.h"
#include "letters/TemplateWriter.h"

#include <QStringList>

namespace {

using namespace TemplateWriter;

// The envelope's grid: a gutter, six post code boxes with a gap column after
// each but the last, the open middle, the stamp box and a gutter.
constexpr int EnvelopePostcodeBoxes = 6;
constexpr int EnvelopeColumns = 1 + 2 * EnvelopePostcodeBoxes - 1 + 3;
constexpr int EnvelopeBoxWidth = 480;  // about 8.5 mm
constexpr int EnvelopeBoxGap = 120;    // about 2 mm
constexpr int EnvelopeStampWidth = 1300;

// The row of post code boxes at the top left, one digit of the addressee's
// code in each ({邮政编码1} to {邮政编码6}), and a row of room under it. The
// boxes sit in every other column from column 2. Returns the boxes' row.
int envelopePostcodeBoxes(Writer &w, Sheet &s)
{
    const int row = w.row(620);
    const Look digit{Song, 14, false, HAlign::Center, VAlign::Center};
    for (int box = 1; box <= EnvelopePostcodeBoxes; ++box) {
        const int col = 2 * box;
        w.put(col, col, QStringLiteral("{邮政编码%1}").arg(box), digit);
        s.setCellBorder(SheetRange(col, row, col, row), BorderMask::All);
    }
    w.row(680);
    return row;
}

// The stamp box at the top right: the last column inside the gutter over the
// rows from top to the current one.
void envelopeStampBox(Writer &w, Sheet &s, int top, int col)
{
    const int bottom = w.current();
    w.style(col, top, col, bottom, Look{Song, 9, false, HAlign::Center, VAlign::Center, true});
    s.addCellSpan(col, top, 1, bottom - top + 1);
    s.setCellText(col, top, QStringLiteral("贴邮票处"));
    w.box(col, top, col, bottom);
}

} // namespace

namespace TemplateBuilder {

SheetPrintSettings printSettings()
{
    SheetPrintSettings p;
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
    p.orientation = PrintOrientation::Portrait;
    p.printColHeaders = false;
    p.printRowHeaders = false;
    p.printGrid = false;
    p.printBorder = false;
    p.printUsedAreaOnly = false;
    p.printColor = true;
    p.printShadows = false;
    p.printType = 1;
    return p;
}

Sheet counterpartyLetter()
{
    // Eight columns of 1300 twips: 10,400 of the 11,042 that A4 leaves
    // between margins of 0.3 inch, with room for the run's narrow last column.
    Sheet s(8, 0);
    Writer w(s);
    const Look body;
    const Look table = body.withSize(10.5);

    w.row(360);
    w.put(5, 8, QStringLiteral("编号：{发函编号}"), body.withSize(10.5).aligned(HAlign::Right));
    w.row(760);
    w.put(1, 8, QStringLiteral("企业询证函"), Look{Kai, 22, true, HAlign::Center});
    w.row(460);
    w.put(1, 8, QStringLiteral("{客户名称}："), body.bolded().wrappedCell());
    w.row(1800);
    w.put(1, 8,
          QStringLiteral("　　{公司名称}（以下简称“本公司”）聘请的{事务所名称}正在对本公司截至{截止日期}的财务报表"
                         "进行审计。按照中国注册会计师审计准则的要求，需要向贵公司询证本公司与贵公司之间的往来款项。"
                         "下列数据摘自本公司账簿记录：如与贵公司的记录相符，请在本函下方“信息证明无误”处签章证明；"
                         "如有不符，请在“信息不符”处列明不符的项目和金额。如存在与本公司有关的其他往来事项，"
                         "也请一并注明。回函请直接寄至{事务所名称}。"),
          body.wrapped());
    firmContacts(w, 380, 1, 2, 4, 6, 8, body.withSize(10.5));
    w.row(240);
    w.row(420);
    w.put(1, 5, QStringLiteral("1．本公司与贵公司的往来款项列示如下："), body);
    w.put(6, 8, QStringLiteral("金额单位：人民币元"), table.aligned(HAlign::Right));
    const QList<std::pair<int, int>> columns{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    w.row(480);
    w.tableRow(columns, {"截止日期", "贵公司欠", "欠贵公司", "备注"}, {table.bolded().aligned(HAlign::Center)});
    w.row(640);
    w.tableRow(columns, {"{截止日期}", "{应收款数}", "{应付款数}", "{备注}"},
               {table.aligned(HAlign::Center), table.aligned(HAlign::Right), table.aligned(HAlign::Right),
                table.wrappedCell().aligned(HAlign::Center)});
    w.row(240);
    w.row(420);
    w.put(1, 8, QStringLiteral("2．其他事项："), body);
    w.row(440);
    w.underline(1, 8);
    w.row(440);
    w.underline(1, 8);
    w.row(240);
    w.row(820);
    w.put(1, 8,
          QStringLiteral("　　本函仅为核对账目之用，并非催收款项。截止日期之后已经支付或收到的款项，"
                         "请不必在本函中考虑，仍按截止日期的余额予以确认。"),
          body.wrapped());
    w.row(420);
    companySeal(w, 420, 5, 8, body);
    w.row(300);
    replyHeading(w, 400, 420, 1, 8, QStringLiteral("以下由被询证单位填写"), table, body);
    replyBoxes(w, 1, 4, 5, 8, QStringLiteral("2．信息不符，请列明不符的项目及具体内容："),
               QStringLiteral("（公司盖章）"), QStringLiteral("经办人："), body, 720);

    finish(s, {1300, 1300, 1300, 1300, 1300, 1300, 1300, 1300});
    letterFooter(s);
    return s;
}

Sheet bankLetterBankFills()
{
    // Column 1 is a narrow gutter that holds the marker texts "存款行" and
    // "贷款行"; the letter itself uses columns 2 to 10, the nine columns of the
    // loan table.
    Sheet s(10, 0);
    Writer w(s);
    const Look body = Look().withSize(10.5);
    const Look table = body.withSize(9);
    const Look head = table.bolded().aligned(HAlign::Center);
    const Look marker = Look().withSize(7);

    w.row(330);
    w.put(7, 10, QStringLiteral("编号：{发函编号}"), body.aligned(HAlign::Right));
    w.row(700);
    w.put(2, 10, QStringLiteral("银行询证函"), Look{Kai, 22, true, HAlign::Center});
    w.row(400);
    w.put(2, 10, QStringLiteral("致：{客户名称}"), body.withSize(12).bolded().wrappedCell());
    w.row(1500);
    w.put(2, 10,
          QStringLiteral("　　{公司名称}（以下简称“本公司”）聘请的{事务所名称}正在对本公司截至{截止日期}的财务报表"
                         "进行审计。按照中国注册会计师审计准则的要求，需要以本公司名义向贵行询证本公司与贵行相关的"
                         "信息。下列第1、2项信息出自本公司的记录：如与贵行的记录相符，请在本函下方“信息证明无误”处"
                         "签章证明；如有不符，请在“信息不符”处列明不符的项目和具体内容。第3至14项请贵行根据记录如实"
                         "填写，如无相关业务，请在该项填写“/”。回函请直接寄至{事务所名称}。"),
          body.wrapped());
    firmContacts(w, 340, 2, 3, 5, 8, 10, body);
    w.row(360);
    w.put(2, 10, QStringLiteral("截至{截止日期}，本公司与贵行相关的信息列示如下："), body);

    w.row(360);
    w.put(2, 10, QStringLiteral("1．银行存款"), body.bolded());
    const QList<std::pair<int, int>> deposit{{2, 3}, {4, 5}, {6, 6}, {7, 7}, {8, 9}, {10, 10}};
    w.row(400);
    w.tableRow(deposit, {"帐户名称", "银行帐号", "币种", "利率", "余额", "备注"}, {head});
    w.row(480);
    w.put(1, 1, QStringLiteral("存款行"), marker);
    w.tableRow(deposit, {"{帐户名称}", "{银行帐号}", "{币种}", "{利率}", "{余额}", "{备注}"},
               {table.wrappedCell().aligned(HAlign::Center), table.wrappedCell(), table.aligned(HAlign::Center),
                table.aligned(HAlign::Center), table.aligned(HAlign::Right), table.wrappedCell()});

    w.row(360);
    w.put(2, 10, QStringLiteral("2．银行借款"), body.bolded());
    QList<std::pair<int, int>> loan;
    for (int c = 2; c <= 10; ++c)
        loan.append({c, c});
    w.row(400);
    w.tableRow(loan, {"借款帐号", "币种", "余额", "借款日期", "还款日期", "利率", "未付利息", "借款条件", "备注"},
               {head});
    w.row(480);
    w.put(1, 1, QStringLiteral("贷款行"), marker);
    w.tableRow(loan,
               {"{帐户帐号}", "{币种}", "{余额}", "{借款日期}", "{还款日期}", "{利率}", "{未付利息}", "{借款条件}",
                "{备注}"},
               {table.wrappedCell().aligned(HAlign::Center), table.aligned(HAlign::Center),
                table.aligned(HAlign::Right), table.aligned(HAlign::Center), table.aligned(HAlign::Center),
                table.aligned(HAlign::Center), table.aligned(HAlign::Right), table.wrappedCell(), table.wrappedCell()});

    const QStringList items{
        QStringLiteral("3．本期内在贵行注销的帐户："),
        QStringLiteral("4．本公司作为委托人、由贵行发放的委托贷款："),
        QStringLiteral("5．本公司作为借款人、经贵行取得的委托贷款："),
        QStringLiteral("6．本公司为他方提供的、以贵行为担保受益人的担保："),
        QStringLiteral("7．本公司向贵行申请开立、尚未支付的银行承兑汇票："),
        QStringLiteral("8．本公司向贵行贴现而尚未到期的商业汇票："),
        QStringLiteral("9．本公司委托贵行代为收款的商业汇票："),
        QStringLiteral("10．本公司向贵行申请开立、尚未履行完毕的不可撤销信用证："),
        QStringLiteral("11．本公司与贵行之间尚未履行完毕的外汇买卖合约："),
        QStringLiteral("12．本公司存放于贵行托管的证券或其他产权文件："),
        QStringLiteral("13．本公司购买的、由贵行发行的尚未到期的理财产品："),
        QStringLiteral("14．其他需要说明的事项："),
    };
    for (const QString &item : items) {
        w.row(330);
        w.put(2, 7, item, body);
        w.underline(8, 10);
    }

    w.row(260);
    companySeal(w, 360, 6, 10, body);
    w.row(200);
    replyHeading(w, 360, 360, 2, 10, QStringLiteral("以下由被询证银行填写"), table, body);
    replyBoxes(w, 2, 5, 6, 10, QStringLiteral("2．信息不符，请列明不符的项目及具体内容（第3至14项如有业务，请列明）："),
               QStringLiteral("（银行盖章）"), QStringLiteral("经办人：　　　　　复核人："), body, 480);

    finish(s, {300, 1500, 1000, 1300, 1100, 1100, 800, 1000, 1100, 1200});
    letterFooter(s);
    return s;
}

Sheet envelope()
{
    // An envelope face of 9,400 by 4,990 twips inside a thin frame: with the
    // empty row that follows every envelope, three of them fill an A4 page,
    // and one fits a DL, ZL or C5 envelope printed landscape.
    //
    // Columns: a gutter, the six post code boxes with narrow gaps between
    // them (2 to 12), the open middle (13), the stamp box (14), a gutter.
    Sheet s(EnvelopeColumns, 0);
    Writer w(s);
    const Look body = Look().withSize(10.5);
    const int last = EnvelopeColumns - 1; // the last column inside the gutters

    const int top = w.row(240);
    const int stampTop = envelopePostcodeBoxes(w, s);
    envelopeStampBox(w, s, stampTop, last);
    // The addressee across the whole width, each row high enough for two
    // lines of a long address or name.
    w.row(680);
    w.put(2, last, QStringLiteral("{客户地址}"), Look().withSize(12).wrappedCell());
    w.row(900);
    w.put(2, last, QStringLiteral("{客户名称}"), Look{Kai, 16, true, HAlign::Center}.wrappedCell());
    w.row(480);
    w.put(2, last, QStringLiteral("{客户联系人}　收"), Look().withSize(14).aligned(HAlign::Center).wrappedCell());
    w.row(160);
    // The sender at the bottom right, the letter number small at the left.
    w.row(330);
    w.put(6, last, QStringLiteral("{事务所地址}"), body.aligned(HAlign::Right));
    w.row(330);
    w.put(6, last, QStringLiteral("{事务所名称}"), body.aligned(HAlign::Right));
    w.row(330);
    w.put(2, 8, QStringLiteral("函证编号：{发函编号}"), body.withSize(9));
    w.put(9, last, QStringLiteral("邮政编码：{事务所邮编}"), body.aligned(HAlign::Right));
    const int bottom = w.row(240);
    w.box(1, top, EnvelopeColumns, bottom);

    QList<int> widths{300};
    for (int box = 1; box <= EnvelopePostcodeBoxes; ++box) {
        widths << EnvelopeBoxWidth;
        if (box < EnvelopePostcodeBoxes)
            widths << EnvelopeBoxGap;
    }
    widths << 4020 << EnvelopeStampWidth << 300;
    finish(s, widths);
    return s;
}

} // namespace TemplateBuilder
