#include "data/AccountSetFiles.h"

#include "data/AccountSetShape.h"
#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/Recordset.h"
#include "data/SqlStatement.h"
#include "data/Statements.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

DbResult injected(PackStep step)
{
    if (g_failAt != step)
        return {};
    return DbResult::failure(QStringLiteral("压缩在第 %1 步被中止（测试）。").arg(int(step)), DbError::OperationAborted);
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

void setPackFailureForTesting(PackStep step)
{
    g_failAt = step;
}

bool isWritableFile(const QString &path)
{
    const QFileInfo info(path);
    // The write bits, not only the right to write: a file or folder made
    // read-only on purpose stays as it is also for an administrator, whom
    // the system lets write anything.
    // (The owner, group and others bits: Qt's "user" bits say what the
    // running user may do, which for an administrator is everything.)
    constexpr QFile::Permissions AnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && info.isWritable() && (info.permissions() & AnyWrite);
}

DbResult packDatabase(const QString &databaseName)
{
    QFileInfo info(databaseName);
    if (!info.isFile())
        return DbResult::failure(QString(), DbError::FileNotFound); // nothing to compact
    // Compact the file itself when the name is a link, so the link stays a link.
    const QString original = info.isSymLink() ? info.canonicalFilePath() : databaseName;

    // 1. A read-only file, or a folder where the journal cannot be written,
    // is left as it is.
    DbResult r = injected(PackStep::Check);
    if (!r)
        return r;
    if (!isWritableFile(original))
        return DbResult::failure(QStringLiteral("帐套文件 '%1' 是只读文件，没有压缩。").arg(original), EACCES);
    if (!isWritableFile(QFileInfo(original).path()))
        return DbResult::failure(QStringLiteral("帐套文件 '%1' 所在的文件夹不能写入，没有压缩。").arg(original), EACCES);

    auto fail = [&original](const DbResult &why) {
        if ((why.errorNumber & 0xff) == SQLITE_BUSY || (why.errorNumber & 0xff) == SQLITE_LOCKED)
            return DbResult::failure(QStringLiteral("帐套 '%1' 正被另一个程序使用，这次没有压缩。").arg(original),
                                     DbError::Busy);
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
    AccountSetShape::limitConnection(db);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1); // VACUUM builds the compacted copy in an attached database
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // A short wait: a reader finishing its statement is waited for, a
    // connection that keeps the file open in a transaction is not.
    sqlite3_busy_timeout(db, 1000);

    // 3. Compact in place. VACUUM takes the file's exclusive lock and writes
    // through the rollback journal: it never starts while another connection
    // reads or writes the file, no commit of another connection is lost, and a
    // crash midway leaves the journal that restores the file on the next open.
    r = injected(PackStep::Vacuum);
    if (r) {
        SqlStatement vacuum(db, QStringLiteral("VACUUM"));
        r = vacuum.isValid() ? vacuum.run() : vacuum.prepareResult();
    }
    sqlite3_close(db);
    if (!r)
        return fail(r);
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
