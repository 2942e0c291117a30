// The setting that names the word index, read with libpq's own parser so that
// whatever libpq accepts is accepted here, and nothing else.
#include "storage/word_index_location.h"

#include <libpq-fe.h>

#include <map>

#include "storage/postgres_engine.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

// The keywords of a connection string that carry a value, or the parser's reason.
Result<std::map<QString, QString>> ConnectionOptions(const QString& connection) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
  if (!options) {
    QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
    if (error) PQfreemem(error);
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("not a connection string: ") + WithoutPassword(why, connection));
  }
  std::map<QString, QString> values;
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val) values[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
  PQconninfoFree(options);
  return values;
}

QString Value(const std::map<QString, QString>& values, const char* key) {
  const auto it = values.find(QString::fromLatin1(key));
  return it == values.end() ? QString() : it->second;
}

}  // namespace

QString WithoutPassword(const QString& message, const QString& connection) {
  // The parser cannot be asked when the string is malformed; a password then
  // stays unknown, which is why libpq's messages name keywords, not values.
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
  if (error) PQfreemem(error);
  QString text = message;
  if (!options) return text;
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (o->val && *o->val && qstrcmp(o->keyword, "password") == 0)
      text.replace(QString::fromUtf8(o->val), QStringLiteral("***"));
  }
  PQconninfoFree(options);
  return text;
}

Result<WordIndexLocation> ParseWordIndexLocation(const QString& setting) {
  const QString text = setting.trimmed();
  WordIndexLocation location;
  if (text.isEmpty()) return location;
  Result<std::map<QString, QString>> options = ConnectionOptions(text);
  if (!options) return options.status();
  location.kind = WordIndexLocation::Kind::Server;
  location.connection = text;
  location.display = DisplayConnection(text);
  return location;
}

QString DisplayConnection(const QString& connection) {
  Result<std::map<QString, QString>> options = ConnectionOptions(connection);
  if (!options) return QStringLiteral("(unreadable connection string)");
  const QString service = Value(*options, "service");
  QString host = Value(*options, "host");
  if (host.isEmpty()) host = Value(*options, "hostaddr");
  if (host.isEmpty())
    host = service.isEmpty() ? QStringLiteral("local") : QStringLiteral("service ") + service;
  // A socket directory is a path: the machine is this one.
  if (host.startsWith(QLatin1Char('/'))) host = QStringLiteral("local");
  const QString port = Value(*options, "port");
  if (!port.isEmpty() && port != QLatin1String("5432")) host += QLatin1Char(':') + port;
  QString database = Value(*options, "dbname");
  if (database.isEmpty()) database = Value(*options, "user");
  return database.isEmpty() ? host : host + QLatin1Char('/') + database;
}

const SqlEngine& WordIndexEngine(const WordIndexLocation& location) {
  return location.IsServer() ? ServerSqlEngine() : LocalSqlEngine();
}

std::unique_ptr<WordIndex> MakeWordIndex(const WordIndexLocation& location, LogSink& log) {
  // A server has no store password: its own comes from libpq (see the header).
  if (location.IsServer())
    return std::make_unique<WordIndex>(log, QString(), ServerSqlEngine(), location.connection);
  return std::make_unique<WordIndex>(log);
}

QString WordIndexLogLine(const WordIndexLocation& location, const QString& setupDir) {
  return location.IsServer() ? QStringLiteral("Word index: shared, ") + location.display
                             : QStringLiteral("Word index: ") + setupDir;
}

}  // namespace tavik
