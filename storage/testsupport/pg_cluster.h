// A throwaway PostgreSQL cluster for tests: initdb and pg_ctl in a temporary
// directory, reached only through a Unix socket there (no TCP, so it never meets
// a system cluster or another test's), stopped and removed when the object goes.
// The server refuses to run as root: under root its programs run as the
// `postgres` system user, which then owns the directory.
// One cluster per test program: start it once (a suite fixture) and give each
// test case a database of its own.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "common/result.h"

namespace tavik::test {

// The login roles every cluster has. The owner owns the databases and may create
// the schema; the writer and the reader get only what the grants give them.
enum class PgRole { Owner, Writer, Reader };

class PgCluster {
 public:
  // Whether the server programs are installed (initdb, pg_ctl).
  static bool ServerInstalled();
  // Makes, starts and prepares a cluster: the three roles, each with a fresh
  // random password known only to this object. NotFound when the server is not
  // installed; Internal (with the server's log) when it does not start.
  // `durable`: commits reach the disk as on a real server (for measuring); by
  // default nothing is synced, which is all a test needs.
  static Result<std::unique_ptr<PgCluster>> Start(bool durable = false);
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // A database owned by the owner role, every role allowed to connect.
  Status CreateDatabase(const QString& name);
  // Runs SQL (no values; schema, grants) as the superuser in that database.
  Status AdminExecute(const QString& database, const QString& sql);

  // A libpq conninfo string for the role on the database; with `password` given,
  // that one in place of the role's own (the wrong-credentials case). It holds a
  // password: pass it to the engine, never to a log or a file.
  QString ConnectionString(PgRole role, const QString& database, const QString& password = QString()) const;
  // The role's password, for a child program's PGPASSWORD.
  QString Password(PgRole role) const { return m_passwords[static_cast<int>(role)]; }
  // The same without a password (host, port, dbname, user).
  QString Address(PgRole role, const QString& database) const;
  static QString RoleName(PgRole role);
  // The server's main process id (0 when it is not running), for measuring the
  // CPU the server spends.
  qint64 ServerPid() const;

  // pg_ctl stop -m immediate: the server goes away as in a crash.
  Status Kill();
  // Starts the stopped server again (it recovers on its own).
  Status Restart();

 private:
  PgCluster() = default;
  Status Run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;
  Status StartServer();

  QTemporaryDir m_dir;
  QString m_dataDir;
  QString m_socketDir;
  int m_port = 0;
  bool m_running = false;
  QString m_passwords[3];
};

// The one cluster of this test program, started at first use and stopped when the
// tests end. Null when it could not start: `why` tells, and `installed` whether
// the server programs are there at all (a test skips only when they are not).
PgCluster* SharedPgCluster(QString* why, bool* installed);

// A fresh database of the shared cluster for one test case ("" on failure, with
// the reason in `why`).
QString NewPgDatabase(QString* why);

// A test case on a database of its own in the shared cluster. Skips, saying why,
// only when the server programs are not installed; fails when they are and the
// cluster does not start.
class PgTestCase : public ::testing::Test {
 protected:
  void SetUp() override;
  QString Connection(PgRole role) const { return cluster->ConnectionString(role, database); }

  PgCluster* cluster = nullptr;
  QString database;
};

}  // namespace tavik::test
