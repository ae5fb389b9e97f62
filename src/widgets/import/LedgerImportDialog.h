#pragma once

#include "import/LedgerFields.h"
#include "import/LedgerFile.h"
#include "import/LedgerHeader.h"
#include "import/LedgerRows.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTableWidget;
struct ImportReport;

// The import window (导入): a client's ledger (.xlsx, .xls, .csv, .txt) into
// the open account set. The user chooses the file, the sheet and the header
// row (proposed), maps columns to fields (proposed from the header's
// captions, a two-row header read as one caption per column, or as the last
// import of the kind into this account set did), settles the fields the
// proposal left to them, looks at the preview with every problem marked,
// then tries the import (试导入: what it would do, nothing written) or
// imports, and reads the report below: the ledger's total row checked
// against what was taken, then the rows.
class LedgerImportDialog : public QDialog
{
    Q_OBJECT
public:
    // beforeWrite runs before an import writes (the program closes the input
    // windows, asking about their unsaved changes); false stops the import.
    explicit LedgerImportDialog(ImportKind kind, QWidget *parent = nullptr, std::function<bool()> beforeWrite = {});
    ~LedgerImportDialog() override;

    // Reads the file and proposes sheet, header row and mapping; the reader's
    // message when it cannot be read (the window stays as it was).
    bool loadFile(const QString &path);
    // Whether an import (not a try) was made.
    bool imported() const { return m_imported; }
    ImportKind kind() const { return m_kind; }
    // The preview's rows: all data rows as the import will take them.
    const std::vector<ImportRow> &previewRows() const { return m_rows; }

    // Rows shown in the preview at most.
    static constexpr int PreviewRows = 200;

    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QComboBox *cboKind = nullptr;
    QComboBox *cboSheet = nullptr;
    QSpinBox *spnHeaderRow = nullptr;
    QMap<QString, QComboBox *> cboFields; // by field key
    QCheckBox *chkProblemsOnly = nullptr;
    QTableWidget *grdPreview = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblMapping = nullptr;
    QLabel *lblChoices = nullptr;        // the fields the user must settle, in red
    QCheckBox *chkAddresses = nullptr;
    QCheckBox *chkBalances = nullptr;
    QLabel *lblReconciliation = nullptr; // the total row against the rows taken
    QPlainTextEdit *txtReport = nullptr;
    QPushButton *cmdTry = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    void browse();
    void kindChanged();
    void sheetChanged();
    void headerRowChanged();
    void fieldChanged(const QString &key);
    void buildFieldCombos();
    void fillFieldCombos();
    // The mapping (and its captions, choices and notes) for the sheet shown,
    // from the header row given, or with the header row proposed as well.
    void proposeFor(std::optional<int> headerRow);
    void showChoices();
    void fitMappingPanel();
    // The sheet to show for the kind when a file is loaded or the kind changes.
    int proposedSheet();
    bool readSheet(int sheet);
    bool readAllSheets();
    void refreshPreview();
    void runImport(bool dryRun);
    void showReport(const ImportReport &report);
    void clearReport();
    void setOptionTexts();
    const LedgerTable *table() const;

    ImportKind m_kind;
    std::function<bool()> m_beforeWrite;
    LedgerWorkbook m_book;      // every sheet's name; the cells of the sheets read so far
    std::vector<bool> m_sheetRead;
    QString m_path;
    int m_headerRow = 0;
    QStringList m_captions; // each column's caption, two header rows combined
    LedgerFields::Mapping m_mapping;
    std::vector<LedgerHeader::Choice> m_choices; // fields the proposal left to the user, not yet settled
    std::vector<ImportRow> m_rows;
    bool m_imported = false;
    bool m_filling = false; // the combos are being set, not changed by the user
    QSplitter *m_splitter = nullptr;
    QScrollArea *m_fieldsScroll = nullptr; // holds the kind's field form, made anew for each kind
};
