#pragma once

#include "replies/CurrencyAmounts.h"

#include <QString>

#include <optional>

// One line of a confirmation control sheet: one letter with its book amounts
// and what is known of its reply.
//
// For a counterparty letter the two amounts are the receivable and the
// payable of its balance; for a bank letter the deposits and the loans of the
// bank's letter lines, in the base currency (人民币); a bank's lines in other
// currencies are kept apart in foreign1 / foreign2 and never added to them. Dates are kept as the text the sheet shows
// (yyyy-MM-dd once stored); amounts as numbers, an empty cell as no value.
struct ControlRow
{
    qint64 replyId = 0;  // the reply's key; 0 while nothing has been stored for the letter
    qint64 letterId = 0; // the ARAP key (counterparty letter) or the bank's ClientID
    bool active = true;  // false: the letter is no longer made (unticked, or the bank left the letters)
    QString letterNo;    // 发函编号
    QString name;        // 被询证单位
    std::optional<double> book1;
    std::optional<double> book2;
    CurrencyAmounts foreign1; // deposits in other currencies
    CurrencyAmounts foreign2; // loans in other currencies

    QString sendDate;
    QString sendMethod;
    QString trackingNo;
    // The second request (第二次询证) of a letter not answered.
    QString secondDate;
    QString secondMethod;
    QString secondTrackingNo;
    bool replied = false;
    QString replyDate;
    QString replyMethod;
    bool agreed = false; // the reply confirms every amount as booked
    std::optional<double> confirmed1;
    std::optional<double> confirmed2;
    QString diffReason;
    QString altProcedure;
    QString conclusion;
    QString preparer;
    QString reviewer;
    QString note;

    // Book minus confirmed, rounded to cents, once a reply is in: a reply
    // that agrees confirms the book amount; an amount the reply leaves empty
    // counts as 0, so a balance the reply does not mention shows in full. No
    // reply, no difference.
    static std::optional<double> difference(std::optional<double> book, std::optional<double> confirmed,
                                             bool replied, bool agreed);
    std::optional<double> difference1() const { return difference(book1, confirmed1, replied, agreed); }
    std::optional<double> difference2() const { return difference(book2, confirmed2, replied, agreed); }
    // A reply in with a difference of at least one cent on either amount.
    bool hasDifference() const;

    // The amount the letter asks to confirm: both amounts, whatever their sign.
    double letterAmount() const;
    // The same per other currency.
    QMap<QString, double> foreignLetterAmounts() const;

    // The amounts in other currencies as the sheet shows them
    // ("存款 USD 5,000.00；借款 HKD 100.00"), and back.
    QString foreignText() const;
    void setForeignText(const QString &text);

    // The state of the letter in words (the sheet's 状态 column):
    // "已取消发函", "回函相符", "回函不符", "未回函·已替代", "已第二次询证",
    // "已发函", "待发函".
    QString status() const;
    static QString cancelledText() { return QStringLiteral("已取消发函"); }

    // A second request has gone out (its date, method or tracking number is kept).
    bool hasSecondRequest() const;

    // Nothing typed for the letter yet (a reply row would hold only the letter).
    bool hasReplyData() const;
};
