#include "data/AccountSetFiles.h"

#include "base/AppPaths.h"
#include "data/AccountSetShape.h"
#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/Recordset.h"
#include "data/SqlStatement.h"
#include "data/Statements.h"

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

Result<> injected(PackStep step)
{
    if (g_failAt != step)
        return {};
    return Result<>::failure(QStringLiteral("压缩在第 %1 步被中止（测试）。").arg(int(step)), DbError::OperationAborted);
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

Result<> createFromTemplate(const QString &templatePath, const QString &target, const QString &openAccountSet)
{
    if (target.isEmpty())
        return Result<>::failure(QStringLiteral("没有给出新帐套的文件名。"), DbError::InvalidArgument);
    if (isSameFile(target, openAccountSet))
        return Result<>::failure(QStringLiteral("'%1' 是当前打开的帐套，不能用新帐套覆盖它。请先关闭该帐套，或另选文件名。")
                                     .arg(target),
                                 DbError::InvalidArgument);
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return Result<>::failure(QStringLiteral("无法读取空白帐套 '%1'：%2").arg(templatePath, source.errorString()),
                                 DbError::FileNotFound);
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    // Unbuffered: QSaveFile does not notice a write that fails while commit()
    // empties its buffer, and would put the cut-short file in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result<>::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, out.errorString()), EIO);
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (!writeAll(out, chunk)) {
            // The reason first: cancelling replaces it.
            const QString reason = out.errorString();
            out.cancelWriting();
            return Result<>::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, reason), EIO);
        }
    }
    if (source.error() != QFile::NoError) {
        out.cancelWriting();
        return Result<>::failure(QStringLiteral("无法读取空白帐套 '%1'：%2").arg(templatePath, source.errorString()),
                                 EIO);
    }
    if (!out.commit())
        return Result<>::failure(QStringLiteral("无法写入 '%1'：%2").arg(target, out.errorString()), EIO);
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

Result<> packDatabase(const QString &databaseName)
{
    QFileInfo info(databaseName);
    if (!info.isFile())
        return Result<>::failure(QString(), DbError::FileNotFound); // nothing to compact
    // Compact the file itself when the name is a link, so the link stays a link.
    const QString original = info.isSymLink() ? info.canonicalFilePath() : databaseName;

    // 1. A read-only file, or a folder where the journal cannot be written,
    // is left as it is.
    Result<> r = injected(PackStep::Check);
    if (!r)
        return r;
    if (!isWritableFile(original))
        return Result<>::failure(QStringLiteral("帐套文件 '%1' 是只读文件，没有压缩。").arg(original), EACCES);
    if (!isWritableFile(QFileInfo(original).path()))
        return Result<>::failure(QStringLiteral("帐套文件 '%1' 所在的文件夹不能写入，没有压缩。").arg(original), EACCES);

    auto fail = [&original](const Result<> &why) {
        if ((why.errorCode() & 0xff) == SQLITE_BUSY || (why.errorCode() & 0xff) == SQLITE_LOCKED)
            return Result<>::failure(QStringLiteral("帐套 '%1' 正被另一个程序使用，这次没有压缩。").arg(original),
                                     DbError::Busy);
        return Result<>::failure(QStringLiteral("无法压缩帐套 '%1'：%2").arg(original, why.errorText()), why.errorCode());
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

Result<QString> repairCopy(const QString &databaseName)
{
    const QFileInfo info(databaseName);
    QString copy;
    for (int n = 1; n < 100 && copy.isEmpty(); ++n) {
        const QString candidate = info.dir().filePath(
            info.completeBaseName() + (n == 1 ? QStringLiteral("（修复）") : QStringLiteral("（修复%1）").arg(n)) + u'.'
            + info.suffix());
        if (!QFileInfo::exists(candidate))
            copy = candidate;
    }
    if (copy.isEmpty())
        return Failure{QStringLiteral("在 '%1' 旁边找不到可用的副本文件名。").arg(databaseName), EEXIST};

    // The copy is built afresh: the tables as they are declared, their rows
    // read by a plain scan (never through an index, which may be what is
    // damaged), then every index built anew from the rows. Damaged table
    // pages make it fail. The damaged file is only read.
    sqlite3 *db = nullptr;
    Result<> r;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK)
        r = SqlStatement::errorFor(db, rc);
    const auto exec = [&db](const QString &sql, const QVariantList &params = {}) {
        SqlStatement q(db, sql);
        Result<> done = q.isValid() ? q.bind(params) : q.prepareResult();
        return done ? q.run() : done;
    };
    if (r) {
        sqlite3_extended_result_codes(db, 1);
        AccountSetShape::limitConnection(db);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1); // the damaged file, to read from
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        r = exec(QStringLiteral("ATTACH ? AS damaged"), {databaseName});
    }
    QList<std::pair<QString, QString>> tables; // name, CREATE statement
    QStringList indexes;
    bool sequence = false;
    if (r) {
        SqlStatement schema(db, QStringLiteral("SELECT type, name, sql FROM damaged.sqlite_master "
                                               "WHERE sql IS NOT NULL ORDER BY type = 'index', rowid"));
        if (!schema.isValid())
            r = schema.prepareResult();
        while (r && schema.next(&r)) {
            const QString name = schema.column(1).toString();
            if (name == QLatin1String("sqlite_sequence"))
                sequence = true;
            else if (schema.column(0).toString() == QLatin1String("table"))
                tables.append({name, schema.column(2).toString()});
            else if (schema.column(0).toString() == QLatin1String("index"))
                indexes << schema.column(2).toString();
        }
    }
    if (r)
        r = exec(QStringLiteral("BEGIN"));
    for (const auto &[name, create] : tables) {
        if (r)
            r = exec(create);
        if (r)
            r = exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM damaged.%1 NOT INDEXED")
                         .arg(SqlStatement::quoteIdentifier(name)));
    }
    if (r && sequence)
        r = exec(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM damaged.sqlite_sequence"));
    for (const QString &create : std::as_const(indexes))
        if (r)
            r = exec(create);
    if (r)
        r = exec(QStringLiteral("COMMIT"));
    if (r)
        r = exec(QStringLiteral("DETACH damaged"));
    if (r)
        r = AccountSetShape::checkIntegrity(db);
    sqlite3_close(db);
    if (!r) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        return Failure{QStringLiteral("帐套 '%1' 无法修复：%2").arg(databaseName, r.errorText()), r.errorCode()};
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return copy;
}

qint32 businessYearFrom(const QVariant &businessYear)
{
    const QString text = FieldValues::toText(businessYear);
    qint32 year = 0;
    if (!FieldValues::roundToInt32(FieldValues::leadingNumber(text), &year))
        return 0;
    return year;
}

Result<ProjectInfo> loadProjectInfo(Database &db)
{
    Recordset rs = db.openRecordset(QString::fromLatin1(Statements::SelectProject));
    if (!rs.isOpen())
        return rs.openResult().error();
    ProjectInfo info;
    if (rs.eof())
        return info;
    const Result<> fields = rs.requireFields({QStringLiteral("BusinessYear"), QStringLiteral("ClientName")});
    if (!fields)
        return fields.error();
    info.hasRow = true;
    info.businessYear = businessYearFrom(rs.value(QStringLiteral("BusinessYear")));
    info.clientName = rs.text(QStringLiteral("ClientName"));
    return info;
}

} // namespace AccountSetFiles
