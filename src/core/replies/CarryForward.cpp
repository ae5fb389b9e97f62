#include "replies/CarryForward.h"

#include "data/AccountSetFiles.h"
#include "data/AccountSetLock.h"
#include "data/AccountSetShape.h"
#include "data/Database.h"
#include "data/Recordset.h"
#include "data/Savepoint.h"
#include "data/SqlStatement.h"
#include "replies/AccountSetSchema.h"
#include "replies/ReplyTable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace CarryForward {

namespace {

const QString ClientTable = QStringLiteral("Client");
const QString ProjectTable = QStringLiteral("Project");
const QString BusinessYearField = QStringLiteral("BusinessYear");
const QString PriorReplyCaption = QStringLiteral("上年回函");
const QString PriorReplyDescription = QStringLiteral("上年询证函是否回函（结转时填写）");

// A number of the text with the width it was written in ("06" stays two wide).
QString sameWidth(int n, const QString &written)
{
    return QStringLiteral("%1").arg(n, int(written.size()), 10, QLatin1Char('0'));
}

bool hasTable(Database &db, const QString &name)
{
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name});
    return rs.isOpen() && !rs.eof();
}

// The fields of a table as the account set declares them, in order.
QStringList columnsOf(Database &db, const QString &table)
{
    QStringList out;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (; rs.isOpen() && !rs.eof(); rs.moveNext())
        out << rs.value(0).toString();
    return out;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Per ClientID of a client with a recorded letter: whether any of its
// letters was left unanswered.
struct Marks
{
    QHash<qint64, bool> counterparty;
    QHash<qint64, bool> bank;
};

// How last year's letters fared, from its reply table: per counterparty (its
// balance rows' letters) and per bank, whether any recorded letter went
// unanswered. A client without a recorded letter is in neither.
Result<Marks> readMarks(Database &old)
{
    Marks marks;
    const QStringList reply = columnsOf(old, QString::fromLatin1(ReplyTable::Name));
    for (const char *needed : {ReplyTable::Kind, ReplyTable::LetterID, ReplyTable::Replied})
        if (!containsName(reply, QString::fromLatin1(needed)))
            return marks; // a reply table without these fields tells nothing
    const QStringList arap = columnsOf(old, QStringLiteral("ARAP"));
    const auto read = [&old](const QString &sql, QHash<qint64, bool> &into) -> Result<> {
        Recordset rs = old.openRecordset(sql, {});
        if (!rs.isOpen())
            return rs.openResult();
        for (; !rs.eof(); rs.moveNext())
            if (!rs.value(0).isNull())
                into.insert(rs.value(0).toLongLong(), rs.value(1).toLongLong() != 0);
        return {};
    };
    // A null Replied (only a file not written by us has one) counts as no reply.
    if (containsName(arap, QStringLiteral("ARAPID")) && containsName(arap, QStringLiteral("ClientID"))) {
        const Result<> r = read(QStringLiteral("SELECT ARAP.ClientID, max(coalesce(Reply.Replied, 0) = 0) FROM Reply "
                                               "JOIN ARAP ON Reply.LetterID = ARAP.ARAPID WHERE Reply.Kind = %1 "
                                               "GROUP BY ARAP.ClientID")
                                    .arg(ReplyTable::CounterpartyKind),
                                marks.counterparty);
        if (!r)
            return r.error();
    }
    const Result<> r = read(QStringLiteral("SELECT LetterID, max(coalesce(Replied, 0) = 0) FROM Reply "
                                           "WHERE Kind = %1 GROUP BY LetterID")
                                .arg(ReplyTable::BankKind),
                            marks.bank);
    if (!r)
        return r.error();
    return marks;
}

// INSERT INTO table (f1, f2, ...) VALUES (?, ?, ...).
QString insertStatement(const QString &table, const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << SqlStatement::quoteIdentifier(f);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(SqlStatement::quoteIdentifier(table), quoted.join(QStringLiteral(", ")),
             QStringList(fields.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// The steps inside the one transaction on the new account set.
Result<> fill(Database &old, Database &fresh, CarryForwardReport &report)
{
    const QString priorReply = QString::fromLatin1(PriorReplyField);

    // The mark's field trails Client's fields, so every other field keeps the
    // position the input windows address it by.
    QStringList newClient = columnsOf(fresh, ClientTable);
    if (!containsName(newClient, priorReply)) {
        const Result<> added = fresh.execute(
            QStringLiteral("ALTER TABLE Client ADD COLUMN %1 TEXT(20) COLLATE NOCASE").arg(priorReply));
        if (!added)
            return added;
        newClient << priorReply;
    }
    if (hasTable(fresh, QStringLiteral("FieldProperty"))) {
        const Result<> caption = fresh.execute(
            QStringLiteral("INSERT OR REPLACE INTO FieldProperty (TableName, FieldName, Caption, Description) "
                           "VALUES (?, ?, ?, ?)"),
            {ClientTable, priorReply, PriorReplyCaption, PriorReplyDescription});
        if (!caption)
            return caption;
    }

    // The engagement: its first row, the cut-off date one year on.
    {
        Recordset project = old.openRecordset(QStringLiteral("SELECT * FROM Project LIMIT 1"));
        if (!project.isOpen())
            return project.openResult();
        if (!project.eof()) {
            report.hasEngagement = true;
            const QStringList target = columnsOf(fresh, ProjectTable);
            QStringList fields;
            QVariantList values;
            for (int i = 0; i < project.fieldCount(); ++i) {
                const QString name = project.field(i).name;
                if (!containsName(target, name) || containsName(fields, name))
                    continue;
                QVariant value = project.value(i);
                if (name.compare(BusinessYearField, Qt::CaseInsensitive) == 0) {
                    report.oldCutOff = project.text(i);
                    const Result<QString> moved = nextCutOff(report.oldCutOff);
                    if (moved) {
                        value = *moved;
                        report.newCutOff = *moved;
                    } else {
                        report.newCutOff = report.oldCutOff;
                        report.notes << QStringLiteral("截止日期没有推到下一年（%1），照原样结转，请在项目基本信息中改正。")
                                            .arg(moved.errorText());
                    }
                }
                fields << name;
                values << value;
            }
            if (!containsName(fields, BusinessYearField))
                report.notes << QStringLiteral("上年帐套没有截止日期，请在项目基本信息中填写。");
            if (!fields.isEmpty()) {
                const Result<> inserted = fresh.execute(insertStatement(ProjectTable, fields), values);
                if (!inserted)
                    return inserted;
            }
        } else {
            report.notes << QStringLiteral("上年帐套没有项目基本信息，打开新帐套时请先填写。");
        }
    }

    // How last year's letters fared; nothing to mark without the reply table.
    Marks marks;
    report.repliesKnown = hasTable(old, QString::fromLatin1(ReplyTable::Name));
    if (report.repliesKnown) {
        Result<Marks> read = readMarks(old);
        if (!read)
            return read.error();
        marks = std::move(*read);
    } else {
        report.notes << QStringLiteral("上年帐套没有回函记录，未标记上年回函情况。");
    }

    // Every counterparty and bank under its own ClientID, with the fields
    // both tables have (an older or hand-made file may lack some). A mark the
    // old account set carries from the year before is not copied: it is made
    // anew.
    Recordset clients = old.openRecordset(QStringLiteral("SELECT * FROM Client"));
    if (!clients.isOpen())
        return clients.openResult();
    QList<int> sources;
    QStringList fields;
    for (int i = 0; i < clients.fieldCount(); ++i) {
        const QString name = clients.field(i).name;
        if (containsName(newClient, name) && !containsName(fields, name)
            && name.compare(priorReply, Qt::CaseInsensitive) != 0) {
            sources << i;
            fields << name;
        }
    }
    const int typeIndex = clients.fieldIndex(QStringLiteral("Type"));
    const int idIndex = clients.fieldIndex(QStringLiteral("ClientID"));
    const bool typeCopied = containsName(fields, QStringLiteral("Type"));
    if (!typeCopied)
        fields << QStringLiteral("Type");
    fields << priorReply;
    const QString insert = insertStatement(ClientTable, fields);
    for (; !clients.eof(); clients.moveNext()) {
        const bool bank = typeIndex >= 0 && clients.value(typeIndex).toInt() == 1;
        QVariantList values;
        for (int i : std::as_const(sources)) {
            QVariant v = clients.value(i);
            // Type may not be empty in our table; a row without one is a counterparty.
            if (i == typeIndex && v.isNull())
                v = 0;
            values << v;
        }
        if (!typeCopied)
            values << 0;
        QVariant mark;
        if (idIndex >= 0 && !clients.value(idIndex).isNull()) {
            const QHash<qint64, bool> &letters = bank ? marks.bank : marks.counterparty;
            const auto it = letters.constFind(clients.value(idIndex).toLongLong());
            if (it != letters.cend()) {
                mark = *it ? NotRepliedMark : RepliedMark;
                ++(*it ? report.notReplied : report.replied);
            }
        }
        values << mark;
        const Result<> inserted = fresh.execute(insert, values);
        if (!inserted)
            return Failure{QStringLiteral("无法结转往来户或银行“%1”：%2")
                               .arg(clients.text(QStringLiteral("ClientName")), inserted.errorText()),
                           inserted.errorCode()};
        ++(bank ? report.banks : report.counterparties);
    }
    return {};
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

Result<QString> nextCutOff(const QString &cutOff)
{
    const QString text = cutOff.trimmed().isEmpty() ? QString() : cutOff;
    if (text.isEmpty())
        return Failure{QStringLiteral("截止日期为空"), DbError::InvalidArgument};
    // A four-digit year standing alone, with a month and day after it either
    // in Chinese (年 … 月 … 日) or with one of - . / between the numbers.
    static const QRegularExpression year(QStringLiteral("(?<![0-9])([0-9]{4})"
                                                        "(?:年([0-9]{1,2})月([0-9]{1,2})(?![0-9])"
                                                        "|([-./])([0-9]{1,2})\\4([0-9]{1,2})(?![0-9]))?"
                                                        "(?![0-9])"));
    QString out;
    qsizetype done = 0;
    bool any = false;
    for (QRegularExpressionMatchIterator it = year.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int y = m.captured(1).toInt();
        if (y >= 9999)
            return Failure{QStringLiteral("“%1”中的年份 %2 不能再往后推").arg(text).arg(y), DbError::InvalidArgument};
        out += text.mid(done, m.capturedStart(0) - done);
        const bool chinese = m.capturedLength(2) > 0;
        const QString monthText = m.captured(chinese ? 2 : 5);
        const QString dayText = m.captured(chinese ? 3 : 6);
        if (monthText.isEmpty()) {
            out += QString::number(y + 1) + m.captured(0).mid(4);
        } else {
            const QDate date(y, monthText.toInt(), dayText.toInt());
            if (!date.isValid())
                return Failure{QStringLiteral("“%1”不是有效的日期").arg(m.captured(0)), DbError::InvalidArgument};
            // A month end stays a month end: the last day of February moves
            // to the last day of next year's February.
            const bool monthEnd = date.day() == date.daysInMonth();
            const QDate first(y + 1, date.month(), 1);
            const int day = monthEnd ? first.daysInMonth() : qMin(date.day(), first.daysInMonth());
            if (chinese)
                out += QStringLiteral("%1年%2月%3").arg(y + 1).arg(sameWidth(date.month(), monthText),
                                                          sameWidth(day, dayText));
            else
                out += QStringLiteral("%1%2%3%2%4").arg(y + 1).arg(m.captured(4), sameWidth(date.month(), monthText),
                                                             sameWidth(day, dayText));
        }
        done = m.capturedEnd(0);
        any = true;
    }
    if (!any)
        return Failure{QStringLiteral("“%1”中找不到四位数的年份").arg(text), DbError::InvalidArgument};
    return out + text.mid(done);
}

Result<CarryForwardReport> run(const QString &oldPath, const QString &newPath, const QString &templatePath)
{
    if (newPath.trimmed().isEmpty())
        return Failure{QStringLiteral("没有给出新帐套的文件名。"), DbError::InvalidArgument};
    const QFileInfo target(newPath);
    if (target.isDir())
        return Failure{QStringLiteral("'%1' 是一个文件夹，不能作为新帐套的文件名。").arg(newPath),
                       DbError::InvalidArgument};
    if (AccountSetFiles::isSameFile(oldPath, newPath)
        || (!target.exists() && QFileInfo(oldPath).absoluteFilePath() == target.absoluteFilePath()))
        return Failure{QStringLiteral("新帐套不能与上年帐套是同一个文件（'%1'）：请为新帐套另选文件名。").arg(newPath),
                       DbError::InvalidArgument};

    // Last year's account set is only read: it may be open in the program.
    Result<std::shared_ptr<Database>> opened = Database::open(oldPath, Database::OpenMode::ReadOnly);
    if (!opened)
        return Failure{QStringLiteral("无法读取上年帐套：%1").arg(opened.errorText()), opened.errorCode()};
    std::shared_ptr<Database> old = *opened;

    // A file another program has open is not replaced under it.
    AccountSetLock lock;
    if (target.exists()) {
        const Result<> locked = lock.acquire(newPath);
        if (!locked && locked.errorCode() == DbError::Busy)
            return Failure{QStringLiteral("'%1' 正被另一个程序使用（%2），不能用新帐套替换它。")
                               .arg(newPath, locked.errorText()),
                           DbError::Busy};
    }

    // Built under a temporary name beside the target; the name is held so
    // that no other run picks it.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.part").arg(target.completeBaseName())));
    if (!part.open())
        return Failure{QStringLiteral("无法写入 '%1'：%2").arg(newPath, part.errorString()), EIO};
    part.close();
    const QString partPath = part.fileName();
    const auto cleanUp = [&partPath] { removeWithJournal(partPath); };

    Result<> r = AccountSetFiles::createFromTemplate(templatePath, partPath);
    if (!r) {
        cleanUp();
        return Failure{QString(r.errorText()).replace(partPath, newPath), r.errorCode()};
    }

    CarryForwardReport report;
    {
        Result<std::shared_ptr<Database>> made = Database::open(partPath);
        if (!made) {
            cleanUp();
            return Failure{QStringLiteral("无法打开刚建立的新帐套：%1").arg(made.errorText()), made.errorCode()};
        }
        std::shared_ptr<Database> fresh = *made;
        // A blank template from an older installation gets what it lacks.
        AccountSetSchema::bringUpToDate(*fresh);
        {
            Database::Savepoint all(*fresh, QStringLiteral("carry_forward"));
            r = all.begun();
            if (r)
                r = fill(*old, *fresh, report);
            if (r)
                r = all.release();
        }
        if (r)
            r = AccountSetShape::checkIntegrity(fresh->handle());
        fresh->close();
    }
    old->close();
    if (!r) {
        cleanUp();
        return Failure{QStringLiteral("结转失败，没有建立新帐套：%1").arg(r.errorText()), r.errorCode()};
    }

    // In place in one step: a file already at the target is replaced only now.
    r = AccountSetFiles::createFromTemplate(partPath, newPath);
    cleanUp();
    if (!r)
        return Failure{QStringLiteral("结转失败，没有建立新帐套：%1").arg(r.errorText()), r.errorCode()};
    report.target = newPath;
    return report;
}

QString summary(const CarryForwardReport &report)
{
    QStringList lines;
    QString counts = QStringLiteral("已结转往来户 %1 个、银行 %2 个").arg(report.counterparties).arg(report.banks);
    if (report.repliesKnown)
        counts += QStringLiteral("；上年未回函 %1 个").arg(report.notReplied);
    counts += QStringLiteral("。");
    if (report.hasEngagement && !report.newCutOff.isEmpty())
        counts += QStringLiteral("截止日期：%1。").arg(report.newCutOff);
    lines << counts;
    lines << report.notes;
    if (!report.target.isEmpty())
        lines << QStringLiteral("新帐套：%1").arg(QDir::toNativeSeparators(report.target));
    return lines.join(u'\n');
}

QString proposedName(const QString &oldPath, int year)
{
    const QFileInfo info(oldPath);
    const QString next = year > 0 ? QString::number(year + 1) : QStringLiteral("下年");
    QString base = info.completeBaseName();
    // The year of the name moves on instead of a second one being added:
    // "甲公司（2025）" becomes "甲公司（2026）".
    static const QRegularExpression yearSuffix(QStringLiteral("（[0-9]{4}）$"));
    base.remove(yearSuffix);
    return info.dir().filePath(QStringLiteral("%1（%2）.cfz").arg(base, next));
}

} // namespace CarryForward
