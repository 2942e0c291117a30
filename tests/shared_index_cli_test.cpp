// Two workstations' tavik-cli processes fill one word index on a server at
// once and each finds the other's files: the connection from --index or
// TAVIK_INDEX, the password only from libpq's environment.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/testsupport/pg_cluster.h"
#include "tests/e2e_support.h"

namespace tavik::test {
using namespace tavik::e2e;
namespace {

class SharedIndexCliTest : public PgTestCase {
 protected:
  QProcessEnvironment Env(const QString& index = QString(), PgRole role = PgRole::Writer) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), cluster->Password(role));
    if (index.isEmpty())
      env.remove(QStringLiteral("TAVIK_INDEX"));
    else
      env.insert(QStringLiteral("TAVIK_INDEX"), index);
    return env;
  }
  QString Address() const { return cluster->Address(PgRole::Writer, database); }
  QTemporaryDir root;
};

TEST_F(SharedIndexCliTest, TwoWorkstationsIndexAtOnceAndEachFindsBoth) {
  const QString treeA = MakeDir(root, QStringLiteral("a"));
  const QString treeB = MakeDir(root, QStringLiteral("b"));
  for (int i = 0; i < 30; ++i) {
    WriteFile(treeA + QStringLiteral("alpha%1.txt").arg(i),
              QStringLiteral("zebrafinch apples %1\n").arg(i).toUtf8());
    WriteFile(treeB + QStringLiteral("beta%1.txt").arg(i),
              QStringLiteral("zebrafinch pears %1\n").arg(i).toUtf8());
  }
  const QString setupA = MakeDir(root, QStringLiteral("setup-a"));
  const QString setupB = MakeDir(root, QStringLiteral("setup-b"));
  // `index-server init`, run by a role that may make tables, makes them and
  // prints the grants; the workstations' role may only fill them.
  const CliResult made = RunCli(
      {QStringLiteral("--setupdir"), MakeDir(root, QStringLiteral("setup-owner")),
       QStringLiteral("index-server"), QStringLiteral("init"), QStringLiteral("--writer"),
       PgCluster::RoleName(PgRole::Writer), QStringLiteral("--reader"), PgCluster::RoleName(PgRole::Reader)},
      60'000, Env(cluster->Address(PgRole::Owner, database), PgRole::Owner));
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString() << made.out.toStdString();
  const Status granted = cluster->AdminExecute(database, made.out);
  ASSERT_TRUE(granted.ok()) << granted.message().toStdString() << made.out.toStdString();

  // One takes the index from the option, the other from the environment.
  auto first = StartCli(QStringList{QStringLiteral("--index"), Address()} + IndexArgs(setupA, treeA), Env());
  auto second = StartCli(IndexArgs(setupB, treeB), Env(Address()));
  const CliResult a = Finish(*first);
  const CliResult b = Finish(*second);
  for (const CliResult* r : {&a, &b}) {
    EXPECT_EQ(r->exitCode, 0) << r->err.toStdString();
    EXPECT_TRUE(r->out.contains(QLatin1String("Word index: shared, "))) << r->out.toStdString();
    EXPECT_FALSE((r->out + r->err).contains(cluster->Password(PgRole::Writer)));
  }

  // --index wins over an environment that names a server that is not there.
  const QString nowhere = QStringLiteral("host=%1/none dbname=none").arg(root.path());
  for (const QString& setup : {setupA, setupB}) {
    const CliResult found =
        RunCli({QStringLiteral("--setupdir"), setup, QStringLiteral("--index"), Address(),
                QStringLiteral("search"), QStringLiteral("--ignore-max"), QStringLiteral("zebrafinch")},
               60'000, Env(nowhere));
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_EQ(found.out.count(QLatin1String("alpha")), 30) << found.out.toStdString();
    EXPECT_EQ(found.out.count(QLatin1String("beta")), 30) << found.out.toStdString();
  }
}

TEST_F(SharedIndexCliTest, AnIndexSettingThatCannotBeUsedSaysWhy) {
  const QString setup = MakeDir(root, QStringLiteral("setup"));
  const QString tree = MakeDir(root, QStringLiteral("tree"));
  struct Case {
    const char* name;
    QString index;
    const char* says;
  };
  const Case cases[] = {
      {"not a connection string", QStringLiteral("host=x port"), "cannot open the word index"},
      {"no server there", QStringLiteral("host=%1/none dbname=none").arg(root.path()),
       "cannot open the word index on"},
  };
  for (const Case& c : cases) {
    const CliResult r =
        RunCli(QStringList{QStringLiteral("--index"), c.index} + IndexArgs(setup, tree), 60'000, Env());
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.name << ": " << r.err.toStdString();
  }
}

}  // namespace
}  // namespace tavik::test
