#pragma once

// The checked value reader of sheet files, for the reader's own source only:
// every value of a file reaches the sheet through it, against its limits.
#include "grid/SheetFile.h"
#include "grid/PaperSizes.h"
#include "grid/SheetFileFormat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

// Reads values with their checks; the first fault is kept and ends the read.
class SheetFile::Reader
{
public:
    QString error;
    QString refusal; // a fault told in a sentence of its own, not as "what is wrong where"

    bool refuse(const QString &message)
    {
        refusal = message;
        return false;
    }


    bool fail(const QString &path, const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1 %2").arg(path, what);
        return false;
    }

    bool integer(const QJsonValue &v, const QString &path, qint64 min, qint64 max, qint64 *out)
    {
        const double x = v.toDouble(std::nan(""));
        if (!v.isDouble() || !std::isfinite(x) || std::floor(x) != x || x < double(min) || x > double(max))
            return fail(path, QStringLiteral("必须是 %1 到 %2 之间的整数").arg(min).arg(max));
        *out = qint64(x);
        return true;
    }
    bool integer(const QJsonValue &v, const QString &path, qint64 min, qint64 max, int *out)
    {
        qint64 x = 0;
        if (!integer(v, path, min, max, &x))
            return false;
        *out = int(x);
        return true;
    }
    bool boolean(const QJsonValue &v, const QString &path, bool *out)
    {
        if (!v.isBool())
            return fail(path, QStringLiteral("必须是 true 或 false"));
        *out = v.toBool();
        return true;
    }
    bool string(const QJsonValue &v, const QString &path, int maxLength, QString *out)
    {
        if (!v.isString())
            return fail(path, QStringLiteral("必须是文字"));
        const QString s = v.toString();
        if (s.size() > maxLength)
            return fail(path, QStringLiteral("太长（超过 %1 个字符）").arg(maxLength));
        *out = s;
        return true;
    }
    bool color(const QJsonValue &v, const QString &path, QColor *out)
    {
        if (v.isNull()) {
            *out = QColor();
            return true;
        }
        const QString s = v.toString();
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!v.isString() || !hex.match(s).hasMatch())
            return fail(path, QStringLiteral("不是颜色（应为 #RRGGBB）"));
        *out = QColor(s);
        return true;
    }
    bool object(const QJsonValue &v, const QString &path, QJsonObject *out)
    {
        if (!v.isObject())
            return fail(path, QStringLiteral("必须是对象"));
        *out = v.toObject();
        return true;
    }
    bool array(const QJsonValue &v, const QString &path, QJsonArray *out)
    {
        if (!v.isArray())
            return fail(path, QStringLiteral("必须是数组"));
        *out = v.toArray();
        return true;
    }

    static QString join(const QString &path, const char *key)
    {
        return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
    }

    // Optional members: absent keeps the default.
    bool optInt(const QJsonObject &o, const QString &path, const char *key, qint64 min, qint64 max, int *out)
    {
        const auto it = o.constFind(QLatin1String(key));
        return it == o.constEnd() || integer(it.value(), join(path, key), min, max, out);
    }
    bool optBool(const QJsonObject &o, const QString &path, const char *key, bool *out)
    {
        const auto it = o.constFind(QLatin1String(key));
        return it == o.constEnd() || boolean(it.value(), join(path, key), out);
    }
    bool optString(const QJsonObject &o, const QString &path, const char *key, int maxLength, QString *out)
    {
        const auto it = o.constFind(QLatin1String(key));
        return it == o.constEnd()
            || string(it.value(), join(path, key), maxLength, out);
    }
    bool optColor(const QJsonObject &o, const QString &path, const char *key, QColor *out)
    {
        const auto it = o.constFind(QLatin1String(key));
        return it == o.constEnd() || color(it.value(), join(path, key), out);
    }

    bool style(const QJsonValue &v, const QString &path, SheetStyle *out)
    {
        QJsonObject o;
        if (!object(v, path, &o))
            return false;
        SheetStyle s;
        int h = int(s.hAlign), va = int(s.vAlign);
        QString type;
        if (!optString(o, path, "font", SheetFileFormat::MaxNameLength, &s.fontName) || !optBool(o, path, "bold", &s.bold)
            || !optBool(o, path, "italic", &s.italic) || !optBool(o, path, "underline", &s.underline)
            || !optBool(o, path, "wrap", &s.wordWrap) || !optBool(o, path, "locked", &s.locked)
            || !optInt(o, path, "h", 0, 2, &h) || !optInt(o, path, "v", 0, 2, &va)
            || !optColor(o, path, "fore", &s.foreColor) || !optColor(o, path, "back", &s.backColor)
            || !optString(o, path, "type", 16, &type)
            || !optInt(o, path, "maxLength", 0, SheetFile::MaxTextLength, &s.maxLength)
            || !optString(o, path, "numberFormat", SheetFileFormat::MaxFormatLength, &s.numberFormat)
            || !optString(o, path, "dateFormat", SheetFileFormat::MaxFormatLength, &s.dateFormat))
            return false;
        if (s.fontName.trimmed().isEmpty())
            return fail(path + QLatin1String(".font"), QStringLiteral("不能为空"));
        if (o.contains(QLatin1String("size"))) {
            const QJsonValue size = o.value(QLatin1String("size"));
            if (!size.isDouble() || !(size.toDouble() > 0) || size.toDouble() > 1638)
                return fail(path + QLatin1String(".size"), QStringLiteral("必须是 0 到 1638 之间的字号"));
            s.fontSize = size.toDouble();
        }
        s.hAlign = HAlign(h);
        s.vAlign = VAlign(va);
        if (!type.isNull()) {
            const std::optional<CellType> t = SheetFileFormat::cellTypeFromName(type);
            if (!t)
                return fail(path + QLatin1String(".type"), QStringLiteral("不是已知的单元格类型"));
            s.type = *t;
        }
        if (o.contains(QLatin1String("borders"))) {
            QJsonArray borders;
            const QString bpath = path + QLatin1String(".borders");
            if (!array(o.value(QLatin1String("borders")), bpath, &borders))
                return false;
            if (borders.size() != 4)
                return fail(bpath, QStringLiteral("必须有 4 项（左、右、上、下）"));
            for (int i = 0; i < 4; ++i) {
                const QString ipath = QStringLiteral("%1[%2]").arg(bpath).arg(i);
                if (borders.at(i).isNull())
                    continue;
                QJsonArray pair;
                if (!array(borders.at(i), ipath, &pair))
                    return false;
                if (pair.size() != 2)
                    return fail(ipath, QStringLiteral("必须是 [线型, 颜色]"));
                int line = 0;
                QColor c;
                if (!integer(pair.at(0), ipath + QLatin1String("[0]"), 0, int(BorderLine::Double), &line)
                    || !color(pair.at(1), ipath + QLatin1String("[1]"), &c))
                    return false;
                s.borders[size_t(i)] = SheetBorder{BorderLine(line), c.isValid() ? c : QColor(Qt::black)};
            }
        }
        *out = s;
        return true;
    }

    bool print(const QJsonValue &v, const QString &path, SheetPrintSettings *p)
    {
        QJsonObject o;
        if (!object(v, path, &o))
            return false;
        int orientation = int(p->orientation);
        if (!optInt(o, path, "marginLeft", 0, SheetFile::MaxTwips, &p->marginLeft)
            || !optInt(o, path, "marginRight", 0, SheetFile::MaxTwips, &p->marginRight)
            || !optInt(o, path, "marginTop", 0, SheetFile::MaxTwips, &p->marginTop)
            || !optInt(o, path, "marginBottom", 0, SheetFile::MaxTwips, &p->marginBottom)
            || !optInt(o, path, "orientation", 1, 2, &orientation)
            || !optBool(o, path, "colHeaders", &p->printColHeaders)
            || !optBool(o, path, "rowHeaders", &p->printRowHeaders) || !optBool(o, path, "grid", &p->printGrid)
            || !optBool(o, path, "border", &p->printBorder)
            || !optBool(o, path, "usedAreaOnly", &p->printUsedAreaOnly)
            || !optBool(o, path, "color", &p->printColor) || !optBool(o, path, "shadows", &p->printShadows)
            || !optInt(o, path, "printType", 0, 1000, &p->printType)
            || !optString(o, path, "header", 1024, &p->header) || !optString(o, path, "footer", 1024, &p->footer)
            || !paper(o, path, &p->paper))
            return false;
        p->orientation = PrintOrientation(orientation);
        return true;
    }

    // The paper by its name; a file without one is on A4.
    bool paper(const QJsonObject &o, const QString &path, PaperSize *out)
    {
        QString name = PaperSizes::fileName(*out);
        if (!optString(o, path, "paper", 16, &name))
            return false;
        const std::optional<PaperSize> paper = PaperSizes::fromFileName(name);
        if (!paper) {
            QStringList names;
            for (PaperSize p : PaperSizes::all())
                names << PaperSizes::fileName(p);
            return fail(join(path, "paper"), QStringLiteral("必须是 %1 之一").arg(names.join(u'、')));
        }
        *out = *paper;
        return true;
    }

    bool display(const QJsonValue &v, const QString &path, SheetDisplaySettings *s)
    {
        QJsonObject o;
        if (!object(v, path, &o))
            return false;
        if (!optBool(o, path, "hGridLines", &s->showHorizontalGridLines)
            || !optBool(o, path, "vGridLines", &s->showVerticalGridLines)
            || !optBool(o, path, "colHeaders", &s->showColumnHeaders)
            || !optBool(o, path, "rowHeaders", &s->showRowHeaders)
            || !optBool(o, path, "alternateRows", &s->alternateRows)
            || !optColor(o, path, "headerBack", &s->headerBackColor)
            || !optColor(o, path, "selectionBack", &s->selectionBackColor)
            || !optColor(o, path, "selectionFore", &s->selectionForeColor)
            || !optColor(o, path, "lockedBack", &s->lockedBackColor)
            || !optColor(o, path, "oddRowBack", &s->oddRowBackColor)
            || !optColor(o, path, "oddRowFore", &s->oddRowForeColor)
            || !optColor(o, path, "evenRowBack", &s->evenRowBackColor)
            || !optColor(o, path, "evenRowFore", &s->evenRowForeColor)
            || !optString(o, path, "calendarOk", 64, &s->calendarOkText)
            || !optString(o, path, "calendarCancel", 64, &s->calendarCancelText))
            return false;
        if (o.contains(QLatin1String("calendarDays"))) {
            const QString dpath = path + QLatin1String(".calendarDays");
            QJsonArray days;
            if (!array(o.value(QLatin1String("calendarDays")), dpath, &days))
                return false;
            if (days.size() > 7)
                return fail(dpath, QStringLiteral("最多 7 项"));
            s->calendarShortDayNames.clear();
            for (int i = 0; i < days.size(); ++i) {
                QString name;
                if (!string(days.at(i), QStringLiteral("%1[%2]").arg(dpath).arg(i), 32, &name))
                    return false;
                s->calendarShortDayNames << name;
            }
        }
        return true;
    }
};
