/*
 * Builds a writable copy of the demo account set whose counterparty tables hold only generated
 * rows, all inside one transaction. Counterparty i gets a Client row and a ticked ARAP balance row
 * that share ClientID i and its name, with the balance i * 1000 + 0.5 and a zero-padded number.
 */
#pragma once

// An account set of the demo engagement whose counterparty balances are
// replaced by count ticked and numbered ones ("示范往来单位N有限公司",
// numbers 0001…), for the benchmarks that write letters as PDF.

#include "BenchSupport.h"

#include <QString>

namespace BenchSupport {

inline bool buildCounterpartyLetters(const QString &path, int count)
{
    sqlite3 *db = copyAccountSet("demo.cfz", path);
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Client; DELETE FROM ARAP;");
    sqlite3_stmt *client = nullptr, *arap = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) "
                                   "VALUES (?1, ?2, '示范市人民路' || ?1 || '号', '100000', '王会计', 1)",
                               -1, &client, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2) "
                                   "VALUES (1, ?1, ?2, ?3, ?2 * 1000 + 0.5, 0)", -1, &arap, nullptr) == SQLITE_OK;
    // The width of the number is at least four digits and grows with count: count 1000 gives
    // "0007" for letter 7, while count 50000 gives "00007".
    const int digits = QString::number(count).size() < 4 ? 4 : int(QString::number(count).size());
    for (int i = 1; ok && i <= count; ++i) {
        const QByteArray name = QStringLiteral("示范往来单位%1有限公司").arg(i).toUtf8();
        const QByteArray no = QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(client, 1, i);
        sqlite3_bind_text(client, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(arap, 1, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(arap, 2, i);
        sqlite3_bind_text(arap, 3, name.constData(), -1, SQLITE_TRANSIENT);
        // The loop stops at the first insert that fails, and ok stays false from then on.
        ok = step(client) && step(arap);
    }
    sqlite3_finalize(client);
    sqlite3_finalize(arap);
    // COMMIT runs only when every insert succeeded; otherwise the transaction is left uncommitted
    // when the file is closed.
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

} // namespace BenchSupport
