#pragma once

#include "base/Result.h"

#include <QString>

// Reads back a workbook just written and tells whether it is whole: every
// part of the zip unpacks with a good checksum, and every XML part ends with
// the closing tag of its root element.
//
// libxlsxwriter keeps worksheet data in temporary files and does not notice
// when writing them fails (a full temporary folder, a file-size limit): the
// workbook it then reports as written lacks the end of its worksheets. This
// check is what stands between such a file and the user's earlier one.
namespace XlsxCheck {

// Succeeds when the workbook at path is whole; otherwise says why not.
Result<> isWhole(const QString &path);

} // namespace XlsxCheck
