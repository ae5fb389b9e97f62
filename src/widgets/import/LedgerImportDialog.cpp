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
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor ProblemBackground(0xfb, 0xdc, 0xdc); // a cell the import will not take as it is
const QColor NoteBackground(0xff, 0xf3, 0xc4);    // imported, but worth a look
const QString FolderSetting = QStringLiteral("import/folder");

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

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *mappingBox = new QGroupBox(QStringLiteral("列的对应"), splitter);
    auto *mappingLayout = new QVBoxLayout(mappingBox);
    lblMapping = new QLabel(mappingBox);
    lblMapping->setWordWrap(true);
    mappingLayout->addWidget(lblMapping);
    auto *scroll = new QScrollArea(mappingBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_fieldsBox = new QWidget(scroll);
    m_fieldsLayout = new QVBoxLayout(m_fieldsBox);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_fieldsBox);
    mappingLayout->addWidget(scroll, 1);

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
    splitter->setSizes({300, 720});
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

const LedgerTable *LedgerImportDialog::table() const
{
    const int sheet = cboSheet->currentIndex();
    return sheet >= 0 && sheet < int(m_book.sheets.size()) ? &m_book.sheets[size_t(sheet)] : nullptr;
}

void LedgerImportDialog::browse()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择要导入的明细表");
    request.filter = LedgerReader::fileFilter();
    request.confirmOverwrite = false;
    request.directory = QSettings().value(FolderSetting).toString();
    const QString chosen = Dialogs::instance().openFile(this, request);
    if (chosen.isEmpty())
        return;
    QSettings().setValue(FolderSetting, QFileInfo(chosen).absolutePath());
    loadFile(chosen);
}

bool LedgerImportDialog::loadFile(const QString &path)
{
    Result<LedgerWorkbook> book = [&path] {
        WaitCursor wait;
        return LedgerReader::readFile(path);
    }();
    if (!book) {
        Dialogs::show(this, book.errorText(), Dialogs::Icon::Warning);
        return false;
    }
    if (book->sheets.empty()) {
        Dialogs::show(this, QStringLiteral("“%1”中没有工作表。").arg(QDir::toNativeSeparators(path)), Dialogs::Icon::Warning);
        return false;
    }
    m_book = std::move(*book);
    m_path = path;
    txtFile->setText(QDir::toNativeSeparators(path));
    txtReport->clear();
    m_filling = true;
    cboSheet->clear();
    for (const LedgerTable &t : m_book.sheets)
        cboSheet->addItem(t.sheetName.isEmpty() ? QStringLiteral("（无名）") : t.sheetName);
    // The first sheet with rows; a cover sheet before the ledger is common.
    int first = 0;
    while (first + 1 < int(m_book.sheets.size()) && m_book.sheets[size_t(first)].rowCount() < 2)
        ++first;
    cboSheet->setCurrentIndex(first);
    m_filling = false;
    sheetChanged();
    cmdImport->setDefault(true);
    return true;
}

void LedgerImportDialog::kindChanged()
{
    m_kind = ImportKind(cboKind->currentData().toInt());
    buildFieldCombos();
    setOptionTexts();
    if (table())
        sheetChanged();
    else
        refreshPreview();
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
    if (m_filling)
        return;
    const LedgerTable *t = table();
    if (!t)
        return;
    LedgerMappingStore::Proposal p;
    if (gDatabase)
        p = LedgerMappingStore::propose(*gDatabase, m_kind, *t);
    else {
        p.headerRow = LedgerFields::proposeHeaderRow(*t, m_kind);
        p.mapping = LedgerFields::proposeMapping(m_kind, LedgerFields::headerTexts(*t, p.headerRow));
    }
    m_filling = true;
    spnHeaderRow->setRange(1, std::max(1, t->rowCount()));
    spnHeaderRow->setValue(p.headerRow + 1);
    m_filling = false;
    m_headerRow = p.headerRow;
    m_headers = LedgerFields::headerTexts(*t, m_headerRow);
    m_mapping = p.mapping;
    lblMapping->setText(p.remembered ? QStringLiteral("沿用这个帐套上次导入时的对应，请核对。")
                                     : QStringLiteral("按表头文字推测的对应，请核对；带 * 的必须选。"));
    fillFieldCombos();
    refreshPreview();
}

void LedgerImportDialog::headerRowChanged()
{
    if (m_filling || !table())
        return;
    proposeFor(spnHeaderRow->value() - 1);
}

void LedgerImportDialog::proposeFor(int headerRow)
{
    const LedgerTable *t = table();
    LedgerMappingStore::Proposal p;
    if (gDatabase)
        p = LedgerMappingStore::propose(*gDatabase, m_kind, *t, headerRow);
    else
        p.mapping = LedgerFields::proposeMapping(m_kind, LedgerFields::headerTexts(*t, headerRow));
    m_headerRow = headerRow;
    m_headers = LedgerFields::headerTexts(*t, headerRow);
    m_mapping = p.mapping;
    fillFieldCombos();
    refreshPreview();
}

void LedgerImportDialog::buildFieldCombos()
{
    qDeleteAll(cboFields);
    cboFields.clear();
    while (QLayoutItem *item = m_fieldsLayout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const ImportField &f : LedgerFields::forKind(m_kind)) {
        auto *combo = new QComboBox(m_fieldsBox);
        combo->setObjectName(QStringLiteral("cbo_") + f.key);
        combo->setMinimumContentsLength(10);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto *label = new QLabel(f.required ? f.caption + QStringLiteral(" *") : f.caption, m_fieldsBox);
        label->setBuddy(combo);
        form->addRow(label, combo);
        cboFields.insert(f.key, combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, key = f.key] { fieldChanged(key); });
    }
    m_fieldsLayout->addLayout(form);
    m_fieldsLayout->addStretch(1);
    m_mapping = LedgerFields::proposeMapping(m_kind, m_headers);
    fillFieldCombos();
}

void LedgerImportDialog::fillFieldCombos()
{
    m_filling = true;
    for (auto it = cboFields.begin(); it != cboFields.end(); ++it) {
        QComboBox *combo = it.value();
        combo->clear();
        combo->addItem(QStringLiteral("（不导入）"), -1);
        const LedgerTable *t = table();
        const int columns = t ? std::max(int(m_headers.size()), t->columnCount()) : 0;
        for (int c = 0; c < columns; ++c) {
            const QString header = m_headers.value(c).simplified();
            combo->addItem(header.isEmpty() ? QStringLiteral("%1 列").arg(LedgerFields::columnLetters(c))
                                            : QStringLiteral("%1 列 %2").arg(LedgerFields::columnLetters(c), header.left(24)),
                           c);
        }
        combo->setCurrentIndex(std::max(0, combo->findData(m_mapping.column(it.key()))));
    }
    m_filling = false;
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
    for (const ImportRow &r : m_rows) {
        if (r.isSkipped())
            ++skipped;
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
        auto *problem = new QTableWidgetItem(r.isSkipped() ? QStringLiteral("跳过：") + r.problemText() : r.problemText());
        if (r.isSkipped())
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
                        .arg(int(m_rows.size()) - skipped)
                        .arg(skipped)
                        .arg(notes);
        if (int(shown.size()) >= PreviewRows)
            s += QStringLiteral("预览只列出前 %1 行。").arg(PreviewRows);
        if (const Result<> ok = LedgerImporter::checkMapping(m_kind, m_mapping); !ok)
            s += u'\n' + ok.errorText();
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
        return LedgerImporter(*gDatabase, m_kind).run(m_rows, m_mapping, options, m_headerRow, m_headers);
    }();
    if (!report) {
        Dialogs::show(this, report.errorText(), Dialogs::Icon::Error);
        return;
    }
    txtReport->setPlainText(report->text(m_kind));
    if (dryRun)
        return;
    m_imported = true;
    Dialogs::show(this, QStringLiteral("导入完成。") + report->summary(m_kind), Dialogs::Icon::Information);
}
