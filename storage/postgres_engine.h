// The server engine of the shared word index: libpq behind the engine seam.
// Stores write `?` placeholders as for the local engine; they are sent as $1..$n
// and every value travels as a bound parameter in text form. Rows come back
// whole when a statement runs, so several statements can be read at once on one
// connection. A location is a libpq connection string (URI, conninfo or
// service=NAME); the store password of the local engine does not apply (the
// server's password comes from the string, ~/.pgpass or libpq's environment).
#pragma once

#include <QString>

#include "storage/sql_engine.h"

namespace tavik {

// `?` placeholders numbered $1..$n for the server; a `?` inside a quoted literal,
// a quoted identifier or a comment stays as it is. Parameters the text numbers
// itself ($1, $2, ...) are kept; `count`, when given, receives the number of
// parameters the statement takes.
QString NumberPlaceholders(const QString& sql, int* count = nullptr);

// The engine. Its connections: Location() is "HOST/DB" (never the password);
// errors carry the server's reason and SQLSTATE; a connection that is gone
// answers Disconnected ("the connection to the word index server was lost").
// A connection made by StartStore takes, at its first Begin, a lock that every
// other StartStore connection of the server waits for, so two first writers
// build the schema one after the other (the schema statements of a server store
// say IF NOT EXISTS); FinishStore has nothing left to do.
const SqlEngine& ServerSqlEngine();

}  // namespace tavik
