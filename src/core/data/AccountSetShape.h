#pragma once

#include "data/DbError.h"

struct sqlite3;

// What an account set may hold, checked when it is opened, before anything
// else reads it. Our schema makes plain tables and plain indexes on columns;
// a file that brings views, triggers, virtual tables, generated columns or
// indexes on expressions was not made by us, and those are exactly the places
// where a hostile file hides work the engine runs behind every read (a
// generated column of printf('%.*c', 900000000, 'x') grows to gigabytes).
namespace AccountSetShape {

// Bounds set on every connection to an account set: what an honest account
// set needs, and far below what would let one file exhaust the machine.
void limitConnection(sqlite3 *db);

// Empty text when the schema holds only what an account set may hold;
// otherwise what was found ("视图 v"、"生成列 ARAP.x" …), for the message.
Result<> checkSchema(sqlite3 *db);

// PRAGMA quick_check: a file cut short or damaged (a broken index returns no
// rows where there are some) is found before any figure is shown from it.
Result<> checkIntegrity(sqlite3 *db);

} // namespace AccountSetShape
