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

namespace {

// A "Test" must not hang on an address that swallows packets; the user's own
// connect_timeout, when the string has one, is kept.
QString WithConnectTimeout(const QString& connection, const std::map<QString, QString>& options) {
  if (options.count(QStringLiteral("connect_timeout"))) return connection;
  const QString limit = QStringLiteral("connect_timeout=10");
  const bool uri = connection.startsWith(QLatin1String("postgresql://")) ||
                   connection.startsWith(QLatin1String("postgres://"));
  if (!uri) return connection + QLatin1Char(' ') + limit;
  return connection + (connection.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + limit;
}

QString Sentence(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

bool HoldsPassword(const QString& connection) {
  Result<std::map<QString, QString>> options = ConnectionOptions(connection.trimmed());
  return options.ok() && options->count(QStringLiteral("password")) > 0;
}

Status CheckStorableSetting(const QString& setting) {
  Result<WordIndexLocation> location = ParseWordIndexLocation(setting);
  if (!location.ok()) return Status::Error(ErrorKind::Invalid, Sentence(location.status().message()));
  if (HoldsPassword(setting))
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("A password is never stored here: keep it in ~/.pgpass or "
                                        "PGPASSWORD and leave it out of the setting."));
  return Status::Ok();
}

QString TryWordIndexSetting(const QString& setting) {
  if (const Status storable = CheckStorableSetting(setting); !storable.ok()) return storable.message();
  Result<WordIndexLocation> location = ParseWordIndexLocation(setting);
  if (!location->IsServer())
    return QStringLiteral("Empty: this computer's own encrypted index in the setup directory is used.");
  Result<std::map<QString, QString>> options = ConnectionOptions(location->connection);
  const QString connection = WithConnectTimeout(location->connection, *options);
  Result<std::unique_ptr<SqlConnection>> opened =
      ServerSqlEngine().Open(connection, QString(), OpenMode::ReadOnly);
  if (!opened.ok()) return Sentence(opened.status().message()) + QLatin1Char('.');
  Result<bool> has = (*opened)->HasTable(QStringLiteral("tblIndexVersion"));
  const QString connected = QStringLiteral("Connected to ") + location->display + QStringLiteral(": ");
  if (!has.ok()) return connected + QStringLiteral("the tables cannot be read: ") + has.status().message();
  return connected + (*has ? QStringLiteral("the shared index is there.")
                           : QStringLiteral("no shared index there yet; the first indexer allowed to "
                                            "create tables makes it (or tavik-cli index-server init)."));
}

}  // namespace tavik
