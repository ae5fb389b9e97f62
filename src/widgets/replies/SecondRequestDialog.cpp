#include "replies/SecondRequestDialog.h"

#include "base/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int ShownSkipped = 8; // names of letters left out shown before "等"

QString introText(LetterKind kind, const SecondRequest::Choice &choice)
{
    QString text = QStringLiteral("将为 %1 封已发函而未回函的%2生成第二次询证函，编号不变，信首注明“第二次询证函”和第一次发函日期。")
                       .arg(choice.letters.size())
                       .arg(kind == LetterKind::Bank ? QStringLiteral("银行询证函") : QStringLiteral("往来询证函"));
    if (!choice.skipped.isEmpty()) {
        QStringList shown = choice.skipped.mid(0, ShownSkipped);
        if (choice.skipped.size() > ShownSkipped)
            shown << QStringLiteral("等 %1 封").arg(choice.skipped.size());
        text += QStringLiteral("\n\n选中的下列询证函不需要第二次询证：\n") + shown.join(u'\n');
    }
    return text;
}

} // namespace

SecondRequestDialog::SecondRequestDialog(LetterKind kind, const SecondRequest::Choice &choice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSecondRequest"));
    setWindowTitle(QStringLiteral("第二次询证"));
    setModal(true);

    auto *intro = new QLabel(introText(kind, choice), this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);

    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);

    cboMethod = new QComboBox(this);
    cboMethod->setObjectName(QStringLiteral("cboMethod"));
    cboMethod->setEditable(true);
    cboMethod->addItems(methods());
    cboMethod->lineEdit()->setMaxLength(20); // the field's size

    chkRecord = new QCheckBox(QStringLiteral("把第二次发函日期和方式记入回函情况表并保存(&R)"), this);
    chkRecord->setObjectName(QStringLiteral("chkRecord"));
    chkRecord->setChecked(true);

    auto *form = new QFormLayout;
    auto *dateLabel = new QLabel(QStringLiteral("第二次发函日期(&T)："), this);
    dateLabel->setBuddy(dtpDate);
    auto *methodLabel = new QLabel(QStringLiteral("发函方式(&F)："), this);
    methodLabel->setBuddy(cboMethod);
    form->addRow(dateLabel, dtpDate);
    form->addRow(methodLabel, cboMethod);

    auto *buttons = new QDialogButtonBox(this);
    cmdPreview = buttons->addButton(QStringLiteral("打印预览(&V)..."), QDialogButtonBox::AcceptRole);
    cmdPdf = buttons->addButton(QStringLiteral("存成PDF文件(&D)..."), QDialogButtonBox::AcceptRole);
    cmdSplit = buttons->addButton(QStringLiteral("每封一个PDF文件(&M)..."), QDialogButtonBox::AcceptRole);
    cmdCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    cmdSplit->setObjectName(QStringLiteral("cmdSplit"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdPreview->setDefault(true);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { finish(Output::Preview); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { finish(Output::OnePdf); });
    connect(cmdSplit, &QPushButton::clicked, this, [this] { finish(Output::Split); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(chkRecord);
    layout->addWidget(buttons);
    dtpDate->setFocus();
}

QStringList SecondRequestDialog::methods()
{
    return {QStringLiteral("邮寄"), QStringLiteral("快递"), QStringLiteral("亲自送达"), QStringLiteral("电子函证")};
}

SecondRequest::Sending SecondRequestDialog::sending() const
{
    return {dtpDate->date(), cboMethod->currentText().trimmed()};
}

bool SecondRequestDialog::recordSending() const
{
    return chkRecord->isChecked();
}

void SecondRequestDialog::finish(Output output)
{
    m_output = output;
    accept();
}
