#include "cli/cli.h"

#include <gtest/gtest.h>

namespace tavik::cli {
namespace {

struct Outcome {
  int code;
  QString out, err;
};

Outcome RunWith(const QStringList& args) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int code = Run(args, o, e);
  o.flush();
  e.flush();
  return {code, out, err};
}

TEST(Cli, HelpAndVersion) {
  Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  for (const Command& c : Commands()) EXPECT_TRUE(help.out.contains(c.name)) << c.name.toStdString();
  Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("tavik-cli ")));
}

TEST(Cli, UsageErrorsExitTwoWithOneLine) {
  const QStringList cases[] = {{}, {"--setupdir"}, {"--bogus"}, {"frobnicate"}, {"--setupdir", "/tmp"}};
  for (const QStringList& args : cases) {
    Outcome r = RunWith(args);
    EXPECT_EQ(r.code, kExitUsage) << args.join(' ').toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

}  // namespace
}  // namespace tavik::cli
