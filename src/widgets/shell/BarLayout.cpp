/*
 * Describes the main window's bar as a list of Band values, built once by makeLayout from small
 * helpers that each fill a few Tool fields, and then creates it on a BarLayer. bands keeps that
 * list in a function-local static, so every caller sees the same data. build works in two passes:
 * first it adds every band, then it adds the tools, so a tool can link to the band it opens
 * wherever that band comes in the list. Tools are numbered from 1 in layout order across all
 * bands, take their icon from BarIcons by name, and get a combo width converted from twips.
 */
#include "shell/BarLayout.h"

#include "base/BarLayer.h"
#include "base/Units.h"
#include "shell/BarIcons.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

namespace BarLayout {

namespace {

using Kind = BarTool::Kind;

// A command; the first hint is the tool tip, the second the status-bar description.
Tool t(const char *name, const char *caption, const char *tooltip = "", const char *description = "")
{
    // Aggregate initialisation fills the first four fields; the rest keep their defaults: a
    // visible Button that opens no band.
    return Tool{name, caption, tooltip, description};
}
// An entry that opens a band.
Tool opens(const char *name, const char *caption, const char *band, const char *tooltip = "",
           const char *description = "")
{
    // Built on t, so the hint defaults apply here as well.
    Tool tool = t(name, caption, tooltip, description);
    tool.subBand = QString::fromUtf8(band);
    return tool;
}
Tool check(const char *name, const char *caption, const char *tooltip = "", const char *description = "")
{
    Tool tool = t(name, caption, tooltip, description);
    tool.kind = Kind::Check;
    return tool;
}
// The width is given in twips; build converts it to pixels.
Tool combo(const char *name, const char *caption, const char *text, int widthTwips, const char *tooltip,
           const char *description = "")
{
    Tool tool = t(name, caption, tooltip, description);
    tool.kind = Kind::Combo;
    tool.text = QString::fromUtf8(text);
    tool.widthTwips = widthTwips;
    return tool;
}
// Takes no description; the caption doubles as a label's text or a status panel's initial text.
Tool ofKind(Kind kind, const char *name, const char *caption, const char *tooltip = "")
{
    Tool tool = t(name, caption, tooltip);
    tool.kind = kind;
    return tool;
}
// Takes the tool by value and returns the changed copy, so it wraps another builder's result.
Tool hidden(Tool tool)
{
    tool.visible = false;
    return tool;
}
// Used only on entries in the file and help menus, so each key belongs to one command.
Tool withKeys(Tool tool, QKeySequence keys)
{
    tool.shortcut = std::move(keys);
    return tool;
}
// Every separator carries the same name, so separators cannot be told apart by name.
Tool sep()
{
    return ofKind(Kind::Separator, "Seperator", "");
}

// The order of the appends is the order bands() returns and the order build creates the bands in.
QList<Band> makeLayout()
{
    using BK = BarBand::Kind;
    QList<Band> layout;

    layout.append({"barStandard", "标准", BK::ToolBar, {
        t("mi新建帐套(N)", "新建", "新建帐套", "新建帐套"),
        t("mi打开帐套(O)", "帐套..", "打开其他帐套"),
        t("toolSave", "保存(&S)", "保存当前工作修改过的内容"),
        sep(),
        t("toolPrint", "打印(&P)...", "打印"),
        t("toolPrintPreview", "打印预览(&V)", "打印预览"),
        sep(),
        t("toolExit", "退出", "退出系统"),
    }});
    // back() refers to the band just appended, so the text-beside-icon style applies only to this
    // tool bar.
    layout.back().buttonStyle = Qt::ToolButtonTextBesideIcon;

    // Panel captions are the texts each panel starts with.
    layout.append({"barStatus", "状态栏", BK::StatusBar, {
        ofKind(Kind::Panel, "Msg", "就绪"),
        ofKind(Kind::Panel, "CurrentDB", "当前帐套"),
        ofKind(Kind::Panel, "Date", "2003-03-23"),
    }});

    layout.append({"mi窗口(W)", "窗口(&W)", BK::Popup, {
        t("mi层叠(C)", "层叠(&C)", "层叠"),
        t("mi横向平铺(H)", "横向平铺(&H)", "横向平铺"),
        t("mi纵向平铺(V)", "纵向平铺(&V)", "纵向平铺"),
        t("mi排列图标(A)", "排列图标(&A)", "排列图标"),
        ofKind(Kind::WindowList, "toolWinList", "WindowList"),
    }});

    // Entries that open a band are linked to it by the name given as their third argument; the
    // window entry opens a band that has the same name as the entry.
    layout.append({"mnuMenuBar", "Menu Bar", BK::MenuBar, {
        opens("toolFileNoOpen", "文件(&F)", "PopFileNoOpen"),
        opens("toolFile", "文件(&F)", "PopFile"),
        opens("toolEdit", "编辑(&E)", "PopEdit"),
        opens("toolBaseInf", "基本信息(&B)", "PopBaseInf"),
        opens("toolAudit", "函证(&A)", "popAudit"),
        opens("mi窗口(W)", "窗口(&W)", "mi窗口(W)", "窗口"),
        opens("toolHelp", "帮助(&H)", "PopHelp"),
    }});

    layout.append({"PopBaseInf", "基本信息", BK::Popup, {
        t("toolBaseinf", "项目基本信息(&B)"),
        t("toolWLH", "往来户设置(&C)"),
        t("toolBank", "银行设置(&B)"),
        sep(),
        t("toolImport", "导入明细表(&I)...", "从 Excel 或文本文件导入往来余额、银行存款或借款"),
    }});

    layout.append({"PopEdit", "编辑(&E)", BK::Popup, {
        t("toolUndo", "撤消(&U)", "撤消(&U)"),
        t("toolCut", "剪切(&T)", "剪切(&T)"),
        t("toolCopy", "复制(&C)", "复制(&C)"),
        t("toolPaste", "粘贴(&P)", "粘贴(&P)"),
        sep(),
        t("toolClear", "清除(&A)", "清除(&A)"),
        t("toolSelectAll", "全选(&L)", "全选(&L)"),
        // Shown only while a window that edits rows and columns is active.
        hidden(opens("toolSpreadColRow", "行列操作", "PopColRow")),
    }});

    // The recent-files entry here and the one in the next band have different names but open the
    // same band.
    layout.append({"PopFile", "文件(&F)", BK::Popup, {
        t("mi新建帐套(N)", "新建帐套(&N)", "新建帐套"),
        t("mi结转下年帐套(J)", "结转下年帐套(&J)…", "用上年帐套建立下年帐套"),
        t("mi打开帐套(O)", "打开帐套(&O)..", "打开其他帐套"),
        opens("Tool195", "最近使用", "PopMRU"),
        sep(),
        withKeys(t("toolSave", "保存(&S)"), QKeySequence::Save),
        t("toolSaveAs", "另存为(&A)..."),
        sep(),
        t("mi关闭表", "关闭", "关闭表"),
        t("toolCloseAll", "全部关闭(&E)", "关闭所有打开的表格和帐套数据库"),
        sep(),
        withKeys(t("toolPrint", "打印(&P)..."), QKeySequence::Print),
        t("toolPrintPreview", "打印预览(&V)"),
        t("toolExportPdf", "导出PDF(&D)...", "不经打印对话框，按页面设置直接存成PDF文件"),
        sep(),
        t("toolExit", "退出(&X)"),
    }});

    // Uses the same command names as the full file menu, so the same handlers and icons apply.
    layout.append({"PopFileNoOpen", "PopFileNoOpen", BK::Popup, {
        t("mi新建帐套(N)", "新建帐套(&N)"),
        t("mi结转下年帐套(J)", "结转下年帐套(&J)…"),
        t("mi打开帐套(O)", "打开帐套(&O).."),
        sep(),
        opens("Tool194", "最近使用", "PopMRU"),
        t("toolExit", "退出(&X)"),
    }});

    layout.append({"PopHelp", "帮助(&H)", BK::Popup, {
        withKeys(t("toolTavoHelp", "Tavo帮助(&H)", "显示Tavo帮助"), QKeySequence::HelpContents),
        sep(),
        t("toolAboutTAVO", "关于 Tavo审计函证系统(&A)", "显示Tavo审计查证系统的版权版本信息"),
    }});

    // The two trailing values set the panel's group and make it start hidden.
    layout.append({"QuickPanel", "快捷面板", BK::Panel, {
        t("toolBaseinf", "基本信息"),
        t("toolWLH", "往来户设置"),
        t("toolBank", "银行设置"),
        t("toolWLInput", "往来明细"),
        t("toolBankInputSaving", "银行存款明细"),
        t("toolBankInputLoan", "银行借款明细"),
        t("toolBankInputOther", "银行其他事项"),
        t("toolWLPrintLetter", "往来函证打印"),
        t("toolBankPrintLetter", "银行函证打印"),
    }, "函证系统", /*visible*/ false});

    layout.append({"Userbar1", "窗口列表", BK::ToolBar, {
        t("toolHome", "首页", "显示Tavo查证起始页"),
        sep(),
        ofKind(Kind::Label, "toolLabelWindow", "窗口:"),
        ofKind(Kind::WindowList, "toolWinList", "WindowList"),
    }});
    layout.back().buttonStyle = Qt::ToolButtonTextBesideIcon;

    // The last two entries, the reply sheets, have no picture in BarIcons and so get a null icon.
    layout.append({"popAudit", "审计", BK::Popup, {
        t("toolWLInput", "往来明细表(&W)"),
        t("toolWLPrintLetter", "往来函证打印(&L)"),
        sep(),
        t("toolBankInputSaving", "银行存款明细表(&B)"),
        t("toolBankInputLoan", "银行借款明细表(&O)"),
        t("toolBankInputOther", "银行其他事项"),
        t("toolBankPrintLetter", "银行函证打印(&R)"),
        sep(),
        t("toolWLHBack", "往来函证回函情况表"),
        t("toolBankBack", "银行回函情况表"),
    }});

    layout.append({"PopSelectCheck", "选择", BK::Popup, {
        t("toolSelectCheck", "全部选择(&A)"),
        t("toolUnselectCheck", "反向选择(&D)"),
    }});

    // Opened by the hidden row-and-column entries in the edit menu and the format bar.
    layout.append({"PopColRow", "行列操作", BK::Popup, {
        t("toolInsertRow", "插入行"),
        t("toolDeleteRow", "删除行"),
        sep(),
        t("toolInsertCol", "插入列"),
        t("toolDeleteCol", "删除列"),
    }});

    // Shown by the letter windows while one of them is active.
    layout.append({"barFormat", "格式", BK::ToolBar, {
        combo("miFoFontName", "字体名称", "宋体", 2880, "字体名称", "设置字体名称"),
        combo("miFoFontSize", "字体大小", "12", 900, "为当前区域选择字体大小"),
        check("miFoBold", "粗体", "激活字体粗细设置"),
        check("miFoItalic", "斜体 ", "激活字体正斜设置"),
        check("miFoUnderline", "下划线", "激活字体的下划线设置"),
        sep(),
        check("miFoLeft", "左对齐  CTRL+L", "让当前段左对齐"),
        check("miFoCenter", "中间对齐 ", "让当前段左对齐", "让当前段中心对齐"),
        check("miFoRight", "右对齐", "让当前段右对齐"),
        check("miFoTop", "顶端对齐"),
        check("miFoMiddle", "居中对齐"),
        check("miFoBottom", "底部对齐"),
        sep(),
        [] {
            // Built in place and changed to a split button, since no helper makes that kind; its
            // drop-down is the Borders band below.
            Tool tool = opens("边框(B)", "边框(&B)", "Borders", "边框", "给所选单元格或区域添加边框");
            tool.kind = Kind::SplitButton;
            return tool;
        }(),
        check("miFoCenterAcross", "合并", "是否合并单元格"),
        hidden(opens("toolSpreadColRow", "行列", "PopColRow", "插入、删除行和列")),
    }, {}, /*visible*/ false, /*newRow*/ true});

    layout.append({"PopEditRecord", "记录", BK::Popup, {
        t("toolInsertRow", "插入行"),
        t("toolDeleteRow", "删除行"),
    }});

    // The three choices in the borders split button's drop-down; their icons come from the borders
    // drawing.
    layout.append({"Borders", "Band17", BK::Popup, {
        t("miBorderNone", "无边框", "无边框"),
        t("miBorderOutside", "外部边框", "外部边框"),
        t("miBorderAll", "所有边框", "所有边框"),
    }});

    // Filled with the recent files by RefreshUI; the empty entry is removed there.
    layout.append({"PopMRU", "最近使用的文件", BK::Popup, {
        t("", ""),
    }});

    // The list is returned by value and kept by bands() in a static.
    return layout;
}

} // namespace

// The layout is built on the first call; later calls return the same list.
const QList<Band> &bands()
{
    static const QList<Band> layout = makeLayout();
    return layout;
}

// Must run once, on an empty bar: bands and tools are added here, not looked up and changed.
void build(BarLayer &bar)
{
    const QList<Band> &layout = bands();
    // Bands first, so that every tool can link to the band it opens.
    for (const Band &bandDef : layout) {
        BarBand *band = bar.addBand(bandDef.name, bandDef.caption, bandDef.kind);
        // Row breaks and button styles apply only to bands that provide a tool bar.
        if (QToolBar *tb = band->toolBar()) {
            if (bandDef.newRow)
                bar.host()->insertToolBarBreak(tb);
            tb->setToolButtonStyle(bandDef.buttonStyle);
        }
    }
    // Example: if the usual 1440 twips to the inch is used, the 2880-twip font box at 96 dpi is
    // 192 pixels wide.
    const double dpi = bar.host()->logicalDpiX();
    // Pre-incremented below, so the first tool gets id 1 and every entry gets its own id, even
    // when the same name stands on several bands.
    int id = 0;
    for (const Band &bandDef : layout) {
        // Found by name, as the first pass created it under that name.
        BarBand *band = bar.band(bandDef.name);
        for (const Tool &ts : bandDef.tools) {
            BarTool *tool = band->addTool(++id, ts.name, ts.kind, ts.subBand);
            tool->setCaption(ts.caption);
            tool->setTooltipText(ts.tooltip);
            tool->setDescription(ts.description);
            // Tools without a picture are given a null icon.
            tool->setIcon(BarIcons::forTool(ts.name));
            if (ts.kind == Kind::Combo) {
                tool->setText(ts.text);
                tool->setWidth(qRound(Units::twipsToPixels(ts.widthTwips, dpi)));
            }
            // Only tools that have a key get one; no shortcut is set on the others.
            if (!ts.shortcut.isEmpty())
                tool->setShortcut(ts.shortcut);
            // Visibility is touched only to hide a tool; the others keep their default state.
            if (!ts.visible)
                tool->setVisible(false);
        }
        // Group and visibility are set after the tools are added, so a band starts hidden with all
        // its tools already in place.
        band->setGroup(bandDef.group);
        band->setVisible(bandDef.visible);
    }
    // One layout pass after every band and tool exists.
    bar.recalcLayout();
}

} // namespace BarLayout
