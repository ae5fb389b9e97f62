#pragma once

#include <QString>
#include <QtGlobal>

class BarLayer;
class QIcon;
class QMdiArea;
class QPoint;
class QWidget;

// What a document window asks of the program around it: the wait window, the
// main window's menus and window area, and the commands that open the next
// window of the work. The shell implements it; a window reaches it through
// current(), which is null when no program is running around the window (a
// window tested on its own), and then does without.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // The host of the running program, or null.
    static WindowHost *current();
    // The shell tells where its host is found; the function may return null.
    static void setLookup(WindowHost *(*lookup)());

    // Shows a message in the wait window for pauseTime ms (0: until hidden).
    virtual void WaitWindow(const QString &message, qint32 pauseTime) = 0;

    // The main window's parts; null (or nothing done) while it is not loaded.
    virtual QWidget *mainFrame() = 0;
    virtual BarLayer *menuBar() = 0;
    virtual QMdiArea *windowArea() = 0;
    virtual QWidget *activeDocument() = 0;
    virtual void popupBand(const QString &bandName, const QPoint &globalPos) = 0;
    virtual void showFormatBar(bool on) = 0;
    // Unloads a document window the way the main window's own close does;
    // false when it stayed open.
    virtual bool unloadWindow(QWidget *frame) = 0;

    // Next steps of the work, as the menus run them.
    virtual void SetCustomerData() = 0;
    virtual void SetBankData() = 0;
    virtual void SetBankInputLoan() = 0;
    virtual void SetBankInputOther() = 0;
    virtual void WLPrintLetter() = 0;
    virtual void toolBankPrintLetter() = 0;
    // The import window for a ledger of that kind ("receivable", "deposits",
    // "loans"); the input window of the kind shows the rows afterwards.
    virtual void ImportLedger(const QString &kind) = 0;

    // Opens the input window that shows a row of the open account set's table
    // ("Project", "Client", "ARAP", "BankSaving", "BankLoan") and puts the
    // cursor on the row whose key is recordId, in field's column when given
    // (recordId 0: the window alone). False when there is no such window or row.
    virtual bool openRecord(const QString &table, qint64 recordId, const QString &field) = 0;
};
