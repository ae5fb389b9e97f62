#pragma once

#include <QString>

// Field type codes as the windows use them (the numbering of the engine they
// were written for): a check box for Boolean, number cells for numbers, date
// cells for Date, an edit cell limited to the field size for Text.
namespace FieldType {
enum Code : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};
} // namespace FieldType

// One field of a record set or table: its name, where it comes from, its type
// code and size, and the header texts kept in the account set.
struct FieldInfo
{
    QString name;         // name in the result (the column name)
    QString tableName;    // table it comes from; empty for an expression
    QString sourceName;   // the table's own field name; empty for an expression
    QString declaredType; // the declared type, e.g. "TEXT(50)"
    int type = FieldType::Text;
    int size = 0;         // characters for Text, bytes for the other types
    bool isKey = false;   // the auto-number key, assigned by the database
    QString caption;
    QString description;

    // Caption, else Description, else the field's name: the grid's column header.
    QString headerText() const;
    bool isNumeric() const;

    // Type code and size of a declared column type ("TEXT(50)", "DOUBLE",
    // "BOOLEAN", "DATE", "INTEGER", ...), following SQLite's affinity rules for
    // names it does not know.
    static void typeFromDeclaration(const QString &declaredType, int *type, int *size);
    // Size of a type that has no size in its declaration (Boolean 1, Long 4, ...).
    static int defaultSize(int type);
};
