#include "letters/TemplateWriter.h"

#include "letters/TemplateBuilder.h"

namespace TemplateWriter {

void finish(Sheet &s, const QList<int> &widths)
{
    s.setColumnCount(int(widths.size()));
    for (int c = 0; c < widths.size(); ++c)
        s.setColumnWidth(c + 1, widths[c]);
    s.setPrintSettings(TemplateBuilder::printSettings());
    SheetDisplaySettings display = s.displaySettings();
    display.showHorizontalGridLines = true;
    display.showVerticalGridLines = true;
    s.setDisplaySettings(display);
    s.setSelection(SheetRange(1, 1));
    s.setActiveCell(1, 1);
}

// Every page of a letter says which of its pages it is: the numbers count
// the pages between two page breaks, the pages of one letter.
void letterFooter(Sheet &s)
{
    SheetPrintSettings p = s.printSettings();
    p.footer = QStringLiteral("第 &P 页 共 &N 页");
    s.setPrintSettings(p);
}

// The reply section at the foot of a letter: two boxes side by side, the left
// one to confirm, the right one to list differences; each with seal, date
// and the person who handled it.
void replyBoxes(Writer &w, int l1, int l2, int r1, int r2, const QString &differences, const QString &seal,
                const QString &handler, const Look &body, int stampRows)
{
    // Full-width blanks keep the texts off the frame.
    const QString pad = QStringLiteral("　");
    const Look small = body.withSize(10.5);
    const int top = w.row(480);
    w.put(l1, l2, pad + QStringLiteral("1．信息证明无误。"), small.bolded());
    w.put(r1, r2, pad + differences, small.bolded().wrapped());
    w.row(stampRows);
    w.row(stampRows);
    w.put(l1, l2, seal + pad, small.aligned(HAlign::Right));
    w.put(r1, r2, seal + pad, small.aligned(HAlign::Right));
    w.row(380);
    w.put(l1, l2, QStringLiteral("年　　月　　日") + pad, small.aligned(HAlign::Right));
    w.put(r1, r2, QStringLiteral("年　　月　　日") + pad, small.aligned(HAlign::Right));
    const int bottom = w.row(440);
    w.put(l1, l2, pad + handler, small);
    w.put(r1, r2, pad + handler, small);
    w.box(l1, top, l2, bottom);
    w.box(r1, top, r2, bottom);
}

// The firm's return address across columns first to last on a row of its
// own (wrapped: an address of forty characters takes a second line), then
// post code, telephone, fax and contact person side by side, the post code
// and telephone ending at columns zipEnd and phoneEnd, the fax at faxEnd.
void firmContacts(Writer &w, int height, int first, int zipEnd, int phoneEnd, int faxEnd, int last, const Look &look)
{
    w.row(height);
    w.put(first, last, QStringLiteral("回函地址：{事务所地址}"), look.wrappedCell());
    w.row(height);
    w.put(first, zipEnd, QStringLiteral("邮政编码：{事务所邮编}"), look);
    w.put(zipEnd + 1, phoneEnd, QStringLiteral("电话：{事务所电话}"), look);
    w.put(phoneEnd + 1, faxEnd, QStringLiteral("传真：{事务所传真}"), look);
    w.put(faxEnd + 1, last, QStringLiteral("联系人：{事务所联系人}"), look);
}

// The audited company's seal and the date under it, centred in columns c1 to c2.
void companySeal(Writer &w, int height, int c1, int c2, const Look &look)
{
    w.row(height);
    w.put(c1, c2, QStringLiteral("{公司名称}（盖章）"), look.aligned(HAlign::Center));
    w.row(height);
    w.put(c1, c2, QStringLiteral("年　　月　　日"), look.aligned(HAlign::Center));
}

// The dashed line that starts the part the addressee fills in, its title and
// the "结论：" row above the reply boxes.
void replyHeading(Writer &w, int titleHeight, int height, int c1, int c2, const QString &title, const Look &note,
                  const Look &body)
{
    w.row(titleHeight);
    w.overline(c1, c2, BorderLine::Dash);
    w.put(c1, c2, title, note.aligned(HAlign::Center));
    w.row(height);
    w.put(c1, c2, QStringLiteral("结论："), body.bolded());
}

} // namespace TemplateWriter
