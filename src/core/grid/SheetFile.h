#pragma once

#include "base/Result.h"
#include "grid/Sheet.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Sheet files (.ss6): UTF-8 JSON with the format name "tavo-sheet" and a version.
// They hold the sheet size, default sizes, column and row attributes (width,
// height, hidden, page break, item data, merge, field name, column style),
// sparse cells (row, column, text, style index into the file's style table),
// the style table, spans, selection, and print and display settings. A
// data-only file holds the size and the texts (headers included).
//
// Reading checks every value and refuses the whole file at the first fault,
// with a message that says what is wrong; nothing is half-loaded.
class QJsonObject;

class SheetFile
{
public:
    static constexpr const char *FormatName = "tavo-sheet";
    static constexpr int FormatVersion = 1;
    static constexpr qint64 MaxFileBytes = 256ll * 1024 * 1024;
    static constexpr int MaxTextLength = 32'767; // characters of one cell or setting text
    static constexpr int MaxStyles = 65'536;
    static constexpr int MaxTwips = 1440 * 100; // widths, heights, margins: up to 100 inches

    // The whole reader: bytes in, a sheet or an error out. Never throws, never
    // touches anything else (the fuzzing entry point).
    static Result<Sheet> fromBytes(const QByteArray &bytes);
    static QByteArray toBytes(const Sheet &sheet, bool dataOnly = false);

    // Loads path into sheet; on failure the sheet keeps what it had and error
    // says why. Success replaces the sheet's contents as one reset.
    static Result<> load(Sheet &sheet, const QString &path);
    // Writes atomically (a failure leaves an existing file as it was).
    static Result<> save(const Sheet &sheet, const QString &path, bool dataOnly = false);

private:
    // The steps of fromBytes, each on its part of the file; false when the
    // part is refused (the reader says why).
    class Reader;
    static bool readStyles(Reader &rd, const QJsonObject &root, Sheet &sheet, std::vector<quint32> &styleMap);
    static bool readColumns(Reader &rd, const QJsonObject &root, Sheet &sheet, const std::vector<quint32> &styleMap);
    static bool readRows(Reader &rd, const QJsonObject &root, Sheet &sheet);
    static bool readCells(Reader &rd, const QJsonObject &root, Sheet &sheet, const std::vector<quint32> &styleMap);
    static bool readSpans(Reader &rd, const QJsonObject &root, Sheet &sheet);
    static bool readCursor(Reader &rd, const QJsonObject &root, Sheet &sheet);
};
