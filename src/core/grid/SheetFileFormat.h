#pragma once

#include "grid/SheetTypes.h"

#include <QLatin1String>
#include <QString>

#include <optional>

// The names cell types have in sheet files, shared by the reader and the
// writer (SheetFileReader.cpp, SheetFileWriter.cpp).
namespace SheetFileFormat {

// Longest font, field and number-format names a file may hold.
inline constexpr int MaxNameLength = 256;
inline constexpr int MaxFormatLength = 256;

inline const char *cellTypeName(CellType t)
{
    switch (t) {
    case CellType::Date:
        return "date";
    case CellType::Edit:
        return "edit";
    case CellType::StaticText:
        return "static";
    case CellType::CheckBox:
        return "checkbox";
    case CellType::Number:
        return "number";
    }
    return "edit";
}

inline std::optional<CellType> cellTypeFromName(const QString &name)
{
    for (CellType t : {CellType::Date, CellType::Edit, CellType::StaticText, CellType::CheckBox, CellType::Number}) {
        if (name == QLatin1String(cellTypeName(t)))
            return t;
    }
    return std::nullopt;
}

} // namespace SheetFileFormat
