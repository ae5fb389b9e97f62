#include "cli/CheckCli.h"

#include "cli/CliArguments.h"
#include "data/Database.h"
#include "letters/PrePrintCheck.h"

#include <QTextStream>

#include <algorithm>

QString CheckCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli check ACCOUNT.cfz [--kind receivable|bank]\n"
        "\n"
        "  check        发函前检查，与信函窗口的“发函前检查”相同：列出会使询证函或信封出错、缺失的问题\n"
        "  ACCOUNT.cfz  帐套文件，只读打开\n"
        "  --kind       receivable：往来函证；bank：银行函证；缺省时两者都检查\n"
        "  --help       显示本说明\n"
        "\n"
        "问题写到标准输出，每行一个，最后一行是总数。\n"
        "\n"
        "退出码：0 未发现问题；1 发现问题，或出错（信息见标准错误输出）；2 用法错误。\n");
}

Result<CheckCli::Options> CheckCli::parse(const QStringList &args)
{
    Options o;
    if (CliArguments::asksForHelp(args)) {
        o.help = true;
        return o;
    }
    if (args.isEmpty() || args.first() != commandName()) {
        return ::Failure{QStringLiteral("缺少命令 check。")};
    }
    const Result<CliArguments> a = CliArguments::parse(args, {QStringLiteral("--kind")}, {});
    if (!a)
        return a.error();
    o.accountSet = a->accountSet;
    if (a->options.contains(QStringLiteral("--kind")))
        o.kind = a->kind;
    return o;
}

int CheckCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runCommandLine<CheckCli>(args, out, err);
}

int CheckCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    auto fail = [&err](const QString &message) {
        err << message << "\n";
        err.flush();
        return Failure;
    };

    const Result<std::shared_ptr<Database>> opened = Database::open(o.accountSet, Database::OpenMode::ReadOnly);
    if (!opened)
        return fail(opened.errorText());
    Database &db = **opened;

    std::vector<LetterKind> kinds{LetterKind::Counterparty, LetterKind::Bank};
    if (o.kind)
        kinds = {*o.kind};
    // What both kinds share (the engagement's cut-off date) is told once.
    PrePrintFindings all;
    for (LetterKind kind : kinds) {
        const Result<PrePrintFindings> found = PrePrintCheck::run(db, kind);
        if (!found)
            return fail(QStringLiteral("%1无法检查：%2").arg(PrePrintCheck::kindName(kind), found.errorText()));
        for (const PrePrintFinding &f : *found)
            if (std::find(all.begin(), all.end(), f) == all.end())
                all.push_back(f);
    }
    for (const PrePrintFinding &f : all)
        out << f.text << "\n";
    out << PrePrintCheck::summary(all.size()) << "\n";
    out.flush();
    return all.empty() ? Success : Failure;
}
