#pragma once

#include "base/Result.h"

#include <QString>

#include <vector>

namespace XlsxReader::detail {

class Package;

// What the reader makes of a cell format's number format.
struct NumberStyle
{
    enum class Kind : quint8 { Plain, Date, Percent };
    Kind kind = Kind::Plain;
    quint8 decimals = 0; // of a percent
};

struct Styles
{
    std::vector<NumberStyle> cellStyles; // by cell format (the s attribute)
};

Result<Styles> readStyles(Package &package, const QString &part);

} // namespace XlsxReader::detail
