// The import window's file and sheets: choosing the ledger, reading the
// sheet names first and each sheet's cells only when it is wanted.
#include "import/LedgerImportDialog.h"

#include "base/Dialogs.h"
#include "base/WaitCursor.h"
#include "import/LedgerHeader.h"
#include "import/LedgerReader.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <algorithm>

namespace {

// Settings key for the folder of the last ledger chosen: browse opens the file dialog there and
// stores the chosen file's folder back under it.
const QString FolderSetting = QStringLiteral("import/folder");

} // namespace

// Returns the sheet chosen in cboSheet only once its cells have been read; it returns nullptr for
// no selection (index -1), an index past the workbook, or a sheet known only by name.
const LedgerTable *LedgerImportDialog::table() const
{
    const int sheet = cboSheet->currentIndex();
    return sheet >= 0 && sheet < int(m_book.sheets.size()) && m_sheetRead[size_t(sheet)] ? &m_book.sheets[size_t(sheet)] : nullptr;
}

// Sheets are read when they are wanted: the one proposed or chosen, all of
// them only when the sheet for the kind must be found by its header.
bool LedgerImportDialog::readSheet(int sheet)
{
    // A sheet already read costs nothing and gives true; an index out of range gives false without
    // a message.
    if (sheet < 0 || sheet >= int(m_book.sheets.size()) || m_sheetRead[size_t(sheet)])
        return sheet >= 0 && sheet < int(m_book.sheets.size());
    // The wait cursor lives only inside the lambda, so it is gone before any warning shows.
    Result<LedgerTable> read = [&] {
        WaitCursor wait;
        return LedgerReader::readSheet(m_path, sheet);
    }();
    if (!read) {
        Dialogs::show(this, read.errorText(), Dialogs::Icon::Warning);
        return false;
    }
    m_book.sheets[size_t(sheet)] = std::move(*read);
    // Marked as read only after a good read, so a sheet that failed is read again the next time it
    // is wanted.
    m_sheetRead[size_t(sheet)] = true;
    return true;
}

bool LedgerImportDialog::readAllSheets()
{
    // Nothing is read again once every sheet is in; a fresh read would also drop what the sheets
    // already hold.
    if (std::all_of(m_sheetRead.begin(), m_sheetRead.end(), [](bool read) { return read; }))
        return true;
    Result<LedgerWorkbook> book = [&] {
        WaitCursor wait;
        return LedgerReader::readFile(m_path);
    }();
    // A different sheet count means the file changed after its names were read, and the indexes in
    // cboSheet would point at other sheets.
    if (!book || book->sheets.size() != m_book.sheets.size()) {
        Dialogs::show(this, book ? QStringLiteral("“%1”在读入时改变了，请重新选择文件。").arg(QDir::toNativeSeparators(m_path))
                                 : book.errorText(),
                      Dialogs::Icon::Warning);
        return false;
    }
    m_book = std::move(*book);
    m_sheetRead.assign(m_book.sheets.size(), true);
    return true;
}

void LedgerImportDialog::browse()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择要导入的明细表");
    request.filter = LedgerReader::fileFilter();
    // An open dialog: the chosen file must exist and is never overwritten.
    request.confirmOverwrite = false;
    request.directory = QSettings().value(FolderSetting).toString();
    const QString chosen = Dialogs::instance().openFile(this, request);
    if (chosen.isEmpty())
        return;
    // The folder is remembered before loading, so it is kept even when the file then cannot be
    // read.
    QSettings().setValue(FolderSetting, QFileInfo(chosen).absolutePath());
    loadFile(chosen);
}

bool LedgerImportDialog::loadFile(const QString &path)
{
    const Result<QStringList> names = [&path] {
        WaitCursor wait;
        return LedgerReader::readSheetNames(path);
    }();
    if (!names) {
        Dialogs::show(this, names.errorText(), Dialogs::Icon::Warning);
        return false;
    }
    if (names->isEmpty()) {
        Dialogs::show(this, QStringLiteral("“%1”中没有工作表。").arg(QDir::toNativeSeparators(path)), Dialogs::Icon::Warning);
        return false;
    }
    // Book, read flags and path are kept aside, so a file whose names read but whose proposed
    // sheet does not leaves the window on the previous file.
    LedgerWorkbook previous = std::move(m_book);
    const std::vector<bool> previousRead = m_sheetRead;
    const QString previousPath = m_path;
    m_book = {};
    for (const QString &name : *names) {
        LedgerTable t;
        t.sheetName = name;
        m_book.sheets.push_back(std::move(t));
    }
    m_sheetRead.assign(m_book.sheets.size(), false);
    m_path = path;
    const int sheet = proposedSheet();
    if (sheet < 0 || !readSheet(sheet)) {
        // The window stays as it was.
        m_book = std::move(previous);
        m_sheetRead = previousRead;
        m_path = previousPath;
        return false;
    }
    txtFile->setText(QDir::toNativeSeparators(path));
    clearReport();
    // While m_filling is set, the sheet combo's index changes are not taken as the user's choice
    // of sheet.
    m_filling = true;
    cboSheet->clear();
    for (const LedgerTable &t : m_book.sheets)
        cboSheet->addItem(t.sheetName.isEmpty() ? QStringLiteral("（无名）") : t.sheetName);
    cboSheet->setCurrentIndex(sheet);
    m_filling = false;
    proposeFor(std::nullopt);
    fitMappingPanel();
    cmdImport->setDefault(true);
    return true;
}

int LedgerImportDialog::proposedSheet()
{
    // A sheet whose name fits the kind wins if it reads and has any row; otherwise every sheet is
    // read and the sheets are judged by their headers.
    if (const int named = LedgerHeader::sheetNamedFor(m_book.sheetNames(), m_kind); named >= 0) {
        if (readSheet(named) && m_book.sheets[size_t(named)].rowCount() > 0)
            return named;
    }
    if (!readAllSheets())
        return -1;
    int sheet = LedgerHeader::proposeSheet(m_book, m_kind);
    // A proposal outside the workbook falls back to the first sheet.
    if (sheet < 0 || sheet >= int(m_book.sheets.size()))
        sheet = 0;
    // A cover sheet before the ledger is common: a sheet of a row or none is
    // never proposed while a later one has rows.
    if (m_book.sheets.empty() || m_book.sheets[size_t(sheet)].rowCount() >= 2)
        return sheet;
    // With rows per sheet of 1, 0 and 30 and sheet 0 proposed, the loop returns sheet 2; if no
    // later sheet has two rows, the proposal stands.
    for (int s = sheet + 1; s < int(m_book.sheets.size()); ++s)
        if (m_book.sheets[size_t(s)].rowCount() >= 2)
            return s;
    return sheet;
}

