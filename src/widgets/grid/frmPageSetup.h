#pragma once

#include "grid/SheetTypes.h"

#include <QDialog>
#include <QList>
#include <QPageSize>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Sheet;

// "页面设置": the print settings a sheet keeps for itself (paper, margins in
// inches, orientation, the seven print options), the printer and Qt's own
// page setup. Choosing an envelope paper turns the page to landscape.
// Nothing reaches the sheet before "确定".
//
//     frmPageSetup dlg(parent);
//     dlg.setSpread(sheet);
//     dlg.exec();
//     if (dlg.OK) ...
class frmPageSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmPageSetup(QWidget *parent = nullptr);

    // "Spread": the sheet to edit; loads the fields from it and sets OK false.
    // The sheet must outlive the dialog.
    void setSpread(Sheet &sheet);

    // True only after "确定" wrote the settings; kept after the dialog closed.
    bool OK = false;

    // The controls, by the names and indices the dialog's logic uses.
    QList<QRadioButton *> porientation; // 0 纵向, 1 横向
    QComboBox *cboPaper = nullptr;      // "纸张": A4 and the envelope sizes
    QList<QLineEdit *> pagemargin;      // 0 left, 1 right, 2 top, 3 bottom (inches)
    QList<QCheckBox *> Check1;          // the seven print options
    QPushButton *cmdPageSetup = nullptr;    // "更多页面设置"
    QLabel *lblPrinter = nullptr;           // the current printer's name
    QPushButton *cmdPrinterSetup = nullptr; // "设置(P)..."
    QList<QPushButton *> Command2;      // 0 "确定", 1 "取消"

    // Inches as the boxes show them: two decimals, halves rounded away from zero
    // (500 twips = 0.3472 in -> "0.35").
    static QString inchText(double inches);
    // The number at the start of a text ("0.35" -> 0.35, "1.5cm" -> 1.5); 0 when
    // the text does not start with one.
    static double leadingNumber(const QString &text);

    // The paper chosen in the list, and what it prints on (an envelope, or
    // the current printer's paper for A4).
    PaperSize selectedPaper() const;
    QPageSize selectedPageSize() const;

private:
    QGroupBox *buildOrientationBox();
    void selectPaper(PaperSize paper);
    void paperChosen();
    void confirm();
    void morePageSetup();
    void printerSetup();
    int pageCount() const;

    Sheet *m_sheet = nullptr;
};
