#include "cli/CarryForwardCli.h"

#include "cli/CliArguments.h"
#include "data/AccountSetFiles.h"
#include "replies/CarryForward.h"

#include <QTextStream>

QString CarryForwardCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli carry-forward OLD.cfz NEW.cfz\n"
        "\n"
        "  carry-forward  结转下年帐套：用空白帐套建立 NEW.cfz，带入上年的项目基本信息（截止日期推后一年）\n"
        "                 和全部往来户、银行（编号不变），并标记上年是否回函；不带入余额、存款、借款和回函\n"
        "  OLD.cfz        上年帐套，只读打开，不会被修改\n"
        "  NEW.cfz        新帐套；已有同名文件时，结转成功后才被替换\n"
        "  --help         显示本说明\n"
        "\n"
        "结转报告写到标准输出。\n"
        "\n"
        "退出码：0 成功；1 出错（信息见标准错误输出）；2 用法错误。\n");
}

Result<CarryForwardCli::Options> CarryForwardCli::parse(const QStringList &args)
{
    Options o;
    if (CliArguments::asksForHelp(args)) {
        o.help = true;
        return o;
    }
    if (args.isEmpty() || args.first() != commandName())
        return ::Failure{QStringLiteral("缺少命令 carry-forward。")};
    QStringList files;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg.startsWith(u'-') && arg.size() > 1)
            return ::Failure{QStringLiteral("未知的选项“%1”。").arg(arg)};
        if (arg.isEmpty())
            return ::Failure{QStringLiteral("帐套文件名不能为空。")};
        files << arg;
    }
    if (files.isEmpty())
        return ::Failure{QStringLiteral("缺少上年帐套和新帐套的文件名。")};
    if (files.size() == 1)
        return ::Failure{QStringLiteral("缺少新帐套的文件名。")};
    if (files.size() > 2)
        return ::Failure{QStringLiteral("多余的参数“%1”：只能给出上年帐套和新帐套两个文件。").arg(files.at(2))};
    o.oldAccountSet = files.at(0);
    o.newAccountSet = files.at(1);
    return o;
}

int CarryForwardCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runCommandLine<CarryForwardCli>(args, out, err);
}

int CarryForwardCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    const Result<CarryForwardReport> done =
        CarryForward::run(o.oldAccountSet, o.newAccountSet, AccountSetFiles::blankTemplatePath());
    if (!done) {
        err << done.errorText() << "\n";
        err.flush();
        return Failure;
    }
    out << CarryForward::summary(*done) << "\n";
    out.flush();
    return Success;
}
