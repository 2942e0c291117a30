// The setting that names the word index: which engine, how it is shown, and that
// a password written into it never shows.
#include "storage/word_index_location.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(WordIndexLocation, ParsesEveryFormLibpqAccepts) {
  struct Case {
    const char* setting;
    bool valid;
    bool server;
    const char* display;
  };
  const Case cases[] = {
      {"", true, false, ""},
      {"   ", true, false, ""},
      {"postgresql://db.example.org/tavik", true, true, "db.example.org/tavik"},
      {"postgresql://indexer:s3cret@db.example.org:5433/tavik?sslmode=require", true, true,
       "db.example.org:5433/tavik"},
      {"host=db.example.org dbname=tavik user=indexer", true, true, "db.example.org/tavik"},
      {"host=/run/postgresql dbname=tavik", true, true, "local/tavik"},
      {"dbname=tavik password=s3cret", true, true, "local/tavik"},
      {"service=team", true, true, "service team"},
      {"hostaddr=10.0.0.5 port=5432 dbname=tavik sslmode=verify-full", true, true, "10.0.0.5/tavik"},
      {"host=db dbname='my index'", true, true, "db/my index"},
      {"dbname=tavik nonsense=1", false, false, ""},
      {"host='unterminated", false, false, ""},
      {"postgresql://[::1", false, false, ""},
  };
  for (const Case& c : cases) {
    Result<WordIndexLocation> location = ParseWordIndexLocation(QString::fromUtf8(c.setting));
    ASSERT_EQ(location.ok(), c.valid) << c.setting;
    if (!c.valid) {
      EXPECT_EQ(location.status().kind(), ErrorKind::Invalid);
      continue;
    }
    EXPECT_EQ(location->IsServer(), c.server) << c.setting;
    EXPECT_EQ(location->display, QString::fromUtf8(c.display)) << c.setting;
    EXPECT_FALSE(location->display.contains(QLatin1String("s3cret"))) << c.setting;
  }
}

TEST(WordIndexLocation, TheLogLineNamesTheIndexNeverThePassword) {
  Result<WordIndexLocation> shared =
      ParseWordIndexLocation(QStringLiteral("postgresql://indexer:s3cret@files.local/team"));
  ASSERT_TRUE(shared.ok());
  EXPECT_EQ(WordIndexLogLine(*shared, QStringLiteral("/home/a/.tavik/")),
            QStringLiteral("Word index: shared, files.local/team"));
  EXPECT_EQ(WordIndexLogLine(WordIndexLocation(), QStringLiteral("/home/a/.tavik/")),
            QStringLiteral("Word index: /home/a/.tavik/"));
  EXPECT_EQ(WithoutPassword(QStringLiteral("failed for s3cret at files.local"),
                            QStringLiteral("host=files.local password=s3cret")),
            QStringLiteral("failed for *** at files.local"));
}

TEST(WordIndexLocation, OnlyASettingWithoutPasswordMayBeKept) {
  struct Case {
    const char* setting;
    bool password;
    bool storable;
  };
  const Case cases[] = {
      {"", false, true},
      {"host=db dbname=tavik user=indexer sslmode=require", false, true},
      {"service=team", false, true},
      {"postgresql://indexer@db/tavik", false, true},
      {"host=db dbname=tavik password=s3cret", true, false},
      {"postgresql://indexer:s3cret@db/tavik", true, false},
      {"postgresql://db/tavik?password=s3cret", true, false},
      {"host='unterminated", false, false},
  };
  for (const Case& c : cases) {
    const QString setting = QString::fromUtf8(c.setting);
    EXPECT_EQ(HoldsPassword(setting), c.password) << c.setting;
    const Status storable = CheckStorableSetting(setting);
    EXPECT_EQ(storable.ok(), c.storable) << c.setting;
    EXPECT_FALSE(storable.message().contains(QLatin1String("s3cret"))) << c.setting;
  }
}

TEST(WordIndexLocation, TheTestSaysWhatItFoundWithoutCreatingAnything) {
  struct Case {
    const char* setting;
    const char* starts;
  };
  const Case cases[] = {
      {"", "Empty: this computer's own encrypted index"},
      {"host=db password=s3cret", "A password is never stored here"},
      {"host='unterminated", "Not a connection string"},
      // No server listens in a socket directory that does not exist: refused at once.
      {"host=/nonexistent-tavik-socket dbname=team", "Cannot connect to the word index server local/team: "},
  };
  for (const Case& c : cases) {
    const QString said = TryWordIndexSetting(QString::fromUtf8(c.setting));
    EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.starts))) << c.setting << " -> " << said.toStdString();
  }
}

}  // namespace
}  // namespace tavik
