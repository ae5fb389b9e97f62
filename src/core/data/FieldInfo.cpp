#include "data/FieldInfo.h"

#include <QRegularExpression>

QString FieldInfo::headerText() const
{
    if (!caption.isEmpty())
        return caption;
    if (!description.isEmpty())
        return description;
    return name;
}

bool FieldInfo::isNumeric() const
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        return true;
    default:
        return false;
    }
}

int FieldInfo::defaultSize(int type)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
        return 1;
    case FieldType::Integer:
        return 2;
    case FieldType::Long:
    case FieldType::Single:
        return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::Date:
        return 8;
    default:
        return 0;
    }
}

void FieldInfo::typeFromDeclaration(const QString &declaredType, int *type, int *size)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\s*([A-Za-z_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QString decl = declaredType.trimmed().toUpper();
    QString base = decl;
    int declaredSize = -1;
    const auto m = shape.match(decl);
    if (m.hasMatch()) {
        base = m.captured(1).simplified();
        if (!m.captured(2).isEmpty())
            declaredSize = m.captured(2).toInt();
    }

    int t = -1;
    if (base == u"BOOLEAN" || base == u"BOOL" || base == u"BIT" || base == u"YESNO" || base == u"LOGICAL")
        t = FieldType::Boolean;
    else if (base == u"BYTE" || base == u"TINYINT")
        t = FieldType::Byte;
    else if (base == u"SMALLINT" || base == u"SHORT" || base == u"INT2")
        t = FieldType::Integer;
    else if (base == u"INTEGER" || base == u"INT" || base == u"LONG" || base == u"COUNTER"
             || base == u"AUTOINCREMENT" || base == u"BIGINT" || base == u"INT4" || base == u"INT8")
        t = FieldType::Long;
    else if (base == u"CURRENCY" || base == u"MONEY")
        t = FieldType::Currency;
    else if (base == u"SINGLE" || base == u"FLOAT4")
        t = FieldType::Single;
    else if (base == u"DOUBLE" || base == u"DOUBLE PRECISION" || base == u"FLOAT" || base == u"REAL"
             || base == u"NUMERIC" || base == u"DECIMAL" || base == u"NUMBER" || base == u"FLOAT8")
        t = FieldType::Double;
    else if (base == u"DATE" || base == u"DATETIME" || base == u"TIME" || base == u"TIMESTAMP")
        t = FieldType::Date;
    else if (base == u"TEXT" || base == u"VARCHAR" || base == u"CHAR" || base == u"NVARCHAR" || base == u"NCHAR"
             || base == u"CHARACTER" || base == u"VARYING CHARACTER" || base == u"NATIVE CHARACTER"
             || base == u"STRING")
        t = FieldType::Text;
    else if (base == u"MEMO" || base == u"LONGTEXT" || base == u"CLOB")
        t = FieldType::Memo;
    else if (base == u"BLOB" || base == u"LONGBINARY" || base == u"IMAGE")
        t = FieldType::LongBinary;
    else if (base == u"BINARY" || base == u"VARBINARY")
        t = FieldType::Binary;
    else if (decl.isEmpty())
        t = FieldType::Text;
    else if (decl.contains(u"INT"))
        t = FieldType::Long;
    else if (decl.contains(u"CHAR") || decl.contains(u"CLOB") || decl.contains(u"TEXT"))
        t = FieldType::Text;
    else if (decl.contains(u"BLOB"))
        t = FieldType::LongBinary;
    else
        t = FieldType::Double; // SQLite's REAL and NUMERIC affinities

    int s = FieldInfo::defaultSize(t);
    if ((t == FieldType::Text || t == FieldType::Binary) && declaredSize >= 0)
        s = declaredSize;
    if (type)
        *type = t;
    if (size)
        *size = s;
}
