// Two workstations over one shared word index, each with its own host name and
// mount table: a share's file is one row whoever indexed it, each sees it under
// its own mount point, and each prunes only what it can decide about.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "common/testsupport/test_support.h"
#include "lan/source_names.h"
#include "lan/source_probe.h"
#include "search/boolean_search.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

// The share's files live in server/; each workstation's mount point is a link to
// it, named in that workstation's mount table.
class TwoWorkstations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* d : {"server/docs", "server/team", "shared", "a/mnt", "a/home", "b/net", "b/home"})
      ASSERT_TRUE(QDir().mkpath(Path(d)));
    ASSERT_TRUE(QFile::link(Path("server/docs"), Path("a/mnt/docs")));
    ASSERT_TRUE(QFile::link(Path("server/team"), Path("a/mnt/team")));
    ASSERT_TRUE(QFile::link(Path("server/docs"), Path("b/net/docs")));
    WriteTable("a.mountinfo", {{"a/mnt/docs", "//nas/docs"}, {"a/mnt/team", "//nas/team"}});
    WriteTable("b.mountinfo", {{"b/net/docs", "//NAS/Docs"}});
  }

  QString Path(const char* relative) const { return dir.filePath(QString::fromUtf8(relative)); }

  void WriteTable(const char* name, const std::vector<std::pair<const char*, const char*>>& shares) {
    QByteArray text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id = 2;
    for (const auto& [point, share] : shares)
      text += QByteArray::number(id++) + " 1 0:9 / " + Path(point).toUtf8() + " rw - cifs " + share + " rw\n";
    test::WriteFile(Path(name), text);
  }

  QString NewFile(const char* relative) {
    test::WriteFile(Path(relative), "text");
    return Path(relative);
  }

  // Opens the one word index as a workstation; null view: as the one-person index would.
  std::unique_ptr<WordIndex> Open(SharedIndexView* view) {
    auto index = std::make_unique<WordIndex>(log, QStringLiteral("test"));
    index->SetSharedView(view);
    index->SetPathProbe([](const QString& path) { return ProbeSourcePath(path); });
    EXPECT_TRUE(index->OpenWordIndexDb(Path("shared") + QLatin1Char('/')));
    return index;
  }

  static void Add(WordIndex& index, const QString& path, const QString& table = kFileTableName) {
    bool changed = false;
    EXPECT_TRUE(index.AddOrUpdateSource(path, table, QFileInfo(path).lastModified(), changed))
        << path.toStdString();
  }

  // Sources as (path or stored name, here) by table name and path.
  static std::map<QString, bool> Seen(const WordIndex& index) {
    std::map<QString, bool> seen;
    for (const SourceRecord& s : index.Sources()) seen[s.tableName + QLatin1Char(' ') + s.source] = s.here;
    return seen;
  }

  QTemporaryDir dir;
  test::RecordingLog log;
  WorkstationSources a{Path("a.mountinfo"), QStringLiteral("hosta")};
  WorkstationSources b{Path("b.mountinfo"), QStringLiteral("hostb")};
};

const QString F = kFileTableName + QLatin1Char(' ');

TEST_F(TwoWorkstations, EachSeesTheSharesUnderItsOwnMountAndPrunesOnlyItsOwn) {
  const QString keep = NewFile("server/docs/keep.txt"), gone = NewFile("server/docs/gone.txt");
  const QString team = NewFile("server/team/t.txt"), db = NewFile("server/docs/db.mdb");
  const QString a1 = NewFile("a/home/a1.txt"), a2 = NewFile("a/home/a2.txt");
  const QString b1 = NewFile("b/home/b1.txt"), b2 = NewFile("b/home/b2.txt");
  const QString aDocs = Path("a/mnt/docs/"), bDocs = Path("b/net/docs/");
  {
    std::unique_ptr<WordIndex> onA = Open(&a);
    for (const QString& path : {aDocs + "keep.txt", aDocs + "gone.txt", Path("a/mnt/team/t.txt"), a1, a2})
      Add(*onA, path);
    Add(*onA, aDocs + "db.mdb", QStringLiteral("Orders"));
  }
  qint64 keepId = -1;
  {
    std::unique_ptr<WordIndex> onB = Open(&b);
    // A share's file indexed on A is the same row on B.
    keepId = onB->GetSourceId(bDocs + "keep.txt", kFileTableName);
    EXPECT_GT(keepId, 0);
    bool changed = true;
    EXPECT_TRUE(
        onB->AddOrUpdateSource(bDocs + "keep.txt", kFileTableName, QFileInfo(keep).lastModified(), changed));
    EXPECT_FALSE(changed);
    Add(*onB, b1);
    Add(*onB, b2);
    EXPECT_TRUE(onB->RenameSource(bDocs + "db2.mdb", bDocs + "db.mdb", QStringLiteral("Orders")));
    ASSERT_TRUE(QFile::rename(db, Path("server/docs/db2.mdb")));
    ASSERT_TRUE(onB->LoadSources());
    const std::map<QString, bool> seen = Seen(*onB);
    const std::map<QString, bool> expected = {
        {F + bDocs + "keep.txt", true},
        {F + bDocs + "gone.txt", true},
        {F + "//nas/team/t.txt", false},
        {F + "file://hosta" + a1, false},
        {F + "file://hosta" + a2, false},
        {"Orders " + bDocs + "db2.mdb", true},
        {F + b1, true},
        {F + b2, true},
    };
    EXPECT_EQ(seen, expected);
  }

  // Gone everywhere: a file on the share both mount, a file on A's other share,
  // one local file of each host.
  for (const QString& path : {gone, team, a2, b2}) ASSERT_TRUE(QFile::remove(path));
  {
    std::unique_ptr<WordIndex> onB = Open(&b);
    EXPECT_EQ(onB->PruneSources(), 2);  // the share's file and its own
    EXPECT_EQ(onB->GetSourceId(bDocs + "gone.txt", kFileTableName), -1);
    EXPECT_EQ(onB->GetSourceId(b2, kFileTableName), -1);
  }
  {
    std::unique_ptr<WordIndex> onA = Open(&a);
    EXPECT_EQ(onA->PruneSources(), 2);  // its other share's file and its own
    const std::map<QString, bool> expected = {
        {F + aDocs + "keep.txt", true},
        {"Orders " + aDocs + "db2.mdb", true},
        {F + a1, true},
        {F + "file://hostb" + b1, false},
    };
    EXPECT_EQ(Seen(*onA), expected);
    EXPECT_EQ(onA->GetSourceId(aDocs + "keep.txt", kFileTableName), keepId);
  }
  // What the rows hold: names that mean the same on every workstation.
  std::unique_ptr<WordIndex> raw = Open(nullptr);
  const std::map<QString, bool> stored = {
      {F + "//nas/docs/keep.txt", true},
      {"Orders //nas/docs/db2.mdb", true},
      {F + "file://hosta" + a1, true},
      {F + "file://hostb" + b1, true},
  };
  EXPECT_EQ(Seen(*raw), stored);
}

TEST_F(TwoWorkstations, TheOnePersonIndexStoresLocalPathsAsTheyStand) {
  const QString path = Path("a/mnt/docs/") + "x.txt";
  NewFile("server/docs/x.txt");
  std::unique_ptr<WordIndex> index = Open(nullptr);
  Add(*index, path);
  ASSERT_EQ(index->SourceCount(), 1);
  EXPECT_EQ(index->Sources()[0].source, path);
  EXPECT_TRUE(index->Sources()[0].here);
}

// The real permission check, through the workstation's own probe.
TEST_F(TwoWorkstations, ASearchHidesAFileThisUserMayNotRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file, so no file can be unreadable to it";
  const QString open = NewFile("a/home/open.txt"), locked = NewFile("a/home/locked.txt");
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
  std::unique_ptr<WordIndex> index = Open(&a);
  for (const QString& path : {open, locked}) {
    Add(*index, path);
    ASSERT_TRUE(index->AddWord(QStringLiteral("cat")));
    ASSERT_TRUE(index->AddWordLocation(index->GetWordId(QStringLiteral("cat")),
                                       index->GetSourceId(path, kFileTableName), 0, 0));
  }
  SharedState state;
  state.SearchBusy = true;
  test::CountingPump pump;
  BooleanSearch search(*index, nullptr, state, log, pump);
  QueryRecord q;
  q.Words.push_back(QueryWord{QStringLiteral("cat"), {}});
  search.AnyWordsSearch(q);
  ASSERT_EQ(q.Locations.size(), 1u);
  EXPECT_EQ(index->GetSourcePath(q.Locations[0].Source), open);
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace
}  // namespace tavik
