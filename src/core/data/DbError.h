#pragma once

#include "base/Result.h"

// The database layer reports through Result<> (base/Result.h); a failure's
// code is SQLite's (extended) result code for errors of the engine, an errno
// value for file errors, or one of the numbers below for the layer's own checks.
//
// Numbers of the layer's own errors, in the range desktop database engines
// use for the same conditions, so they read familiar in a message.
namespace DbError {
enum : int {
    NotAccountSet = 3049,     // file is no account set (not SQLite, or tables missing)
    TableNotFound = 3078,     // no such table
    UpdateWithoutEdit = 3020, // update without edit or addNew
    NoCurrentRecord = 3021,   // no current record
    NotUpdatable = 3027,      // record set or field cannot be updated
    FieldNotUpdatable = 3164, // the key is assigned by the database
    RecordDeleted = 3167,     // the row went away since it was read
    FieldTooSmall = 3163,     // text longer than the field size
    ItemNotFound = 3265,      // no such field
    IndexNotFound = 3800,     // no such index
    NoCurrentIndex = 3019,    // seek without index
    InvalidArgument = 3001,   // e.g. an unknown seek comparison
    ConversionError = 3421,   // value does not fit the field type
    Overflow = 6,             // number out of the field's range
    FileNotFound = 3024,      // no such file
    DatabaseClosed = 3420,    // the connection was closed
    OperationAborted = 3008,  // a step failed on purpose (tests)
    Damaged = 3343,           // the file is damaged (the integrity check failed)
    Busy = 3260,              // another connection holds the file
};
} // namespace DbError
