#include "data/AccountSetFiles.h"

#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/Recordset.h"
#include "data/SqlStatement.h"
#include "data/Statements.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace AccountSetFiles {

namespace {

PackStep g_failAt = PackStep::None;
std::function<quint32()> g_random;

quint32 nextRandom()
{
    if (g_random)
        return g_random() % 100000u;
    return QRandomGenerator::global()->bounded(100000u);
}

DbResult injected(PackStep step)
{
    if (g_failAt != step)
        return {};
    return DbResult::failure(QStringLiteral("压缩在第 %1 步被中止（测试）。").arg(int(step)), DbError::OperationAborted);
}

DbResult fileError(const QString &what, int err)
{
    return DbResult::failure(what + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(err)), err);
}

// Writes a file's data through to the disk.
bool flushToDisk(const QString &path, int *err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        *err = EIO;
        return false;
    }
#ifdef Q_OS_WIN
    if (_commit(f.handle()) != 0) {
        *err = errno;
        return false;
    }
#else
    if (::fsync(f.handle()) != 0) {
        *err = errno;
        return false;
    }
#endif
    return true;
}

void flushFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Replaces target by source in one step; the target is never missing.
bool replaceFile(const QString &source, const QString &target, int *err)
{
#ifdef Q_OS_WIN
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(source).utf16()),
                     reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *err = int(GetLastError());
        return false;
    }
    return true;
#else
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        *err = errno;
        return false;
    }
    return true;
#endif
}

// Writes all of bytes. A disk that fills up takes part of a write without an
// error; writing the rest then fails with the reason (disk full, file too
// large), which errorString() gives.
bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString blankTemplatePath()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("hz.sHZ"));
}

bool isSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
#ifndef Q_OS_WIN
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return fa.canonicalFilePath().compare(fb.canonicalFilePath(), Qt::CaseInsensitive) == 0;
}

DbResult createFromTemplate(const QString &templatePath, const QString &target, const QString &openAccountSet)
{
    if (target.isEmpty())
        return DbResult::failure(QStringLiteral("没有给出新帐套的文件名。"), DbError::InvalidArgument);
    if (isSameFile(target, openAccountSet))
        return DbResult::failure(QStringLiteral("'%1' 是当前打开的帐套，不能用新帐套覆盖它。请先关闭该帐套，或另选文件名。")
                                     .arg(target),
                                 DbError::InvalidArgument);
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return DbResult::failure(QStringLiteral("无法读取空白帐套 '%1'：%2").arg(templatePath, source.errorString()),
                                 DbError::FileNotFound);
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    // Unbuffered: QSaveFile does not notice a write that fails while commit()
    // empties its buffer, and would put the cut-short file in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return DbResult::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, out.errorString()), EIO);
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (!writeAll(out, chunk)) {
            // The reason first: cancelling replaces it.
            const QString reason = out.errorString();
            out.cancelWriting();
            return DbResult::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, reason), EIO);
        }
    }
    if (source.error() != QFile::NoError) {
        out.cancelWriting();
        return DbResult::failure(QStringLiteral("无法读取空白帐套 '%1'：%2").arg(templatePath, source.errorString()),
                                 EIO);
    }
    if (!out.commit())
        return DbResult::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, out.errorString()), EIO);
    // Plain permissions, whatever the template's: the account set must be writable.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                      | QFile::ReadGroup | QFile::ReadOther);
    return {};
}

QString packTempPath(const QString &databaseName, quint32 n)
{
    return QFileInfo(databaseName).dir().filePath(QStringLiteral("JS%1.tmp").arg(n));
}

void setPackFailureForTesting(PackStep step)
{
    g_failAt = step;
}

void setPackRandomForTesting(std::function<quint32()> source)
{
    g_random = std::move(source);
}

DbResult packDatabase(const QString &databaseName)
{
    QFileInfo info(databaseName);
    if (!info.isFile())
        return DbResult::failure(QString(), DbError::FileNotFound); // nothing to compact
    // Compact the file itself when the name is a link, so the link stays a link.
    const QString original = info.isSymLink() ? info.canonicalFilePath() : databaseName;

    // 1. A free temporary name: never delete a file this did not make.
    QString temp;
    DbResult r = injected(PackStep::TempName);
    for (int attempt = 0; r && attempt < 100 && temp.isEmpty(); ++attempt) {
        const QString candidate = packTempPath(original, nextRandom());
        if (!QFileInfo::exists(candidate))
            temp = candidate;
    }
    if (!r)
        return r;
    if (temp.isEmpty())
        return DbResult::failure(QStringLiteral("在 '%1' 中找不到可用的临时文件名。").arg(info.path()), EEXIST);

    auto fail = [&temp, &original](const DbResult &why) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        // The engine's texts name neither the file nor the operation.
        if (why.errorText.contains(original))
            return why;
        return DbResult::failure(QStringLiteral("无法压缩帐套 '%1'：%2").arg(original, why.errorText), why.errorNumber);
    };

    // 2. Open the account set, the way the program opens it.
    sqlite3 *db = nullptr;
    r = injected(PackStep::OpenSource);
    if (r) {
        const int rc = sqlite3_open_v2(QFile::encodeName(original).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            r = SqlStatement::errorFor(db, rc);
    }
    if (!r) {
        sqlite3_close(db);
        return fail(r);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, 5000);

    // 3. Write the compacted copy.
    r = injected(PackStep::VacuumInto);
    if (r) {
        SqlStatement vacuum(db, QStringLiteral("VACUUM INTO ?"));
        r = vacuum.isValid() ? vacuum.bind({temp}) : vacuum.prepareResult();
        if (r)
            r = vacuum.run();
    }
    sqlite3_close(db);
    if (!r)
        return fail(r);

    // 4. Make it durable before it takes the original's place.
    r = injected(PackStep::Flush);
    if (r) {
        QFile::setPermissions(temp, QFile::permissions(original));
        int err = 0;
        if (!flushToDisk(temp, &err))
            r = fileError(QStringLiteral("无法写入临时文件 '%1'").arg(temp), err);
    }
    if (!r)
        return fail(r);

    // 5. One atomic rename over the original.
    r = injected(PackStep::Replace);
    if (r) {
        int err = 0;
        if (!replaceFile(temp, original, &err))
            r = fileError(QStringLiteral("无法用压缩后的文件替换 '%1'").arg(original), err);
    }
    if (!r)
        return fail(r);
    flushFolder(QFileInfo(original).path());
    return {};
}

qint32 businessYearFrom(const QVariant &businessYear)
{
    const QString text = FieldValues::toText(businessYear);
    qint32 year = 0;
    if (!FieldValues::roundToInt32(FieldValues::leadingNumber(text), &year))
        return 0;
    return year;
}

DbResult loadProjectInfo(Database &db, ProjectInfo *info)
{
    Recordset rs = db.openRecordset(QString::fromLatin1(Statements::SelectProject));
    if (!rs.isOpen())
        return rs.openResult();
    if (rs.eof()) {
        info->hasRow = false;
        return {};
    }
    const DbResult fields = rs.requireFields({QStringLiteral("BusinessYear"), QStringLiteral("ClientName")});
    if (!fields)
        return fields;
    info->hasRow = true;
    info->businessYear = businessYearFrom(rs.value(QStringLiteral("BusinessYear")));
    info->clientName = rs.text(QStringLiteral("ClientName"));
    return {};
}

} // namespace AccountSetFiles
