#include "letters/PrePrintCheckDialog.h"

#include "base/Dialogs.h"
#include "base/WindowHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ActivateHint = QStringLiteral("双击一项，或选中后按回车，打开它所在的输入窗口。");
const QString RowGone = QStringLiteral("输入窗口中找不到这一行，它可能已被删除。请重新检查。");

} // namespace

PrePrintCheckDialog::PrePrintCheckDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrePrintCheckDialog"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(680, 380);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    lstFindings->setWordWrap(true);
    lstFindings->setAlternatingRowColors(true);
    // Enter on an entry opens it, and must not also press a button.
    cmdRecheck = new QPushButton(QStringLiteral("重新检查(&R)"), this);
    cmdRecheck->setObjectName(QStringLiteral("cmdRecheck"));
    cmdRecheck->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRecheck);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(lstFindings, 1);
    layout->addLayout(buttons);

    connect(lstFindings, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openFinding(lstFindings->row(item)); });
    connect(cmdRecheck, &QPushButton::clicked, this, &PrePrintCheckDialog::recheckRequested);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

PrePrintCheckDialog::~PrePrintCheckDialog() = default;

void PrePrintCheckDialog::setFindings(LetterKind kind, const PrePrintFindings &findings)
{
    m_findings = findings;
    setWindowTitle(QStringLiteral("发函前检查（%1）").arg(PrePrintCheck::kindName(kind)));
    QString summary = PrePrintCheck::summary(findings.size());
    if (!findings.empty())
        summary += QLatin1Char('\n') + ActivateHint;
    lblSummary->setText(summary);
    lstFindings->clear();
    for (const PrePrintFinding &f : findings) {
        auto *item = new QListWidgetItem(f.text, lstFindings);
        item->setToolTip(f.text);
    }
    if (lstFindings->count() > 0) {
        lstFindings->setCurrentRow(0);
        lstFindings->setFocus(Qt::OtherFocusReason);
    }
}

bool PrePrintCheckDialog::openFinding(int index)
{
    if (index < 0 || index >= int(m_findings.size()))
        return false;
    const PrePrintFinding &f = m_findings[size_t(index)];
    WindowHost *host = WindowHost::current();
    if (f.table.isEmpty() || !host)
        return false;
    if (host->openRecord(f.table, f.recordId, f.field))
        return true;
    Dialogs::show(this, RowGone, Dialogs::Icon::Information);
    return false;
}
