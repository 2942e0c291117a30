// Helper programs are bounded: time, output, and a missing program are failures
// with reasons, never hangs.
#include "indexer/convert/child_process.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavik
