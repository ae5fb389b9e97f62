#include "import/LedgerImportDialog.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/WaitCursor.h"
#include "data/Database.h"
#include "import/LedgerImporter.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor ProblemBackground(0xfb, 0xdc, 0xdc); // a cell the import will not take as it is
const QColor NoteBackground(0xff, 0xf3, 0xc4);    // imported, but worth a look
const QColor AlarmText(0xb0, 0x00, 0x20);         // a skipped row, a field to settle, totals that differ

QString amountText(double v)
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(v, 'f', 2);
}

// The fields the preview shows: the mapped ones in the kind's order, and
// 应收/应付 where a balance column is split by its direction.
std::vector<const ImportField *> shownFields(ImportKind kind, const LedgerFields::Mapping &m)
{
    std::vector<const ImportField *> fields;
    const bool split = m.isMapped(QStringLiteral("balance"));
    for (const ImportField &f : LedgerFields::forKind(kind))
        if (m.isMapped(f.key) || (split && (f.key == QLatin1String("receivable") || f.key == QLatin1String("payable"))))
            fields.push_back(&f);
    return fields;
}

// A label's text in the alarm colour, or (none) in the window's own again.
void setAlarm(QLabel *label, bool alarm)
{
    if (!alarm) {
        label->setPalette(QPalette());
        return;
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AlarmText);
    label->setPalette(p);
}

QString shownValue(const ImportRow &row, const ImportField &f)
{
    const QVariant v = row.values.value(f.key);
    if (v.isNull() || !v.isValid())
        return {};
    return f.type == ImportField::Type::Amount ? amountText(v.toDouble()) : v.toString();
}

} // namespace

LedgerImportDialog::LedgerImportDialog(ImportKind kind, QWidget *parent, std::function<bool()> beforeWrite)
    : QDialog(parent), m_kind(kind), m_beforeWrite(std::move(beforeWrite))
{
    setObjectName(QStringLiteral("LedgerImportDialog"));
    setWindowTitle(QStringLiteral("导入明细表"));
    resize(1040, 700);

    auto *top = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    auto *lblFile = new QLabel(QStringLiteral("文件(&F)："), this);
    txtFile = new QLineEdit(this);
    txtFile->setReadOnly(true);
    txtFile->setPlaceholderText(QStringLiteral("选择客户的明细表：Excel 工作簿（.xlsx、.xls）或文本文件（.csv、.txt）"));
    lblFile->setBuddy(txtFile);
    cmdBrowse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
    fileRow->addWidget(lblFile);
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    top->addLayout(fileRow);

    auto *choiceRow = new QHBoxLayout;
    auto *lblKind = new QLabel(QStringLiteral("导入内容(&K)："), this);
    cboKind = new QComboBox(this);
    for (ImportKind k : {ImportKind::Receivable, ImportKind::Deposits, ImportKind::Loans})
        cboKind->addItem(ImportKinds::caption(k), int(k));
    cboKind->setCurrentIndex(cboKind->findData(int(kind)));
    lblKind->setBuddy(cboKind);
    auto *lblSheet = new QLabel(QStringLiteral("工作表(&S)："), this);
    cboSheet = new QComboBox(this);
    cboSheet->setMinimumContentsLength(12);
    lblSheet->setBuddy(cboSheet);
    auto *lblHeader = new QLabel(QStringLiteral("表头在第(&H)"), this);
    spnHeaderRow = new QSpinBox(this);
    spnHeaderRow->setRange(1, 1);
    lblHeader->setBuddy(spnHeaderRow);
    choiceRow->addWidget(lblKind);
    choiceRow->addWidget(cboKind);
    choiceRow->addSpacing(16);
    choiceRow->addWidget(lblSheet);
    choiceRow->addWidget(cboSheet);
    choiceRow->addSpacing(16);
    choiceRow->addWidget(lblHeader);
    choiceRow->addWidget(spnHeaderRow);
    choiceRow->addWidget(new QLabel(QStringLiteral("行"), this));
    choiceRow->addStretch(1);
    top->addLayout(choiceRow);

    auto *splitter = m_splitter = new QSplitter(Qt::Horizontal, this);
    auto *mappingBox = new QGroupBox(QStringLiteral("列的对应"), splitter);
    auto *mappingLayout = new QVBoxLayout(mappingBox);
    lblMapping = new QLabel(mappingBox);
    lblMapping->setWordWrap(true);
    mappingLayout->addWidget(lblMapping);
    lblChoices = new QLabel(mappingBox);
    lblChoices->setObjectName(QStringLiteral("lblChoices"));
    lblChoices->setWordWrap(true);
    setAlarm(lblChoices, true);
    lblChoices->hide();
    mappingLayout->addWidget(lblChoices);
    m_fieldsScroll = new QScrollArea(mappingBox);
    m_fieldsScroll->setWidgetResizable(true);
    m_fieldsScroll->setFrameShape(QFrame::NoFrame);
    mappingLayout->addWidget(m_fieldsScroll, 1);

    auto *previewBox = new QGroupBox(QStringLiteral("预览"), splitter);
    auto *previewLayout = new QVBoxLayout(previewBox);
    chkProblemsOnly = new QCheckBox(QStringLiteral("只看有问题的行(&P)"), previewBox);
    grdPreview = new QTableWidget(previewBox);
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview->verticalHeader()->setVisible(false);
    grdPreview->setWordWrap(false);
    lblSummary = new QLabel(previewBox);
    lblSummary->setWordWrap(true);
    previewLayout->addWidget(chkProblemsOnly);
    previewLayout->addWidget(grdPreview, 1);
    previewLayout->addWidget(lblSummary);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 660});
    top->addWidget(splitter, 1);

    auto *options = new QHBoxLayout;
    chkAddresses = new QCheckBox(this);
    chkBalances = new QCheckBox(this);
    chkAddresses->setChecked(true);
    chkBalances->setChecked(true);
    options->addWidget(chkAddresses);
    options->addSpacing(16);
    options->addWidget(chkBalances);
    options->addStretch(1);
    top->addLayout(options);

    // The reconciliation stands apart from the report's lines: it is the
    // first thing to read after an import.
    lblReconciliation = new QLabel(this);
    lblReconciliation->setObjectName(QStringLiteral("lblReconciliation"));
    lblReconciliation->setWordWrap(true);
    lblReconciliation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblReconciliation->hide();
    top->addWidget(lblReconciliation);

    txtReport = new QPlainTextEdit(this);
    txtReport->setReadOnly(true);
    txtReport->setMaximumHeight(130);
    txtReport->setPlaceholderText(QStringLiteral("试导入或导入后，这里列出新增、更新和跳过的行。"));
    top->addWidget(txtReport);

    auto *buttons = new QDialogButtonBox(this);
    cmdTry = buttons->addButton(QStringLiteral("试导入(&T)"), QDialogButtonBox::ActionRole);
    cmdImport = buttons->addButton(QStringLiteral("导入(&I)"), QDialogButtonBox::AcceptRole);
    cmdClose = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    top->addWidget(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &LedgerImportDialog::browse);
    connect(cboKind, &QComboBox::currentIndexChanged, this, &LedgerImportDialog::kindChanged);
    connect(cboSheet, &QComboBox::currentIndexChanged, this, &LedgerImportDialog::sheetChanged);
    connect(spnHeaderRow, &QSpinBox::valueChanged, this, &LedgerImportDialog::headerRowChanged);
    connect(chkProblemsOnly, &QCheckBox::toggled, this, &LedgerImportDialog::refreshPreview);
    connect(cmdTry, &QPushButton::clicked, this, [this] { runImport(true); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { runImport(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    buildFieldCombos();
    setOptionTexts();
    refreshPreview();
    cmdBrowse->setDefault(true);
    cmdBrowse->setFocus();
}

LedgerImportDialog::~LedgerImportDialog() = default;

void LedgerImportDialog::kindChanged()
{
    m_kind = ImportKind(cboKind->currentData().toInt());
    // A report of the other kind would only mislead now.
    clearReport();
    buildFieldCombos();
    setOptionTexts();
    if (table()) {
        // Every change of kind proposes the sheet for the new kind, also over
        // a sheet the user chose by hand: the kind is the newer choice, and a
        // sheet that held the old kind's rows seldom holds the new kind's. A
        // sheet chosen by hand holds until the next kind or file.
        const int sheet = proposedSheet();
        m_filling = true;
        if (sheet >= 0)
            cboSheet->setCurrentIndex(sheet);
        m_filling = false;
        proposeFor(std::nullopt);
    } else {
        lblMapping->clear();
        showChoices();
        refreshPreview();
    }
    fitMappingPanel();
}

void LedgerImportDialog::setOptionTexts()
{
    const bool bank = m_kind != ImportKind::Receivable;
    chkAddresses->setText(bank ? QStringLiteral("更新已有银行的地址、邮编和联系人(&A)")
                               : QStringLiteral("更新已有往来户的地址、邮编和联系人(&A)"));
    chkBalances->setText(m_kind == ImportKind::Receivable ? QStringLiteral("更新已有的余额(&U)")
                         : m_kind == ImportKind::Deposits ? QStringLiteral("更新已有的存款行(&U)")
                                                          : QStringLiteral("更新已有的借款行(&U)"));
}

void LedgerImportDialog::sheetChanged()
{
    if (m_filling || !readSheet(cboSheet->currentIndex()) || !table())
        return;
    proposeFor(std::nullopt);
}

void LedgerImportDialog::headerRowChanged()
{
    if (m_filling || !table())
        return;
    proposeFor(spnHeaderRow->value() - 1);
}

void LedgerImportDialog::proposeFor(std::optional<int> headerRow)
{
    const LedgerTable *t = table();
    if (!t)
        return;
    LedgerMappingStore::Proposal p;
    if (gDatabase)
        p = headerRow ? LedgerMappingStore::propose(*gDatabase, m_kind, *t, *headerRow)
                      : LedgerMappingStore::propose(*gDatabase, m_kind, *t);
    else
        static_cast<LedgerHeader::Proposal &>(p) = headerRow ? LedgerHeader::proposeAt(*t, m_kind, *headerRow)
                                                             : LedgerHeader::propose(*t, m_kind);
    m_filling = true;
    spnHeaderRow->setRange(1, std::max(1, t->rowCount()));
    spnHeaderRow->setValue(p.headerRow + 1);
    m_filling = false;
    m_headerRow = p.headerRow;
    m_captions = p.captions;
    m_mapping = p.mapping.columns.empty() ? LedgerFields::emptyMapping(m_kind) : p.mapping;
    m_choices = p.choices;
    // What the proposal decided on its own (columns left out, a kept
    // mapping not used) is said below where it came from.
    QString text = p.remembered ? QStringLiteral("沿用这个帐套上次导入时的对应，请核对。")
                                : QStringLiteral("按表头文字推测的对应，请核对；带 * 的必须选。");
    for (const QString &note : std::as_const(p.notes))
        text += u'\n' + note;
    lblMapping->setText(text);
    fillFieldCombos();
    showChoices();
    refreshPreview();
}

void LedgerImportDialog::buildFieldCombos()
{
    // The kind's fields are a form of their own, made anew for each kind:
    // the scroll area deletes the old form with everything in it (labels,
    // combos, layouts) when it takes the new one. Emptying a layout item by
    // item instead must not delete a nested layout both as the item's
    // layout and as the item: they are one object.
    for (QComboBox *combo : std::as_const(cboFields))
        combo->disconnect(this);
    cboFields.clear();
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("fields_") + ImportKinds::key(m_kind));
    auto *outer = new QVBoxLayout(fields);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const ImportField &f : LedgerFields::forKind(m_kind)) {
        auto *combo = new QComboBox(fields);
        combo->setObjectName(QStringLiteral("cbo_") + f.key);
        combo->setMinimumContentsLength(10);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto *label = new QLabel(f.required ? f.caption + QStringLiteral(" *") : f.caption, fields);
        label->setBuddy(combo);
        form->addRow(label, combo);
        cboFields.insert(f.key, combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, key = f.key] {
            // A caption cut in the box is read whole in its tip.
            combo->setToolTip(combo->currentData(Qt::ToolTipRole).toString());
            fieldChanged(key);
        });
    }
    outer->addLayout(form);
    outer->addStretch(1);
    m_fieldsScroll->setWidget(fields);
    m_mapping = LedgerFields::emptyMapping(m_kind);
    m_choices.clear();
    fillFieldCombos();
}

void LedgerImportDialog::fillFieldCombos()
{
    const LedgerTable *t = table();
    const int columns = t ? std::max(int(m_captions.size()), t->columnCount()) : 0;
    // Combined captions run long ("期末余额·借方（本位币）"): a label is cut
    // in the middle only past some thirty characters, so that both ends,
    // which tell such columns apart, stay; the whole is its tooltip.
    const QFontMetrics fm = m_fieldsScroll->fontMetrics();
    const int widest = fm.horizontalAdvance(QString(30, QChar(0x4E2D)));
    QStringList labels;
    QStringList shown;
    int needed = fm.horizontalAdvance(QStringLiteral("（不导入）"));
    for (int c = 0; c < columns; ++c) {
        labels << LedgerHeader::columnLabel(m_captions, c);
        shown << fm.elidedText(labels.back(), Qt::ElideMiddle, widest);
        needed = std::max(needed, fm.horizontalAdvance(shown.back()));
    }
    m_filling = true;
    for (auto it = cboFields.begin(); it != cboFields.end(); ++it) {
        QComboBox *combo = it.value();
        combo->clear();
        combo->addItem(QStringLiteral("（不导入）"), -1);
        for (int c = 0; c < columns; ++c) {
            combo->addItem(shown[c], c);
            combo->setItemData(c + 1, labels[c], Qt::ToolTipRole);
        }
        combo->setCurrentIndex(std::max(0, combo->findData(m_mapping.column(it.key()))));
        combo->setToolTip(combo->currentData(Qt::ToolTipRole).toString());
        // Wide enough for every label as shown, so that the column chosen
        // is read whole in the box.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        combo->setMinimumWidth(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(needed, fm.height()), combo).width());
    }
    m_filling = false;
}

void LedgerImportDialog::fitMappingPanel()
{
    // The list of columns widens the mapping panel, the preview keeping at
    // least half the window; the user's own split is never narrowed.
    if (!m_splitter->isVisible())
        return;
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    QWidget *fields = m_fieldsScroll->widget();
    if (total <= 0 || !fields)
        return;
    const int chrome = m_splitter->widget(0)->width() - m_fieldsScroll->viewport()->width();
    const int wanted = fields->minimumSizeHint().width() + std::max(0, chrome)
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int first = std::min(wanted, total / 2);
    if (first > sizes.value(0))
        m_splitter->setSizes({first, total - first});
}

void LedgerImportDialog::showChoices()
{
    QStringList lines;
    for (const LedgerHeader::Choice &choice : m_choices) {
        const ImportField *f = LedgerFields::find(m_kind, choice.field);
        QStringList columns;
        for (int c : choice.columns)
            columns << LedgerHeader::columnLabel(m_captions, c);
        lines << QStringLiteral("“%1”有多列可选：%2，请选择。").arg(f ? f->caption : choice.field, columns.join(u'、'));
    }
    lblChoices->setText(lines.join(u'\n'));
    lblChoices->setVisible(!lines.isEmpty());
}

void LedgerImportDialog::fieldChanged(const QString &key)
{
    if (m_filling)
        return;
    const int column = cboFields.value(key)->currentData().toInt();
    // Only this field changes: passing through the columns with the arrow
    // keys must not take a column from another field on the way. The
    // summary says when two fields share a column.
    m_mapping.assign(key, column);
    // A column picked settles the field the proposal left open.
    if (column >= 0) {
        const auto settled = std::remove_if(m_choices.begin(), m_choices.end(),
                                            [&key](const LedgerHeader::Choice &c) { return c.field == key; });
        if (settled != m_choices.end()) {
            m_choices.erase(settled, m_choices.end());
            showChoices();
        }
    }
    refreshPreview();
}

void LedgerImportDialog::refreshPreview()
{
    const LedgerTable *t = table();
    m_rows = t ? LedgerRows::read(*t, m_headerRow, m_kind, m_mapping) : std::vector<ImportRow>{};
    const std::vector<const ImportField *> fields = shownFields(m_kind, m_mapping);

    grdPreview->clear();
    // The problem beside the row number: it is what the user looks for.
    QStringList headers{QStringLiteral("行"), QStringLiteral("问题")};
    for (const ImportField *f : fields)
        headers << f->caption;
    grdPreview->setColumnCount(int(headers.size()));
    grdPreview->setHorizontalHeaderLabels(headers);

    int skipped = 0;
    int notes = 0;
    int notCounterparties = 0; // totals and parent accounts: skipped by design, not by fault
    int merged = 0;
    for (const ImportRow &r : m_rows) {
        if (r.role != ImportRow::Role::Data)
            ++notCounterparties;
        else if (r.isSkipped())
            ++skipped;
        else if (r.isMerged())
            ++merged;
        else if (!r.problems.empty())
            ++notes;
    }
    std::vector<const ImportRow *> shown;
    for (const ImportRow &r : m_rows) {
        if (int(shown.size()) >= PreviewRows)
            break;
        if (!chkProblemsOnly->isChecked() || !r.problems.empty())
            shown.push_back(&r);
    }
    grdPreview->setRowCount(int(shown.size()));
    for (int i = 0; i < int(shown.size()); ++i) {
        const ImportRow &r = *shown[size_t(i)];
        auto *number = new QTableWidgetItem(QString::number(r.sourceRow + 1));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdPreview->setItem(i, 0, number);
        for (int c = 0; c < int(fields.size()); ++c) {
            const ImportField &f = *fields[size_t(c)];
            auto *item = new QTableWidgetItem(shownValue(r, f));
            if (f.type == ImportField::Type::Amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (const ImportRow::Problem &p : r.problems) {
                if (p.field != f.key)
                    continue;
                item->setBackground(p.skips ? ProblemBackground : NoteBackground);
                item->setToolTip(p.text);
                if (item->text().isEmpty() && t && m_mapping.column(f.key) >= 0)
                    item->setText(t->cell(r.sourceRow, m_mapping.column(f.key)).trimmed().left(60));
            }
            grdPreview->setItem(i, c + 2, item);
        }
        QString problemText = r.isSkipped() ? QStringLiteral("跳过：") + r.problemText() : r.problemText();
        if (r.isMerged())
            problemText = QStringLiteral("合并到第 %1 行").arg(r.mergedInto + 1);
        auto *problem = new QTableWidgetItem(problemText);
        if (r.role != ImportRow::Role::Data)
            problem->setForeground(QColor(0x70, 0x70, 0x70));
        else if (r.isSkipped())
            problem->setForeground(QColor(0xb0, 0x00, 0x20));
        grdPreview->setItem(i, 1, problem);
    }
    grdPreview->resizeColumnsToContents();
    for (int c = 1; c < grdPreview->columnCount(); ++c)
        grdPreview->setColumnWidth(c, std::min(grdPreview->columnWidth(c), 260));

    if (!t) {
        lblSummary->setText(QStringLiteral("还没有选择文件。"));
    } else {
        QString s = QStringLiteral("共 %1 行：可导入 %2 行，跳过 %3 行（红色）；%4 行导入后请核对（黄色）。")
                        .arg(m_rows.size())
                        .arg(int(m_rows.size()) - skipped - notCounterparties - merged)
                        .arg(skipped)
                        .arg(notes);
        if (merged > 0)
            s += QStringLiteral("同一往来户（账户）的 %1 行金额加到前面的行。").arg(merged);
        if (notCounterparties > 0)
            s += QStringLiteral("合计、小计和上级科目 %1 行不导入（灰色）。").arg(notCounterparties);
        if (int(shown.size()) >= PreviewRows)
            s += QStringLiteral("预览只列出前 %1 行。").arg(PreviewRows);
        if (const Result<> ok = LedgerImporter::checkMapping(m_kind, m_mapping); !ok)
            s += u'\n' + ok.errorText();
        if (!m_choices.empty())
            s += u'\n' + QStringLiteral("还有 %1 项有多列可选，选定之前不能导入（见左侧红字）。").arg(m_choices.size());
        lblSummary->setText(s);
    }
    const bool ready = t && LedgerImporter::checkMapping(m_kind, m_mapping) && gDatabase;
    cmdTry->setEnabled(ready);
    cmdImport->setEnabled(ready && !gDatabase->isReadOnly());
}

void LedgerImportDialog::runImport(bool dryRun)
{
    if (!gDatabase || !table())
        return;
    if (!m_choices.empty()) {
        Dialogs::show(this, QStringLiteral("请先在“列的对应”中为下列项目选定一列：\n") + lblChoices->text(), Dialogs::Icon::Warning);
        if (QComboBox *combo = cboFields.value(m_choices.front().field))
            combo->setFocus();
        return;
    }
    if (Result<> ok = LedgerImporter::checkMapping(m_kind, m_mapping); !ok) {
        Dialogs::show(this, ok.errorText(), Dialogs::Icon::Warning);
        return;
    }
    if (!dryRun && m_beforeWrite && !m_beforeWrite())
        return;
    LedgerImporter::Options options;
    options.dryRun = dryRun;
    options.updateAddresses = chkAddresses->isChecked();
    options.updateBalances = chkBalances->isChecked();
    const Result<ImportReport> report = [&] {
        WaitCursor wait;
        return LedgerImporter(*gDatabase, m_kind).run(m_rows, m_mapping, options, m_headerRow, m_captions);
    }();
    if (!report) {
        Dialogs::show(this, report.errorText(), Dialogs::Icon::Error);
        return;
    }
    showReport(*report);
    if (dryRun)
        return;
    m_imported = true;
    // Totals that differ are said in the message too: it is read, the label
    // behind it may not be.
    QString done = QStringLiteral("导入完成。") + report->summary(m_kind);
    if (!report->totalsMatch())
        done += u'\n' + report->reconciliationText();
    Dialogs::show(this, done, report->totalsMatch() ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
}

void LedgerImportDialog::showReport(const ImportReport &report)
{
    lblReconciliation->setText(report.reconciliationText());
    setAlarm(lblReconciliation, !report.totalsMatch());
    lblReconciliation->show();
    QString text = report.text(m_kind);
    for (const QString &note : report.notes)
        if (!text.contains(note))
            text += u'\n' + note;
    txtReport->setPlainText(text);
}

void LedgerImportDialog::clearReport()
{
    lblReconciliation->clear();
    lblReconciliation->hide();
    txtReport->clear();
}
