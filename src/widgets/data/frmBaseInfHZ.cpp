/*
 * A modal dialog that edits the Project record: the audited company, business type, cut-off year,
 * fee account and the firm's contact details. Field-to-control bindings drive both directions.
 * LoadBaseInfo copies the first Project row into the controls, limits text lengths to the field
 * sizes and disables the Email and FeeAccount controls where the account set lacks those fields.
 * OK runs SaveBaseInfo, which validates the required entries and then edits that row or adds the
 * first one. Only after a successful save does the dialog close and the host show a confirmation.
 */
#include "data/frmBaseInfHZ.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/Units.h"
#include "base/WindowHost.h"
#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "data/TypedCells.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The controls and the Project fields they show.
struct Binding
{
    const char *field;
    // Either a QLineEdit or an editable QComboBox; any other widget reads as empty and is left
    // unchanged on load.
    QWidget *control;
};

// Returns a line edit's text or a combo's current text, and empty text for any other widget.
QString controlText(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return {};
}

void setControlText(QWidget *w, const QString &text)
{
    // The combo gets edit text rather than an index, so a type outside its two entries still shows
    // as stored.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
}

void setControlMaxLength(QWidget *w, int length)
{
    // A size of zero or less leaves the control without a limit.
    if (length <= 0)
        return;
    // A combo's limit goes on its line edit, which exists only while the combo is editable.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setMaxLength(length);
    else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(length);
}

// The Project fields the standard bank letter added; an older account set
// opened read-only has none of them.
bool isAddedField(const char *field)
{
    // Compared by content, so the names in the bindings and in callers match however they are
    // stored.
    return qstrcmp(field, "Email") == 0 || qstrcmp(field, "FeeAccount") == 0;
}

} // namespace

frmBaseInfHZ::frmBaseInfHZ(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("项目基本信息"));
    // A fixed dialog box: no minimize or maximize button, not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Without an owner the dialog keeps its default icon.
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    setModal(true);
    // The controls must exist before LoadBaseInfo writes into them.
    buildLayout();
    LoadBaseInfo();
}

frmBaseInfHZ::~frmBaseInfHZ() = default;

void frmBaseInfHZ::buildLayout()
{
    // Made with the dialog as parent; adding them to a group box's layout later reparents them to
    // that box.
    auto newEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    Frame1 = new QGroupBox(QStringLiteral("被审计单位基本信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtCompany = newEdit("txtCompany");
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setEditable(true);
    // Typed values are never added to the list, so the two entries stay the only choices offered.
    cboType->setInsertPolicy(QComboBox::NoInsert);
    cboType->addItems({QStringLiteral("审计"), QStringLiteral("验资")});
    // An editable combo would otherwise show its first entry; it stays blank until LoadBaseInfo
    // sets a stored value.
    cboType->setEditText(QString());
    txtYear = newEdit("txtYear");
    txtFeeAccount = newEdit("txtFeeAccount");
    // Four columns: label, field, label, field. Full-width fields span columns 1 to 3.
    auto *g1 = new QGridLayout(Frame1);
    g1->addWidget(label(QStringLiteral("公司名称："), txtCompany), 0, 0);
    g1->addWidget(txtCompany, 0, 1, 1, 3);
    g1->addWidget(label(QStringLiteral("业务类型："), cboType), 1, 0);
    g1->addWidget(cboType, 1, 1);
    g1->addWidget(label(QStringLiteral("业务年度："), txtYear), 1, 2);
    g1->addWidget(txtYear, 1, 3);
    g1->addWidget(label(QStringLiteral("询证费用帐户："), txtFeeAccount), 2, 0);
    g1->addWidget(txtFeeAccount, 2, 1, 1, 3);

    Frame2 = new QGroupBox(QStringLiteral("事务所信息"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txtFirmName = newEdit("txtFirmName");
    txtAddress = newEdit("txtAddress");
    txtTel = newEdit("txtTel");
    txtFax = newEdit("txtFax");
    txtZip = newEdit("txtZip");
    txtContact = newEdit("txtContact");
    txtEmail = newEdit("txtEmail");
    auto *g2 = new QGridLayout(Frame2);
    g2->addWidget(label(QStringLiteral("事务所名称："), txtFirmName), 0, 0);
    g2->addWidget(txtFirmName, 0, 1, 1, 3);
    g2->addWidget(label(QStringLiteral("事务所地址："), txtAddress), 1, 0);
    g2->addWidget(txtAddress, 1, 1, 1, 3);
    g2->addWidget(label(QStringLiteral("联系电话："), txtTel), 2, 0);
    g2->addWidget(txtTel, 2, 1);
    g2->addWidget(label(QStringLiteral("传真："), txtFax), 2, 2);
    g2->addWidget(txtFax, 2, 3);
    g2->addWidget(label(QStringLiteral("邮政编码："), txtZip), 3, 0);
    g2->addWidget(txtZip, 3, 1);
    g2->addWidget(label(QStringLiteral("收件人："), txtContact), 3, 2);
    g2->addWidget(txtContact, 3, 3);
    g2->addWidget(label(QStringLiteral("电子邮箱："), txtEmail), 4, 0);
    g2->addWidget(txtEmail, 4, 1, 1, 3);
    for (QGridLayout *g : {g1, g2}) {
        // Only the field columns stretch, so the labels keep their natural width.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setVerticalSpacing(4);
    }

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter goes to OK even when Cancel has focus.
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmBaseInfHZ::cmdOK_Click);
    // Escape rejects a dialog by itself; the button does the same.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 6, 8, 6);
    main->setSpacing(4);
    main->addWidget(Frame1);
    main->addWidget(Frame2);
    main->addLayout(buttons);

    // The dialog is 7485 x 4410 twips; it grows where the screen's fonts need more.
    const QSize twipsSize(qRound(Units::twipsToPixels(WidthTwips, logicalDpiX())),
                          qRound(Units::twipsToPixels(HeightTwips, logicalDpiY())));
    const QSize needed = main->sizeHint();
    // Each side is the larger of the twips size and the layout's need, with 30 pixels taken off
    // the twips height first. At 96 dpi: 7485 twips give 499 px wide, and 4410 twips give 294 − 30
    // = 264 px high. A fixed size also blocks resizing.
    setFixedSize(qMax(twipsSize.width(), needed.width()), qMax(twipsSize.height() - 30, needed.height()));
}

QString frmBaseInfHZ::proposedBusinessYear(const QDate &today)
{
    // A day in year N gives N−1 followed by "年12月31日", the last day of the previous year.
    return QString::number(today.year() - 1) + QStringLiteral("年12月31日");
}

bool frmBaseInfHZ::LoadBaseInfo()
{
    // Gives the order in which fields are loaded; SaveBaseInfo keeps its own list and order.
    const Binding bindings[] = {
        {"ClientName", txtCompany}, {"BusinessType", cboType}, {"BusinessYear", txtYear},
        {"FirmName", txtFirmName},  {"Address", txtAddress},    {"Tel", txtTel},
        {"Fax", txtFax},            {"Zip", txtZip},            {"Contact", txtContact},
        {"Email", txtEmail},        {"FeeAccount", txtFeeAccount},
    };
    // With no open account set the controls stay as built and nothing is shown.
    if (!gDatabase)
        return false;
    Recordset rs = gDatabase->openRecordset(QString::fromLatin1(Statements::SelectProject));
    if (!rs.isOpen()) {
        Dialogs::show(this, rs.openResult().errorText(), Dialogs::Icon::Information);
        return false;
    }
    // This pass runs before the empty-row check, so the length limits and enabling apply even when
    // no row exists.
    for (const Binding &b : bindings) {
        const int index = rs.fieldIndex(QString::fromLatin1(b.field));
        if (index >= 0 && rs.field(index).type == FieldType::Text)
            setControlMaxLength(b.control, rs.field(index).size);
        // Email and FeeAccount are disabled when the field is missing, so nothing can be typed
        // that could not be saved.
        if (isAddedField(b.field))
            b.control->setEnabled(index >= 0);
    }
    if (rs.eof()) {
        // With no row yet, only the year is proposed; the save will add the row.
        txtYear->setText(proposedBusinessYear(QDate::currentDate()));
        return true;
    }
    rs.moveFirst();
    for (const Binding &b : bindings) {
        const QString field = QString::fromLatin1(b.field);
        // A missing added field is skipped. Any other missing field stops the load, leaving the
        // controls set so far filled.
        if (isAddedField(b.field) && !rs.hasField(field))
            continue;
        if (!rs.hasField(field)) {
            Dialogs::show(this, QStringLiteral("找不到字段 '%1'。").arg(field), Dialogs::Icon::Information);
            return false;
        }
        setControlText(b.control, rs.text(field));
    }
    return true;
}

// Shows the message and moves focus to the offending control. It returns false so a check can
// return its result directly.
bool frmBaseInfHZ::refuse(const QString &message, QWidget *focus)
{
    Dialogs::show(this, message, Dialogs::Icon::Information);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmBaseInfHZ::SaveBaseInfo()
{
    // The checks run in order and stop at the first failure. Only the company, year, firm name and
    // address are required.
    if (txtCompany->text().isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"), txtCompany);
    if (FieldValues::leadingNumber(txtYear->text()) == 0)
        return refuse(QStringLiteral("业务年度不能为空！"), txtYear);
    // The cut-off date goes into every letter: a day that does not exist is
    // refused as in the grids, not printed.
    if (FieldValues::startsWithImpossibleDate(txtYear->text()))
        return refuse(TypedCells::notADateText(QStringLiteral("业务年度"), txtYear->text()), txtYear);
    if (txtFirmName->text().isEmpty())
        return refuse(QStringLiteral("事务所名称不能为空！"), txtFirmName);
    if (txtAddress->text().isEmpty())
        return refuse(QStringLiteral("事务所地址不能为空！"), txtAddress);

    const Binding bindings[] = {
        {"FirmName", txtFirmName}, {"Address", txtAddress},   {"Tel", txtTel},
        {"Fax", txtFax},           {"Zip", txtZip},           {"Contact", txtContact},
        {"ClientName", txtCompany}, {"BusinessType", cboType}, {"BusinessYear", txtYear},
        {"Email", txtEmail},       {"FeeAccount", txtFeeAccount},
    };
    // Shows the failure's error text and returns false, as refuse does.
    auto fail = [this](const Result<> &r) {
        Dialogs::show(this, r.errorText(), Dialogs::Icon::Information);
        return false;
    };
    if (!gDatabase)
        return fail(Result<>::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed));
    Recordset rs = gDatabase->openRecordset(QString::fromLatin1(Statements::SelectProject));
    if (!rs.isOpen())
        return fail(rs.openResult());
    Result<> r;
    // An empty table gets its first row; otherwise the first row is edited in place.
    if (rs.eof()) {
        r = rs.addNew();
    } else {
        rs.moveFirst();
        r = rs.edit();
    }
    if (!r)
        return fail(r);
    for (const Binding &b : bindings) {
        // Skips added fields that an older account set lacks, matching the controls disabled on
        // load.
        if (isAddedField(b.field) && !rs.hasField(QString::fromLatin1(b.field)))
            continue;
        r = rs.setValue(QString::fromLatin1(b.field), controlText(b.control));
        if (!r) {
            // Cancels the pending edit or new row so the recordset is not left mid-update when the
            // save fails.
            rs.cancelUpdate();
            return fail(r);
        }
    }
    r = rs.update();
    if (!r) {
        // A failed update is cancelled too, so nothing is written and the dialog stays open for
        // another try.
        rs.cancelUpdate();
        return fail(r);
    }
    return true;
}

bool frmBaseInfHZ::Execute(const QString &sCmd, const QVariant &sPara)
{
    Q_UNUSED(sCmd);
    Q_UNUSED(sPara);
    // Takes no commands: every call returns false.
    return false;
}

void frmBaseInfHZ::cmdOK_Click()
{
    if (!SaveBaseInfo())
        return;
    // The dialog closes only after a successful save; on failure the messages were already shown
    // and the input stays.
    accept();
    // The confirmation goes through the host's wait window after the dialog is accepted; without a
    // host it is skipped.
    if (WindowHost *host = WindowHost::current())
        host->WaitWindow(QStringLiteral("基本信息已经修改!"), 2000);
}
