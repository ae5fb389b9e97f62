#pragma once

#include "letters/PrePrintCheck.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// What the check before sending found, one entry per finding. Double-clicking
// an entry, or Enter on it, opens the input window on the row the entry
// concerns. Modeless, so that the user can put one row right and come back
// for the next; "重新检查" asks the letter window to check again.
class PrePrintCheckDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrePrintCheckDialog(QWidget *parent = nullptr);
    ~PrePrintCheckDialog() override;

    // Shows the findings of a check of that kind of letters (none: says so).
    void setFindings(LetterKind kind, const PrePrintFindings &findings);
    const PrePrintFindings &findings() const { return m_findings; }

    // Opens the input window on the row of entry index (from 0). False when
    // the entry concerns no row, or the row is no longer there (the user is told).
    bool openFinding(int index);

    QLabel *lblSummary = nullptr;
    QListWidget *lstFindings = nullptr;
    QPushButton *cmdRecheck = nullptr;
    QPushButton *cmdClose = nullptr;

signals:
    void recheckRequested();

private:
    PrePrintFindings m_findings;
};
