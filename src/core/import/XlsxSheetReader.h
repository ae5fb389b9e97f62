#pragma once

#include "base/Result.h"
#include "import/LedgerFile.h"
#include "import/XlsxSharedStrings.h"
#include "import/XlsxStyles.h"

#include <QString>

class QXmlStreamReader;

namespace XlsxReader::detail {

class PartDevice;

// The text of a cell and whether it is a shared string's (already counted
// against the read's text).
struct CellText
{
    QString text;
    bool shared = false;
};

class SheetReader
{
public:
    SheetReader(const LedgerLimits &limits, const SharedStrings &shared, const Styles &styles, bool date1904,
                Taken &taken)
        : m_limits(limits), m_shared(shared), m_styles(styles), m_date1904(date1904), m_taken(taken)
    {
    }

    Result<> read(PartDevice &device, const QString &part, LedgerTable &table);

private:
    Result<> readCells(QXmlStreamReader &xml, const QString &part, LedgerTable &table);
    Result<> place(LedgerTable &table, int row, int column, const CellText &text);
    Result<CellText> cellText(QXmlStreamReader &xml, const QString &type, int style, const QString &part);

    const LedgerLimits &m_limits;
    const SharedStrings &m_shared;
    const Styles &m_styles;
    bool m_date1904;
    Taken &m_taken;
    int m_cellRow = -1; // the row of the cell being read, -1 between cells
};

} // namespace XlsxReader::detail
