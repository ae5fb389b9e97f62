#include "replies/ControlSummaryPanel.h"

#include "base/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr quint32 PanelBackBgr = 0xFCF8F4;   // a light blue-grey
constexpr quint32 CaptionTextBgr = 0x606060;
constexpr quint32 AlertTextBgr = 0x0000C0;

QString colorName(quint32 bgr)
{
    return Units::colorFromBgr(bgr).name();
}

} // namespace

ControlSummaryPanel::ControlSummaryPanel(LetterKind kind, QWidget *parent) : QFrame(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("ControlSummaryPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Units::colorFromBgr(PanelBackBgr));
    setPalette(p);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(22);
    const bool bank = kind == LetterKind::Bank;
    m_letters = addFigure(QStringLiteral("lblLetters"), QStringLiteral("发函"));
    m_replies = addFigure(QStringLiteral("lblReplies"), QStringLiteral("回函"));
    m_rateByCount = addFigure(QStringLiteral("lblRateByCount"), QStringLiteral("回函率（按笔数）"));
    m_rateByAmount = addFigure(QStringLiteral("lblRateByAmount"), QStringLiteral("回函率（按金额）"));
    m_rateByAmountCaption = findChild<QLabel *>(QStringLiteral("lblRateByAmountCaption"));
    m_foreign = addFigure(QStringLiteral("lblForeign"), QStringLiteral("外币回函率（按金额，各币种分列）"));
    m_difference1 = addFigure(QStringLiteral("lblDifference1"),
                              bank ? QStringLiteral("存款差异合计") : QStringLiteral("应收款差异合计"));
    m_difference2 = addFigure(QStringLiteral("lblDifference2"),
                              bank ? QStringLiteral("借款差异合计") : QStringLiteral("应付款差异合计"));
    m_unanswered = addFigure(QStringLiteral("lblUnanswered"), QStringLiteral("未回函且未执行替代程序"));
    m_unanswered->setWordWrap(false);
    m_second = addFigure(QStringLiteral("lblSecond"), QStringLiteral("第二次询证"));
    row->addStretch(1);
    m_cancelled = new QLabel(this);
    m_cancelled->setObjectName(QStringLiteral("lblCancelled"));
    m_cancelled->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(CaptionTextBgr)));
    row->addWidget(m_cancelled, 0, Qt::AlignBottom);
    setSummary({});
}

QLabel *ControlSummaryPanel::addFigure(const QString &objectName, const QString &caption)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *title = new QLabel(caption, box);
    title->setObjectName(objectName + QStringLiteral("Caption"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(CaptionTextBgr)));
    auto *value = new QLabel(box);
    value->setObjectName(objectName);
    QFont f = value->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    value->setFont(f);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(title);
    column->addWidget(value);
    static_cast<QHBoxLayout *>(layout())->addWidget(box);
    return value;
}

void ControlSummaryPanel::setSummary(const ControlSummary &s)
{
    m_summary = s;
    m_letters->setText(QStringLiteral("%1 封").arg(s.letters));
    m_replies->setText(QStringLiteral("%1 封").arg(s.replies));
    m_rateByCount->setText(ControlSummary::rateText(s.rateByCount()));
    m_rateByAmount->setText(ControlSummary::rateText(s.rateByAmount()));
    // Amounts in other currencies are never added to the yuan: their rates
    // stand apart, and the yuan's rate says what it covers.
    m_rateByAmountCaption->setText(s.foreign.isEmpty() ? QStringLiteral("回函率（按金额）")
                                                       : QStringLiteral("回函率（按金额，人民币）"));
    QStringList foreign;
    for (auto it = s.foreign.constBegin(); it != s.foreign.constEnd(); ++it)
        foreign << it.key() + u' ' + ControlSummary::rateText(it->rateByAmount());
    m_foreign->setText(foreign.join(QStringLiteral("；")));
    m_foreign->parentWidget()->setVisible(!foreign.isEmpty());
    const auto amount = [](QLabel *label, double value) {
        label->setText(ControlSummary::amountText(value));
        label->setStyleSheet(value != 0.0 ? QStringLiteral("color: %1;").arg(colorName(AlertTextBgr)) : QString());
    };
    amount(m_difference1, s.difference1);
    amount(m_difference2, s.difference2);
    QString unanswered = QStringLiteral("%1 封").arg(s.unanswered.size());
    if (!s.unanswered.isEmpty()) {
        // A long list is cut here; the whole of it is in the tool tip and the printed sheet.
        constexpr int Shown = 8;
        QStringList numbers = s.unanswered.mid(0, Shown);
        if (s.unanswered.size() > Shown)
            numbers << QStringLiteral("…");
        unanswered += QStringLiteral("（") + numbers.join(QStringLiteral("、")) + QStringLiteral("）");
    }
    m_unanswered->setText(unanswered);
    m_unanswered->setToolTip(s.unanswered.join(QStringLiteral("、")));
    m_unanswered->setStyleSheet(s.unanswered.isEmpty() ? QString()
                                                       : QStringLiteral("color: %1;").arg(colorName(AlertTextBgr)));
    m_second->setText(QStringLiteral("%1 封（已回函 %2 封）").arg(s.secondRequests).arg(s.secondReplies));
    m_second->parentWidget()->setVisible(s.secondRequests > 0);
    m_cancelled->setText(s.cancelled > 0 ? QStringLiteral("另有已取消发函的回函记录 %1 条").arg(s.cancelled)
                                         : QString());
}

QString ControlSummaryPanel::valueText(const QString &objectName) const
{
    const QLabel *label = findChild<QLabel *>(objectName);
    return label ? label->text() : QString();
}
