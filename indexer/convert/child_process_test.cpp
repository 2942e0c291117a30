// Helper programs are bounded: time, output, and a missing program are failures
// with reasons, never hangs.
#include "indexer/convert/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "common/paths.h"
#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

TEST(RunTool, BoundsAndFailures) {
  const QString sh = FindProgram(QStringLiteral("sh"));
  ASSERT_FALSE(sh.isEmpty());
  struct Case {
    QStringList arguments;
    ToolLimits limits;
    ErrorKind kind;  // Ok for success
    QByteArray output;
    const char* reason;
  } cases[] = {
      {{"-c", "printf 'a b'"}, {5000, 100}, ErrorKind::Ok, "a b", ""},
      {{"-c", "echo oops >&2; printf out"}, {5000, 100}, ErrorKind::Ok, "out", ""},  // stderr discarded
      {{"-c", "exit 3"}, {5000, 100}, ErrorKind::Internal, "", "exit code 3"},
      {{"-c", "kill -SEGV $$"}, {5000, 100}, ErrorKind::Internal, "", "crashed"},
      // The shell's own child (sleep) is killed with it: the group goes.
      {{"-c", "sleep 30; echo late"}, {300, 100}, ErrorKind::Aborted, "", "no result within"},
      {{"-c", "while :; do echo yyyyyyyyyyyyyyyy; done"},
       {10000, 100000},
       ErrorKind::Unsupported,
       "",
       "output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    Result<QByteArray> r = RunTool(sh, c.arguments, c.limits);
    if (c.kind == ErrorKind::Ok) {
      ASSERT_TRUE(r.ok()) << r.status().message().toStdString();
      EXPECT_EQ(*r, c.output);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.status().kind(), c.kind);
      EXPECT_TRUE(r.status().message().contains(QLatin1String(c.reason)))
          << r.status().message().toStdString();
      EXPECT_TRUE(r.status().message().startsWith(u"sh:"));
    }
  }
}

TEST(RunTool, MissingProgramAndNoShellInterpretation) {
  Result<QByteArray> missing = RunTool(QStringLiteral("/nonexistent/tool"), {}, {1000, 100});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().kind(), ErrorKind::NotFound);
  // Arguments reach the program as they are: no shell expands them.
  Result<QByteArray> echo =
      RunTool(FindProgram(QStringLiteral("echo")), {"$HOME;", "`id`", "*"}, {5000, 100});
  ASSERT_TRUE(echo.ok());
  EXPECT_EQ(*echo, QByteArray("$HOME; `id` *\n"));
}

// A child gets a file whose name is not UTF-8 through a plain-named link that
// reads as the file itself; a UTF-8 name is passed as it is.
TEST(ChildFileArgument, AChildReadsTheFileWhateverItsName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray base = PathBytes(dir.path()) + '/';
  const QString cat = FindProgram(QStringLiteral("cat"));
  ASSERT_FALSE(cat.isEmpty());
  for (const QByteArray& name : {QByteArray("plain \xc3\xa9.txt"), QByteArray("caf\xe9.txt")}) {
    SCOPED_TRACE(name.toStdString());
    test::WriteRawFile(base + name, name);
    const QString path = PathFromBytes(base + name);
    const ChildFileArgument argument(path);
    EXPECT_EQ(argument.path() == path, !HasEscapedBytes(path));
    EXPECT_TRUE(argument.path().endsWith(QStringLiteral(".txt")));
    const Result<QByteArray> read = RunTool(cat, {argument.path()}, {5000, 100});
    ASSERT_TRUE(read.ok()) << read.status().message().toStdString();
    EXPECT_EQ(*read, name);
    ::unlink((base + name).constData());
  }
}

}  // namespace
}  // namespace tavik
