// Where the word index lives, decided in one place: no setting means the
// embedded store in the setup directory; a libpq connection string (a
// postgresql:// URI, a "key=value" conninfo or "service=NAME" from
// pg_service.conf) means the shared index on a server. Passwords belong in
// ~/.pgpass or libpq's environment; one written into the string is accepted but
// never shown. TLS is libpq's own `sslmode` key in the string (for instance
// sslmode=require or verify-full).
#pragma once

#include <QString>
#include <memory>

#include "common/ports.h"
#include "common/result.h"

namespace tavik {

class SqlEngine;
class WordIndex;

struct WordIndexLocation {
  enum class Kind { Embedded, Server };
  Kind kind = Kind::Embedded;
  // The connection string as given (Server only). It may hold a password: pass it
  // to the engine, never to a log.
  QString connection;
  // "HOST/DB" (Server), or empty.
  QString display;

  bool IsServer() const { return kind == Kind::Server; }
};

// Parses the setting (leading and trailing blanks ignored). Invalid, with libpq's
// reason, when the text is not a connection string libpq accepts.
Result<WordIndexLocation> ParseWordIndexLocation(const QString& setting);

// "HOST/DB" for a connection string: the host (or "local" for the default Unix
// socket, or the service's name), then the database; never the password. The
// text itself when it cannot be parsed.
QString DisplayConnection(const QString& connection);

// The start-up line of the log: "Word index: shared, HOST/DB" or
// "Word index: SETUPDIR".
QString WordIndexLogLine(const WordIndexLocation& location, const QString& setupDir);

// The engine that holds a word index at `location`.
const SqlEngine& WordIndexEngine(const WordIndexLocation& location);

// A word index at `location`, not yet opened: OpenWordIndexDb(setupDir) then opens
// the embedded store in setupDir, or connects to the server (setupDir unused).
std::unique_ptr<WordIndex> MakeWordIndex(const WordIndexLocation& location, LogSink& log);

// Every occurrence of a password the connection string holds replaced by "***",
// so a message that echoes part of the string gives nothing away.
QString WithoutPassword(const QString& message, const QString& connection);

// True when the connection string carries a password of its own (in a
// password= key or in a URI's user:password@).
bool HoldsPassword(const QString& connection);

// Whether `setting` may be kept in a file of ours: blank (the embedded store) or
// a connection string without a password. Invalid, with the sentence to show,
// otherwise.
Status CheckStorableSetting(const QString& setting);

// What a user who asks "does this work?" is told, in one sentence: the setting
// is parsed and, for a server, a read-only connection is made (with a time limit
// unless the string sets its own) and the shared index's tables are looked for.
// Nothing is created or written. A password in the setting is refused unread.
QString TryWordIndexSetting(const QString& setting);

}  // namespace tavik
