#pragma once

#include <QString>
#include <QStringList>

// Every statement the program sends to the five tables of an account set, in
// one place (the reply table's are in replies/ReplyStatements.h, those of
// the bank items in data/BankItemTables.h), with the texts the windows and
// letter runs were designed around. They run on SQLite as written: "[No]"
// and "[client]" are SQLite's bracket quoting of names, "where selected"
// tests the 0/1 of a Yes/No field, and names of tables and fields match
// without regard to case ("Bankloan", "[type]").
//
// The per-bank statements take the bank's ClientID as a bound parameter
// ("?"), so no statement is ever built from data.
namespace Statements {

// Fills: a balance row for every counterparty that has none, a placeholder
// deposit and loan row for every bank that has none. Idempotent.
inline constexpr char FillARAP[] =
    "INSERT INTO ARAP ( ClientID, ClientName ) SELECT Client.ClientID, Client.ClientName From Client "
    "WHERE Client.Type=0 and not exists(select ClientID from ARAP where ARAP.ClientID=Client.ClientID)";
inline constexpr char SelectARAP[] = "select * from ARAP order by ClientName";
inline constexpr char FillBankSaving[] =
    "INSERT INTO BankSaving ( BankID, BankName,AccountName,BankAccount ) SELECT Client.ClientID, "
    "Client.ClientName,'','' From Client WHERE Client.Type=1 and not exists(select BankID from BankSaving "
    "where BankSaving.BankID=Client.ClientID)";
inline constexpr char SelectBankSaving[] = "select * from BankSaving order by BankName,AccountName,BankAccount";
inline constexpr char FillBankLoan[] =
    "INSERT INTO BankLoan ( BankID, BankName,BankAccount ) SELECT Client.ClientID, Client.ClientName,'' From "
    "Client WHERE Client.Type=1 and not exists(select BankID from Bankloan where Bankloan.BankID=Client.ClientID)";
inline constexpr char SelectBankLoan[] = "select * from BankLoan order by BankName,BankAccount";

// The master editor's record source: "select * from [" + table + "]", then
// " where " + filter when there is a filter. Table and filter are the
// program's own constants below, never typed by the user.
inline constexpr char MasterTable[] = "client";
inline constexpr char CounterpartyFilter[] = "[type]=0";
inline constexpr char BankFilter[] = "[type]=1";
inline QString masterSource(const QString &tableName, const QString &filter)
{
    QString sql = QStringLiteral("select * from [") + tableName + QStringLiteral("]");
    if (!filter.isEmpty())
        sql += QStringLiteral(" where ") + filter;
    return sql;
}

// What the five input windows read: balances, deposits, loans, and the
// counterparty and bank halves of the master table.
inline QStringList inputWindowSources()
{
    return {QString::fromUtf8(SelectARAP), QString::fromUtf8(SelectBankSaving), QString::fromUtf8(SelectBankLoan),
            masterSource(QString::fromUtf8(MasterTable), QString::fromUtf8(CounterpartyFilter)),
            masterSource(QString::fromUtf8(MasterTable), QString::fromUtf8(BankFilter))};
}

// The tables the save routines open directly, with the index "PrimaryKey".
inline constexpr char TableClient[] = "client";
inline constexpr char TableARAP[] = "ARAP";
inline constexpr char TableBankSaving[] = "BankSaving";
inline constexpr char TableBankLoan[] = "BankLoan";
inline constexpr char PrimaryKey[] = "PrimaryKey";

// The engagement row (only the first row counts).
inline constexpr char SelectProject[] = "Select * from Project";

// Counterparty letters and envelopes: the ticked balances in letter-number order.
inline constexpr char SelectLetterARAP[] = "Select * from ARAP where selected order by ARAP.[No]";
inline constexpr char SelectEnvelopeARAP[] =
    "Select *,Client.Address,Client.Zip,Client.Receiptor from ARAP,Client where selected and "
    "Client.ClientID=ARAP.ClientID order by ARAP.[No]";

// Bank letters and envelopes: every bank with a line to confirm, that is a
// deposit or a loan with an account number or a line of items 3 to 14. (The
// statement once joined the deposit and loan tables with inner joins, so a
// bank with deposits and no loan row got no letter and shifted every later
// number.) The item tables an account set has are added by bankSelection.
inline constexpr char BankLetterHead[] = "SELECT Client.ClientID, Client.ClientName";
inline constexpr char BankEnvelopeHead[] = "SELECT Client.*";
inline constexpr char BankWhere[] =
    " FROM Client WHERE EXISTS (SELECT 1 FROM BankSaving WHERE BankSaving.BankID = Client.ClientID AND "
    "BankSaving.BankAccount<>'') OR EXISTS (SELECT 1 FROM BankLoan WHERE BankLoan.BankID = Client.ClientID AND "
    "BankLoan.BankAccount<>'')";
// Letters and envelopes number the banks by position, so both take them in
// this one order.
inline constexpr char BankOrder[] = " ORDER BY Client.ClientID";
// head, then the banks with deposit or loan lines or a line in one of the
// conditions (each "EXISTS (...)" on an item table), in bank order.
inline QString bankSelection(const char *head, const QStringList &itemConditions)
{
    QString sql = QString::fromUtf8(head) + QString::fromUtf8(BankWhere);
    for (const QString &condition : itemConditions)
        sql += QStringLiteral(" OR ") + condition;
    return sql + QString::fromUtf8(BankOrder);
}

// The deposit and loan lines of one bank, placeholders (empty account) left
// out. Bind the bank's ClientID.
inline constexpr char SelectBankSavingLines[] =
    "Select * from BankSaving Where BankAccount<>'' and BankID=? order by BankAccount";
inline constexpr char SelectBankLoanLines[] =
    "Select * from Bankloan Where BankAccount<>'' and BankID=? order by BankAccount";

// The same lines of every bank at once, by bank: a letter run reads each
// table once instead of once per bank.
inline constexpr char SelectAllBankSavingLines[] =
    "Select * from BankSaving Where BankAccount<>'' order by BankID, BankAccount";
inline constexpr char SelectAllBankLoanLines[] =
    "Select * from Bankloan Where BankAccount<>'' order by BankID, BankAccount";

// The totals of every bank's letter lines (the lines with an account number,
// as the letters list them) per currency, for the bank control sheet; and
// the names of all parties.
inline constexpr char DepositTotals[] =
    "SELECT BankID, CurrencyName, SUM(Money) FROM BankSaving WHERE BankAccount<>'' GROUP BY BankID, CurrencyName";
inline constexpr char LoanTotals[] =
    "SELECT BankID, CurrencyName, SUM(Money) FROM Bankloan WHERE BankAccount<>'' GROUP BY BankID, CurrencyName";
inline constexpr char ClientNames[] = "SELECT ClientID, ClientName FROM Client";

// The check before letters are sent. The ticked balances, each with its
// counterparty from the master (the master's columns null when there is none),
// in letter-number order.
inline constexpr char CheckTickedBalances[] =
    "SELECT ARAP.ARAPID, ARAP.[No], ARAP.ClientID, ARAP.ClientName, ARAP.Money1, ARAP.Moeny2, "
    "Client.ClientID AS MasterID, Client.ClientName AS MasterName, Client.Address, Client.Zip, Client.Receiptor "
    "FROM ARAP LEFT JOIN Client ON Client.ClientID = ARAP.ClientID WHERE ARAP.selected "
    "ORDER BY ARAP.[No], ARAP.ARAPID";
// Every bank with its address and its first deposit row, where a missing
// account is typed.
inline constexpr char CheckBanks[] =
    "SELECT Client.ClientID, Client.ClientName, Client.Address, Client.Zip, Client.Receiptor, "
    "(SELECT min(SavingID) FROM BankSaving WHERE BankSaving.BankID = Client.ClientID) AS FirstSaving "
    "FROM Client WHERE Client.Type=1 ORDER BY Client.ClientID";
// The cut-off date of the engagement, with the row's own key (the first row counts).
inline constexpr char CheckCutOffDate[] = "SELECT rowid AS ProjectRow, BusinessYear FROM Project LIMIT 1";
// Whether a master row is a counterparty (0) or a bank (1), by its ClientID (bound):
// which editor shows it.
inline constexpr char SelectClientType[] = "SELECT Type FROM Client WHERE ClientID=?";

} // namespace Statements
