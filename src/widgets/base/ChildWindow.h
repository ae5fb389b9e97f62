#pragma once

#include <QString>
#include <QVariant>

// The protocol every document child window of the main window speaks: the
// shell forwards one of the command strings ("Save", "SaveAs", "Delete",
// "Print", "PrintPreview", "ExportPdf", "Undo", "Cut", "Copy", "Paste", "Clear",
// "SelectAll", "SelectAllCheck", "SelectCheckReverse") and ignores the result.
class ChildWindow
{
public:
    virtual ~ChildWindow() = default;
    virtual bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) = 0;
};
