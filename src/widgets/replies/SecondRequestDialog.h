#pragma once

#include "letters/LetterKind.h"
#include "replies/SecondRequest.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

// "第二次询证": what the second request of the letters not answered goes out
// as (date and way of sending, whether the sending is recorded in the
// control sheet) and where the letters go: the print preview, one PDF file,
// or one PDF file per letter.
class SecondRequestDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Output { Preview, OnePdf, Split };

    SecondRequestDialog(LetterKind kind, const SecondRequest::Choice &choice, QWidget *parent = nullptr);

    Output output() const { return m_output; }
    SecondRequest::Sending sending() const;
    bool recordSending() const;

    // The ways of sending offered (the user may type another).
    static QStringList methods();

    QDateEdit *dtpDate = nullptr;
    QComboBox *cboMethod = nullptr;
    QCheckBox *chkRecord = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdPdf = nullptr;
    QPushButton *cmdSplit = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void finish(Output output);

    Output m_output = Output::Preview;
};
