#include "grid/export/XlsxCheck.h"

#include <QByteArray>
#include <QFile>

#include <unzip.h>

namespace XlsxCheck {

namespace {

// The name of the first element of an XML text ("worksheet"), or "".
QByteArray rootName(const QByteArray &head)
{
    qsizetype i = 0;
    while ((i = head.indexOf('<', i)) >= 0) {
        if (i + 1 < head.size() && (head.at(i + 1) == '?' || head.at(i + 1) == '!')) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < head.size() && head.at(end) != ' ' && head.at(end) != '>' && head.at(end) != '/'
               && head.at(end) != '\r' && head.at(end) != '\n')
            ++end;
        return head.mid(i + 1, end - i - 1);
    }
    return {};
}

bool endsWithClosingTag(const QByteArray &head, const QByteArray &tail)
{
    const QByteArray root = rootName(head);
    if (root.isEmpty())
        return false;
    const QByteArray trimmed = tail.trimmed();
    return trimmed.endsWith("</" + root + '>') || (trimmed.endsWith("/>") && head.count('<') <= 2);
}

} // namespace

Result<> isWhole(const QString &path)
{
    auto broken = [](const QString &why) { return Result<>::failure(why); };
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return broken(QStringLiteral("写出的 Excel 文件不完整。"));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool whole = true;
    QString why;
    for (int rc = unzGoToFirstFile(zip); whole && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK) {
            whole = false;
            break;
        }
        const QByteArray entry(name);
        const bool xml = entry.endsWith(".xml") || entry.endsWith(".rels");
        QByteArray head;
        QByteArray tail;
        int n;
        while ((n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
            if (!xml)
                continue;
            if (head.size() < 512)
                head += buffer.left(qMin<qsizetype>(n, 512 - head.size()));
            tail = tail.right(256) + buffer.left(n).right(256);
        }
        // Closing also checks the part's checksum.
        if (n < 0 || unzCloseCurrentFile(zip) != UNZ_OK || (xml && !endsWithClosingTag(head, tail))) {
            whole = false;
            why = QString::fromUtf8(entry);
        }
    }
    unzClose(zip);
    if (!whole)
        return broken(why.isEmpty() ? QStringLiteral("写出的 Excel 文件不完整。")
                                    : QStringLiteral("写出的 Excel 文件不完整（%1 缺少结尾），可能是磁盘或临时文件夹已满。")
                                          .arg(why));
    return {};
}

} // namespace XlsxCheck
