// The bank letter window's choice of form: the standard letter (格式一) or
// the one where the bank fills in items 3 to 14 (格式二).
#include "letters/LetterWindow.h"

#include "base/Dialogs.h"
#include "base/Units.h"
#include "grid/BannerWidget.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/Sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

namespace {

using Form = LetterTemplates::BankForm;

const QString SettingsKey = QStringLiteral("letters/bankForm");
constexpr int ComboWidth = 3300; // twips: the longer caption whole
constexpr int LabelWidth = 1100;
constexpr int Gap = 60;

Form storedForm()
{
    const int stored = QSettings().value(SettingsKey, int(Form::Standard)).toInt();
    return stored == int(Form::BankFills) ? Form::BankFills : Form::Standard;
}

} // namespace

void LetterWindow::createFormChooser()
{
    m_bankForm = storedForm();
    lblForm = new QLabel(QStringLiteral("格式(&G)："), picBanner);
    lblForm->setObjectName(QStringLiteral("lblForm"));
    lblForm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboForm = new QComboBox(picBanner);
    cboForm->setObjectName(QStringLiteral("cboForm"));
    for (Form form : {Form::Standard, Form::BankFills})
        cboForm->addItem(LetterTemplates::bankFormCaption(form), int(form));
    cboForm->setCurrentIndex(cboForm->findData(int(m_bankForm)));
    lblForm->setBuddy(cboForm);
    connect(cboForm, &QComboBox::activated, this, [this](int index) {
        if (!setBankForm(Form(cboForm->itemData(index).toInt()))) {
            const QSignalBlocker quiet(cboForm);
            cboForm->setCurrentIndex(cboForm->findData(int(m_bankForm)));
        }
    });
}

void LetterWindow::layoutFormChooser()
{
    if (!cboForm)
        return;
    // Left of the buttons, the leftmost being cmdSplit.
    const int height = cmdSplit->height();
    cboForm->setGeometry(cmdSplit->x() - px(Gap) - px(ComboWidth), cmdSplit->y(), px(ComboWidth), height);
    lblForm->setGeometry(cboForm->x() - px(LabelWidth), cmdSplit->y(), px(LabelWidth), height);
}

bool LetterWindow::setBankForm(LetterTemplates::BankForm form)
{
    if (m_design.kind != LetterKind::Bank)
        return false;
    if (form == m_bankForm)
        return true;
    if (Modified) {
        const auto answer =
            Dialogs::show(this, saveQuestion(), Dialogs::Icon::Question,
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            if (!SaveTemplates())
                return false;
        } else if (answer != QMessageBox::No) {
            return false;
        }
    }
    m_bankForm = form;
    QSettings().setValue(SettingsKey, int(form));
    if (cboForm) {
        const QSignalBlocker quiet(cboForm);
        cboForm->setCurrentIndex(cboForm->findData(int(form)));
    }

    // The other template in the letter sheet, shown as the tab shows it.
    const auto defaults = [](Sheet &sheet) { mdlSpreadHelper::InitSpreadDefaults(sheet); };
    MaxRowLetter = LetterTemplates::loadTemplate(letterSheet(), letterTemplatePath(), defaults).rows;
    switch (selectedTab()) {
    case LetterTemplateTab:
        LetterTemplates::showTemplate(letterSheet(), MaxRowLetter);
        break;
    case LetterContentTab:
        LetterTemplates::setGridLines(letterSheet(), false);
        Generate1();
        break;
    default:
        break;
    }
    return true;
}
