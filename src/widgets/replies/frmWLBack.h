#pragma once

#include "replies/ReplyControlWindow.h"

// "往来函证回函情况表": the control sheet of the counterparty letters.
class frmWLBack : public ReplyControlWindow
{
    Q_OBJECT
public:
    explicit frmWLBack(QWidget *parent = nullptr);
    ~frmWLBack() override;
};
