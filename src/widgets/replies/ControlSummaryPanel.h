#pragma once

#include "letters/LetterKind.h"
#include "replies/ControlSummary.h"

#include <QFrame>

class QLabel;

// The figures of a control sheet above its grid: letters sent, replies
// received, the reply rates by count and by amount, the total differences and
// the letters that have neither a reply nor an alternative procedure yet.
class ControlSummaryPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ControlSummaryPanel(LetterKind kind, QWidget *parent = nullptr);

    void setSummary(const ControlSummary &summary);
    const ControlSummary &summary() const { return m_summary; }
    // The value shown for a figure, by its object name ("lblLetters",
    // "lblReplies", "lblRateByCount", "lblRateByAmount", "lblDifference1",
    // "lblDifference2", "lblUnanswered", "lblSecond").
    QString valueText(const QString &objectName) const;

private:
    QLabel *addFigure(const QString &objectName, const QString &caption);

    LetterKind m_kind;
    ControlSummary m_summary;
    QLabel *m_letters = nullptr;
    QLabel *m_replies = nullptr;
    QLabel *m_rateByCount = nullptr;
    QLabel *m_rateByAmount = nullptr;
    QLabel *m_difference1 = nullptr;
    QLabel *m_difference2 = nullptr;
    QLabel *m_unanswered = nullptr;
    QLabel *m_rateByAmountCaption = nullptr;
    QLabel *m_foreign = nullptr; // rates by amount of the other currencies, each apart
    QLabel *m_second = nullptr; // second requests sent, and of those answered; shown once there are any
    QLabel *m_cancelled = nullptr;
};
