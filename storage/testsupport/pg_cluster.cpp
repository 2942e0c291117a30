// The throwaway cluster: the server's own programs run as child processes with an
// argument vector; setup SQL goes through libpq as a superuser that only the
// cluster's private socket lets in. Role passwords are random per cluster, sent
// to the server only as SCRAM verifiers made on this side.
#include "storage/testsupport/pg_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace tavik::test {
namespace {

// The server programs are looked for only in this directory, and ServerInstalled checks for initdb
// and pg_ctl here.
const QString kBinDir = QStringLiteral("/usr/lib/postgresql/15/bin/");
// initdb makes this name the superuser, and pg_hba.conf lets only this role in without a password,
// through the socket.
const QString kAdmin = QStringLiteral("tavik_admin");
const QString kServerUser = QStringLiteral("postgres");

// Each role password is 24 hex digits from the system generator, at 4 bits each, which gives 96
// random bits.
QString RandomSecret() {
  QString secret;
  for (int i = 0; i < 24; ++i)
    secret += QLatin1Char("0123456789abcdef"[QRandomGenerator::system()->bounded(16)]);
  return secret;
}

// A conninfo value quoted as libpq reads it.
QString Quoted(const QString& value) {
  // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are not
  // doubled again: a'b\c becomes 'a\'b\\c'.
  QString escaped = value;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
      .replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

struct ConnCloser {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;

bool AsRoot() { return ::geteuid() == 0; }

}  // namespace

bool PgCluster::ServerInstalled() {
  if (!QFileInfo(kBinDir + QStringLiteral("initdb")).isExecutable()) return false;
  if (!QFileInfo(kBinDir + QStringLiteral("pg_ctl")).isExecutable()) return false;
  // When not running as root, any user may run the programs. As root, the server's system user
  // must also exist for runuser and chown.
  return !AsRoot() || ::getpwnam(kServerUser.toLocal8Bit().constData()) != nullptr;
}

QString PgCluster::RoleName(PgRole role) {
  switch (role) {
    case PgRole::Owner:
      return QStringLiteral("tavik_owner");
    case PgRole::Writer:
      return QStringLiteral("tavik_writer");
    case PgRole::Reader:
      return QStringLiteral("tavik_reader");
  }
  return {};
}

Status PgCluster::Run(const QString& program, const QStringList& arguments, QString* output) const {
  QProcess process;
  process.setWorkingDirectory(m_dir.path());
  // stderr is merged into stdout so that the failure message below carries everything the program
  // printed.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // initdb and pg_ctl refuse to run as root, so as root they run as the server's user through
  // runuser.
  if (AsRoot()) {
    process.start(
        QStringLiteral("runuser"),
        QStringList{QStringLiteral("-u"), kServerUser, QStringLiteral("--"), kBinDir + program} + arguments);
  } else {
    process.start(kBinDir + program, arguments);
  }
  // A program gets two minutes at most. One still running then is killed and waited for, so no
  // child is left behind.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return Status::Error(ErrorKind::Internal, program + QStringLiteral(" did not finish"));
  }
  const QString text = QString::fromLocal8Bit(process.readAll());
  if (output) *output = text;
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return Status::Error(ErrorKind::Internal, program + QStringLiteral(" failed: ") + text);
  return Status::Ok();
}

Result<std::unique_ptr<PgCluster>> PgCluster::Start(bool durable) {
  if (!ServerInstalled())
    return Status::Error(ErrorKind::NotFound,
                         QStringLiteral("the PostgreSQL 15 server programs are not installed"));
  std::unique_ptr<PgCluster> cluster(new PgCluster());
  if (!cluster->m_dir.isValid())
    return Status::Error(ErrorKind::IoError, QStringLiteral("no temporary directory for the cluster"));
  // Everything lives under the cluster's temporary directory: data/ for initdb, socket/ for the
  // Unix socket, and server.log written by pg_ctl.
  const QString root = cluster->m_dir.path();
  cluster->m_dataDir = root + QStringLiteral("/data");
  cluster->m_socketDir = root + QStringLiteral("/socket");
  if (!QDir().mkpath(cluster->m_socketDir))
    return Status::Error(ErrorKind::IoError, QStringLiteral("cannot make ") + cluster->m_socketDir);
  if (AsRoot()) {
    // The server's user must own its directories; root may still read them.
    const passwd* user = ::getpwnam(kServerUser.toLocal8Bit().constData());
    // The data directory is not chowned. initdb, running as that user, creates it inside root.
    for (const QString& path : {root, cluster->m_socketDir})
      if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        return Status::Error(ErrorKind::IoError,
                             QStringLiteral("cannot give %1 to the server's user").arg(path));
  }
  // The socket's name carries the port; the directory is private, so any port does.
  cluster->m_port = 20000 + static_cast<int>(QRandomGenerator::system()->bounded(20000));
  // -U makes the admin role the superuser. --auth=trust is only a start, because pg_hba.conf is
  // rewritten below. --no-sync skips flushing the new files.
  if (Status s =
          cluster->Run(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), cluster->m_dataDir, QStringLiteral("-U"), kAdmin,
                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                        QStringLiteral("--auth=trust"), QStringLiteral("--no-sync")});
      !s.ok())
    return s;
  // Settings for a disposable cluster: nothing needs to survive a power cut, but
  // every commit must survive the server's own crash (Kill).
  const QString settings =
      QStringLiteral(
          "listen_addresses = ''\nport = %1\nunix_socket_directories = '%2'\n"
          "%3"
          "max_connections = 60\nshared_buffers = 32MB\n"
          "password_encryption = 'scram-sha-256'\n")
          .arg(cluster->m_port)
          .arg(cluster->m_socketDir)
          .arg(durable ? QString() : QStringLiteral("fsync = off\nfull_page_writes = off\n"));
  // Only the superuser may come in without a password, and only through the socket.
  const QString hba = QStringLiteral("local all %1 trust\nlocal all all scram-sha-256\n").arg(kAdmin);
  // The settings are appended, and a later line in postgresql.conf overrides an earlier one, so
  // these win over initdb's defaults. An empty listen_addresses leaves only the socket.
  // pg_hba.conf is replaced whole.
  QFile conf(cluster->m_dataDir + QStringLiteral("/postgresql.conf"));
  QFile access(cluster->m_dataDir + QStringLiteral("/pg_hba.conf"));
  if (!conf.open(QIODevice::Append) || conf.write(settings.toUtf8()) < 0 ||
      !access.open(QIODevice::WriteOnly | QIODevice::Truncate) || access.write(hba.toUtf8()) < 0)
    return Status::Error(ErrorKind::IoError, QStringLiteral("cannot configure the cluster"));
  conf.close();
  access.close();
  if (Status s = cluster->StartServer(); !s.ok()) return s;

  // The socket directory serves as the host, and the admin needs no password because of the trust
  // line.
  Conn admin(PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=postgres user=%3")
                             .arg(Quoted(cluster->m_socketDir))
                             .arg(cluster->m_port)
                             .arg(kAdmin)
                             .toUtf8()
                             .constData()));
  if (PQstatus(admin.get()) != CONNECTION_OK)
    return Status::Error(ErrorKind::Internal, QString::fromUtf8(PQerrorMessage(admin.get())));
  for (PgRole role : {PgRole::Owner, PgRole::Writer, PgRole::Reader}) {
    // The role's enum value indexes its password, so ConnectionString finds it later.
    QString& password = cluster->m_passwords[static_cast<int>(role)];
    password = RandomSecret();
    const QByteArray name = RoleName(role).toUtf8();
    // The SCRAM verifier is computed on this side, so the plain password never appears in the SQL
    // text or the server's log.
    char* verifier =
        PQencryptPasswordConn(admin.get(), password.toUtf8().constData(), name.constData(), "scram-sha-256");
    if (!verifier) return Status::Error(ErrorKind::Internal, QString::fromUtf8(PQerrorMessage(admin.get())));
    // The role names are fixed identifiers from RoleName, and the verifier goes in as a string
    // literal.
    const QByteArray sql = "CREATE ROLE " + name + " LOGIN PASSWORD '" + verifier + "'";
    PQfreemem(verifier);
    PGresult* result = PQexec(admin.get(), sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    if (!ok) return Status::Error(ErrorKind::Internal, why);
  }
  // If any step above fails, the half-made cluster is destroyed with its unique_ptr. Once
  // StartServer has succeeded, its destructor kills the server.
  return cluster;
}

Status PgCluster::StartServer() {
  QString output;
  // -w waits up to 60 seconds (-t) for the server to accept connections, so a success means it is
  // ready.
  Status s = Run(
      QStringLiteral("pg_ctl"),
      {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log"),
       QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
      &output);
  if (!s.ok()) {
    QFile log(m_dir.path() + QStringLiteral("/server.log"));
    // The last 2000 bytes of the server log are appended to pg_ctl's message, and an unreadable
    // log adds nothing.
    const QString tail =
        log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
    return Status::Error(ErrorKind::Internal, s.message() + QLatin1Char('\n') + tail);
  }
  m_running = true;
  return Status::Ok();
}

PgCluster::~PgCluster() {
  if (m_running) (void)Kill();
}

Status PgCluster::Kill() {
  // m_running is cleared first, so the destructor never stops the server a second time, even if
  // pg_ctl fails.
  m_running = false;
  // Immediate mode stops without a shutdown checkpoint, as a crash would. The next start recovers
  // from the write-ahead log, so only committed work survives.
  return Run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"),
              QStringLiteral("-w"), QStringLiteral("stop")});
}

// The data directory is kept, so a restart after Kill brings back the committed changes.
Status PgCluster::Restart() { return StartServer(); }

Status PgCluster::AdminExecute(const QString& database, const QString& sql) {
  // Each call makes a fresh connection, which Conn closes when it leaves scope. The database name
  // is quoted for conninfo.
  Conn admin(PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                             .arg(Quoted(m_socketDir))
                             .arg(m_port)
                             .arg(Quoted(database), kAdmin)
                             .toUtf8()
                             .constData()));
  if (PQstatus(admin.get()) != CONNECTION_OK)
    return Status::Error(ErrorKind::Internal, QString::fromUtf8(PQerrorMessage(admin.get())));
  PGresult* result = PQexec(admin.get(), sql.toUtf8().constData());
  const ExecStatusType status = PQresultStatus(result);
  const QString why = QString::fromUtf8(PQresultErrorMessage(result));
  PQclear(result);
  // Both a command and a query that returns rows count as success, so a SELECT works here too.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Status::Error(ErrorKind::Internal, why);
  return Status::Ok();
}

Status PgCluster::CreateDatabase(const QString& name) {
  // A name of ours, made of letters, digits and underscores: safe as an identifier.
  return AdminExecute(QStringLiteral("postgres"),
                      QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, RoleName(PgRole::Owner)));
}

qint64 PgCluster::ServerPid() const {
  QFile pidFile(m_dataDir + QStringLiteral("/postmaster.pid"));
  // Returns 0 when the server was killed or its pid file cannot be read; otherwise the first line
  // of the file holds the postmaster's pid.
  if (!m_running || !pidFile.open(QIODevice::ReadOnly)) return 0;
  return pidFile.readLine().trimmed().toLongLong();
}

QString PgCluster::Address(PgRole role, const QString& database) const {
  return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
      .arg(Quoted(m_socketDir))
      .arg(m_port)
      .arg(Quoted(database), RoleName(role));
}

QString PgCluster::ConnectionString(PgRole role, const QString& database, const QString& password) const {
  // An empty password selects the role's own random one, and any other password is used as given.
  const QString secret = password.isEmpty() ? m_passwords[static_cast<int>(role)] : password;
  return Address(role, database) + QStringLiteral(" password=") + Quoted(secret);
}

namespace {

std::unique_ptr<PgCluster>& SharedSlot() {
  static std::unique_ptr<PgCluster> cluster;
  return cluster;
}

// Stops the shared cluster when the tests end, while Qt and libpq still work.
class ClusterEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override { SharedSlot().reset(); }
};

::testing::Environment* const kClusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

// installed must point to a bool and is set on every call. The start is tried only on the first
// call. Later calls return the same cluster, or null with the first failure's message in why.
PgCluster* SharedPgCluster(QString* why, bool* installed) {
  static QString failure;
  static bool tried = false;
  *installed = PgCluster::ServerInstalled();
  if (!tried) {
    tried = true;
    Result<std::unique_ptr<PgCluster>> started = PgCluster::Start();
    if (started)
      SharedSlot() = std::move(*started);
    else
      failure = started.status().message();
  }
  if (why) *why = failure;
  return SharedSlot().get();
}

void PgTestCase::SetUp() {
  QString why;
  bool installed = false;
  cluster = SharedPgCluster(&why, &installed);
  // Without the server programs the test is skipped rather than failed.
  if (!installed) GTEST_SKIP() << "PostgreSQL 15 server programs are not installed (scripts/install-deps)";
  // A server that is installed but did not start is a failure, reported with the start's message.
  ASSERT_NE(cluster, nullptr) << why.toStdString();
  // Each test gets a fresh database owned by the Owner role.
  database = NewPgDatabase(&why);
  ASSERT_FALSE(database.isEmpty()) << why.toStdString();
}

QString NewPgDatabase(QString* why) {
  static int made = 0;
  bool installed = false;
  PgCluster* cluster = SharedPgCluster(why, &installed);
  if (!cluster) return QString();
  // Names run tavik_test_1, tavik_test_2 and on, one per call in the process. The counter advances
  // even when creation fails, so no name is used twice.
  const QString name = QStringLiteral("tavik_test_%1").arg(++made);
  if (Status s = cluster->CreateDatabase(name); !s.ok()) {
    if (why) *why = s.message();
    return QString();
  }
  return name;
}

}  // namespace tavik::test
