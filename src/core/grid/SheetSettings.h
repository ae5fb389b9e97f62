#pragma once

#include "grid/SheetTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

// How a sheet prints. Margins in twips (1440 per inch).
struct SheetPrintSettings
{
    int marginLeft = 720;
    int marginRight = 720;
    int marginTop = 720;
    int marginBottom = 720;
    PrintOrientation orientation = PrintOrientation::Portrait;
    // The paper; envelopes print landscape, one envelope to a sheet of paper.
    PaperSize paper = PaperSize::A4;

    // The seven on/off options of the page setup dialog.
    bool printColHeaders = true;   // 列标题
    bool printRowHeaders = true;   // 行标题
    bool printGrid = true;         // 网格线
    bool printBorder = true;       // 边框
    bool printUsedAreaOnly = true; // 只打印有数据的单元格 (also: "print only the used data area")
    bool printColor = true;        // 彩色打印
    bool printShadows = true;      // 阴影

    // The enumerated print option that the shared grid defaults set to 1; the
    // printing code decides what it selects.
    int printType = 0;

    // Optional page header and footer lines.
    QString header;
    QString footer;

    friend bool operator==(const SheetPrintSettings &, const SheetPrintSettings &) = default;
};

// How a view shows a sheet. Colours invalid = the view's own default.
struct SheetDisplaySettings
{
    bool showHorizontalGridLines = true;
    bool showVerticalGridLines = true;
    bool showColumnHeaders = true;
    bool showRowHeaders = true;

    QColor headerBackColor;
    QColor selectionBackColor;
    QColor selectionForeColor;
    QColor lockedBackColor; // background of locked cells, invalid = as the cell says

    // Alternating row colours: odd rows (1, 3, ...) and even rows.
    bool alternateRows = false;
    QColor oddRowBackColor;
    QColor oddRowForeColor;
    QColor evenRowBackColor;
    QColor evenRowForeColor;

    // Texts of the date cells' calendar pop-up; empty = the view's defaults.
    QStringList calendarShortDayNames; // seven names, Sunday first
    QString calendarOkText;
    QString calendarCancelText;

    friend bool operator==(const SheetDisplaySettings &, const SheetDisplaySettings &) = default;
};
