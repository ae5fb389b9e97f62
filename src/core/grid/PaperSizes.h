#pragma once

#include "grid/SheetTypes.h"

#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The papers a sheet can print on. Besides A4 these are the envelope sizes
// of the Chinese envelope standard GB/T 1416-2003, each of which also goes by
// its number in the older numbering of Chinese envelopes:
//
//     DL  220 x 110 mm  the old No. 5 envelope
//     ZL  230 x 120 mm  the old No. 6 envelope
//     C5  229 x 162 mm  the old No. 7 envelope
//
// An envelope is fed with its long side across, so its pages are landscape.
namespace PaperSizes {

// Every paper, in the order the page setup lists them (A4 first).
const std::vector<PaperSize> &all();

bool isEnvelope(PaperSize paper);
// The name a sheet file keeps ("A4", "DL", "ZL", "C5").
QString fileName(PaperSize paper);
std::optional<PaperSize> fromFileName(const QString &name);
// What the page setup shows, such as "DL信封（5号，220×110毫米）".
QString caption(PaperSize paper);
// Width and height in millimetres, the short side first.
QSizeF millimetres(PaperSize paper);
QPageSize pageSize(PaperSize paper);

} // namespace PaperSizes
