#pragma once

#include "base/ChildWindow.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "项目基本信息": the engagement's base information, the one row of the
// Project table: the audited company, the kind of engagement, the cut-off
// date and the audit firm the letters print; the bank letters also print
// the firm's e-mail and the company's account the banks charge their fee to
// (fields an account set opened read-only before they could be added lacks:
// their boxes are then disabled, and nothing else changes). Modal; each opening loads the
// row afresh. OK checks the input, writes the row, closes and tells the user
// for two seconds in the wait window; Cancel closes without writing.
class frmBaseInfHZ : public QDialog, public ChildWindow
{
    Q_OBJECT
public:
    // The size of the dialog in twips.
    static constexpr int WidthTwips = 7485;
    static constexpr int HeightTwips = 4410;

    // Loading fills the controls from the open account set (LoadBaseInfo).
    explicit frmBaseInfHZ(QWidget *owner = nullptr);
    ~frmBaseInfHZ() override;

    // The cut-off date proposed for a new engagement: the year before
    // today's followed by "年12月31日".
    static QString proposedBusinessYear(const QDate &today);

    // Fills the controls from the Project row; an empty table proposes the
    // cut-off date and leaves everything else empty. False after a database
    // error (shown to the user; what was read stays in the controls).
    bool LoadBaseInfo();
    // Checks the input (company, year, firm name, firm address, in this order;
    // the first one missing is named to the user and gets the focus) and
    // writes the Project row: its first row, or a new one when there is none.
    // True when the row was written.
    bool SaveBaseInfo();
    // The dialog has no commands: always false.
    bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) override;

    // OK: save, then close and show "基本信息已经修改!" for 2000 ms.
    void cmdOK_Click();

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLineEdit *txtCompany = nullptr;
    QComboBox *cboType = nullptr;
    QLineEdit *txtYear = nullptr;
    QLineEdit *txtFirmName = nullptr;
    QLineEdit *txtAddress = nullptr;
    QLineEdit *txtTel = nullptr;
    QLineEdit *txtFax = nullptr;
    QLineEdit *txtZip = nullptr;
    QLineEdit *txtContact = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtFeeAccount = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void buildLayout();
    bool refuse(const QString &message, QWidget *focus);
};
