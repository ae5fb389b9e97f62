#include "cli/CliArguments.h"

#include <QDir>
#include <QFileInfo>

bool CliArguments::asksForHelp(const QStringList &args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

Result<CliArguments> CliArguments::parse(const QStringList &args, const QStringList &allowed,
                                         const QStringList &required)
{
    CliArguments a;
    for (int i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool inlineValue = false;
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            inlineValue = true;
        }
        if (allowed.contains(arg)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    return Failure{QStringLiteral("选项 %1 缺少取值。").arg(arg)};
                }
                value = args.at(++i);
            }
            if (a.options.contains(arg)) {
                return Failure{QStringLiteral("选项 %1 只能给出一次。").arg(arg)};
            }
            if (value.isEmpty()) {
                return Failure{QStringLiteral("选项 %1 的取值不能为空。").arg(arg)};
            }
            a.options.insert(arg, value);
            if (arg == QStringLiteral("--kind")) {
                if (value == QStringLiteral("receivable")) {
                    a.kind = LetterKind::Counterparty;
                } else if (value == QStringLiteral("bank")) {
                    a.kind = LetterKind::Bank;
                } else {
                    return Failure{QStringLiteral("--kind 的取值“%1”无效：应为 receivable 或 bank。").arg(value)};
                }
            }
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return Failure{QStringLiteral("未知的选项“%1”。").arg(args.at(i))};
        } else if (a.accountSet.isEmpty()) {
            a.accountSet = args.at(i);
        } else {
            return Failure{QStringLiteral("多余的参数“%1”：只能给出一个帐套文件。").arg(args.at(i))};
        }
    }
    if (a.accountSet.isEmpty()) {
        return Failure{QStringLiteral("缺少帐套文件。")};
    }
    if (required.contains(QStringLiteral("--kind")) && !a.options.contains(QStringLiteral("--kind"))) {
        return Failure{QStringLiteral("缺少 --kind（receivable 或 bank）。")};
    }
    if (required.contains(QStringLiteral("--out")) && !a.options.contains(QStringLiteral("--out"))) {
        return Failure{QStringLiteral("缺少 --out（要写入的文件）。")};
    }
    return a;
}

QString CliArguments::outputProblem(const QString &out, const QStringList &inputs)
{
    const QFileInfo outInfo(out);
    if (outInfo.isDir())
        return QStringLiteral("输出文件“%1”是一个文件夹。").arg(QDir::toNativeSeparators(out));
    for (const QString &input : inputs)
        if (!input.isEmpty() && outInfo.exists() && QFileInfo(input).exists()
            && QFileInfo(input).canonicalFilePath() == outInfo.canonicalFilePath())
            return QStringLiteral("输出文件“%1”不能是输入文件本身。").arg(QDir::toNativeSeparators(out));
    return {};
}
