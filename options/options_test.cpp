/*
 * Tests Options without widgets, the way the widget layer drives it: each test writes control
 * values into the pages, calls a handler, then checks the list boxes, the working lists, the
 * shared state, the in-memory store and the log. The fixture builds Options over a shared state, a
 * recording log, a fake clock and a store that holds two indexed and three available extensions,
 * then runs InitFT, so every test starts from a loaded, snapshotted dialog. The expected dates
 * read the fake clock's today as 5 June 2000. The cases cover the extension commands, Apply, OK
 * and Cancel against the snapshot, the word index setting and its Test, filter and schedule
 * values, and the deposit directory with the restore button.
 */
#include "options/options.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "options/dates.h"
#include "options/testsupport/options_fakes.h"
#include "options/volumes.h"

namespace tavik {
namespace {

// The exact warnings Options writes to the output log; the tests compare logged texts with them.
const QString kLoadWarning = QStringLiteral("WARNING: Failed to load extensions from Personal db.");
const QString kSaveWarning = QStringLiteral("WARNING: Failed to save extensions from Personal db.");

QString S(const char* text) { return QString::fromUtf8(text); }

class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() {
    store.indexed = {S(".txt"), S(".htm")};
    store.available = {S(".doc"), S(".csv"), S(".txt2")};
    // Set before Options is built, because the deposit choosers start at DepositDir; the trailing
    // slash matches the form DepositDir keeps.
    state.DepositDir = QDir::currentPath() + QLatin1Char('/');
    options = std::make_unique<Options>(state, log, clock, &store);
    options->InitFT();
  }
  WordIndexPage& w() { return options->wordIndex(); }
  FilterPage& f() { return options->filters(); }
  SchedulePage& s() { return options->schedulePage(); }
  // Types into the extension box and presses Add, as the widget layer does.
  void Add(const QString& text) {
    w().txtFT = text;
    options->cmdAdd_Click();
  }
  void SelectAvailable(const QStringList& items) {
    std::vector<qsizetype> rows;
    // An item not in the list gives indexOf -1, which SelectOnly ignores.
    for (const QString& i : items) rows.push_back(w().ListAvailableFT.items().indexOf(i));
    w().ListAvailableFT.SelectOnly(rows);
  }

  SharedState state;
  test::RecordingLog log;
  test::FakeClock clock;
  test::MemoryOptionsStore store;
  std::unique_ptr<Options> options;
};

TEST_F(OptionsTest, InitFTFillsAllFourListsAndSwitchesEverythingOff) {
  EXPECT_EQ(w().ListIndexFT.items(), store.indexed);
  EXPECT_EQ(f().lstFilterByType.items(), store.indexed);
  EXPECT_EQ(w().ListAvailableFT.items(), store.available);
  EXPECT_EQ(f().lstFilterAvailable.items(), store.available);
  EXPECT_EQ(f().FilterExtensions, store.indexed);
  EXPECT_FALSE(options->isScheduledUpdate());
  EXPECT_FALSE(f().chkFilterType || f().chkFilterSize || f().chkFilterTD || s().chkSchedule);
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(OptionsTest, InitFTWithAFailingStoreWarnsAndLeavesTheFilterListsUnapplied) {
  store.failLoad = true;
  options->InitFT();
  EXPECT_EQ(log.Texts(kOutputLog), QStringList{kLoadWarning});
  EXPECT_TRUE(f().FilterExtensions.isEmpty());
}

// Trace: the first ".md" is added and the box is emptied, the second is refused as a duplicate,
// ".MD" differs in case and is added; ".txt" is accepted because it is only in "To Index".
TEST_F(OptionsTest, AddIsExactAndCaseSensitiveAndReachesBothAvailableLists) {
  Add(S(".md"));
  Add(S(".md"));
  Add(S(".MD"));
  const QStringList expected = store.available + QStringList{S(".md"), S(".MD")};
  EXPECT_EQ(w().ListAvailableFT.items(), expected);
  EXPECT_EQ(f().lstFilterAvailable.items(), expected);
  EXPECT_TRUE(w().txtFT.isEmpty());
  w().txtFT = S(".md");
  options->cmdAdd_Click();
  EXPECT_EQ(w().txtFT, S(".md")) << "a refused text stays in the box";
  Add(S(".txt"));  // only "Available" is searched
  EXPECT_EQ(w().ListAvailableFT.items().last(), S(".txt"));
}

// An added empty string moved to "To Index" matches every file name, since the check searches for
// substrings.
TEST_F(OptionsTest, AnEmptyEntryMovedToIndexMakesEveryNameValid) {
  EXPECT_FALSE(options->isValidDatasource(S("photo.jpg")));
  Add(QString());
  EXPECT_EQ(f().lstFilterAvailable.items().last(), QString());
  SelectAvailable({QString()});
  options->cmdAvailableToIndex_Click();
  EXPECT_TRUE(options->isValidDatasource(S("photo.jpg")));
}

// ".htm" is found inside "page.html" and "my.htm.bak", but not inside "PAGE.HTM", because the
// search is case-sensitive.
TEST_F(OptionsTest, IsValidDatasourceIsASubstringTestOnTheListAsShown) {
  EXPECT_TRUE(options->isValidDatasource(S("page.html")));
  EXPECT_TRUE(options->isValidDatasource(S("my.htm.bak")));
  EXPECT_FALSE(options->isValidDatasource(S("PAGE.HTM")));
  EXPECT_FALSE(options->isValidDatasource(S("a.doc")));
  SelectAvailable({S(".doc")});
  options->cmdAvailableToIndex_Click();  // counts at once, before Apply
  EXPECT_TRUE(options->isValidDatasource(S("a.doc")));
}

TEST_F(OptionsTest, MovingKeepsListOrderAndBothWorkingListsFollow) {
  SelectAvailable({S(".txt2"), S(".doc")});
  options->cmdAvailableToIndex_Click();
  // ".txt2" and ".doc" are rows 2 and 0; they arrive in list order, ".doc" first.
  EXPECT_EQ(w().ListIndexFT.items(), (QStringList{S(".txt"), S(".htm"), S(".doc"), S(".txt2")}));
  EXPECT_EQ(w().ListAvailableFT.items(), QStringList{S(".csv")});
  EXPECT_EQ(w().IndexExtensions, w().ListIndexFT.items());
  EXPECT_EQ(w().AvailableExtensions, w().ListAvailableFT.items());

  w().ListIndexFT.SelectOnly({0, 1});
  options->cmdIndexToAvailable_Click();
  EXPECT_EQ(w().ListAvailableFT.items(), (QStringList{S(".csv"), S(".txt"), S(".htm")}));
  EXPECT_EQ(w().AvailableExtensions, w().ListAvailableFT.items());

  SelectAvailable({S(".csv"), S(".htm")});
  options->cmdDelete_Click();
  EXPECT_EQ(w().ListAvailableFT.items(), QStringList{S(".txt")});
  EXPECT_EQ(w().AvailableExtensions, QStringList{S(".txt")});
  EXPECT_EQ(f().lstFilterAvailable.items(), store.available) << "Delete leaves the filter list alone";
}

TEST_F(OptionsTest, CancelBringsBackTheListsAndTheStoreIsUntouched) {
  Add(S(".md"));
  SelectAvailable({S(".doc")});
  options->cmdAvailableToIndex_Click();
  f().lstFilterByType.SelectOnly({0});
  options->cmdFilterAdd_Click();
  options->cmdCancel_Click();
  EXPECT_EQ(w().ListIndexFT.items(), store.indexed);
  EXPECT_EQ(w().ListAvailableFT.items(), store.available);
  EXPECT_EQ(f().lstFilterByType.items(), store.indexed);
  EXPECT_EQ(f().lstFilterAvailable.items(), store.available);
  EXPECT_EQ(w().IndexExtensions, store.indexed);
  // Nothing reached the store, because no Apply ran.
  EXPECT_EQ(store.saves, 0);
}

// OK applies as Apply does (the dialog then closes); only Cancel goes back to
// the snapshot. Whatever was chosen before OK is in effect afterwards and stays
// through a later Cancel.
TEST_F(OptionsTest, OkKeepsAndStoresWhatWasChosen) {
  // OK is followed by one Cancel inside the loop: the second round proves the snapshot was taken
  // again at OK.
  QTemporaryDir dir;
  const QString before = state.DepositDir;
  Add(S(".md"));
  SelectAvailable({S(".csv")});
  options->cmdAvailableToIndex_Click();
  options->DirDeposit_Change(dir.path());
  f().chkFilterSize = true;
  f().txtFilterMinSize = S("7");
  s().chkSchedule = true;
  s().Calendar1 = QDate(2000, 6, 5);
  options->cmdOK_Click();

  const QStringList indexed{S(".txt"), S(".htm"), S(".csv")};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after OK" : "after OK, then Cancel");
    EXPECT_EQ(store.indexed, indexed);
    // ".csv" went to "To Index" and ".md" was appended after ".txt2".
    EXPECT_EQ(store.available, (QStringList{S(".doc"), S(".txt2"), S(".md")}));
    EXPECT_EQ(w().ListIndexFT.items(), indexed);
    EXPECT_TRUE(options->isValidDatasource(S("table.csv")));
    EXPECT_EQ(state.DepositDir, dir.path() + S("/"));
    EXPECT_TRUE(state.DepositChosen);
    EXPECT_EQ(f().FilterMinSize, 7);
    EXPECT_TRUE(f().chkFilterSize);
    EXPECT_EQ(options->schedule().DueDate(), QDate(2000, 6, 5));
    options->cmdCancel_Click();
  }
  EXPECT_NE(state.DepositDir, before);
}

TEST_F(OptionsTest, ApplyStoresTheListsAndAnEmptyListPersists) {
  w().ListIndexFT.SelectOnly({0, 1});
  options->cmdIndexToAvailable_Click();
  options->cmdApply_Click();
  EXPECT_TRUE(store.indexed.isEmpty());
  // Both indexed extensions moved back: three available plus two gives 5.
  EXPECT_EQ(store.available.size(), 5);

  // After a restart "To Index" is empty.
  test::RecordingLog log2;
  Options restarted(state, log2, clock, &store);
  restarted.InitFT();
  EXPECT_EQ(restarted.wordIndex().ListIndexFT.count(), 0);
  EXPECT_FALSE(restarted.isValidDatasource(S("a.txt")));
}

// With failing saves Apply logs exactly one warning and the lists stay in effect.
TEST_F(OptionsTest, ApplyWithAFailingStoreWarnsAndKeepsTheLists) {
  store.failSave = true;
  Add(S(".md"));
  options->cmdApply_Click();
  EXPECT_EQ(log.Texts(kOutputLog), QStringList{kSaveWarning});
  EXPECT_TRUE(w().AvailableExtensions.contains(S(".md")));
  options->cmdCancel_Click();  // the snapshot was taken all the same
  EXPECT_TRUE(w().ListAvailableFT.items().contains(S(".md")));
}

TEST_F(OptionsTest, TheWordIndexSettingIsShownKeptAtApplyAndCancelGoesBackToTheKeptOne) {
  store.wordIndex = S("service=team");
  options->InitFT();
  EXPECT_EQ(w().txtWordIndexServer, S("service=team"));

  w().txtWordIndexServer = S("  host=files dbname=team ");
  options->cmdApply_Click();
  // The setting is kept trimmed, and the box shows the trimmed form.
  EXPECT_EQ(store.wordIndex, S("host=files dbname=team")) << "kept without the blanks";
  EXPECT_EQ(w().txtWordIndexServer, S("host=files dbname=team"));
  EXPECT_TRUE(w().lblWordIndexStatus.contains(S("next start"))) << w().lblWordIndexStatus.toStdString();

  w().txtWordIndexServer = S("service=other");
  options->cmdCancel_Click();
  EXPECT_EQ(w().txtWordIndexServer, S("host=files dbname=team"));
  options->cmdApply_Click();
  // The second Apply met an unchanged setting, so the save count stays 1.
  EXPECT_EQ(store.settingSaves, 1) << "an unchanged setting is not written again";

  w().txtWordIndexServer.clear();
  options->cmdOK_Click();
  EXPECT_EQ(store.wordIndex, QString()) << "blank: back to this computer's own store";
  EXPECT_TRUE(log.messages.empty());
}

// The store refuses the setting: nothing is kept, the typed text and the reason stay on screen,
// and the extension move is still saved.
TEST_F(OptionsTest, ARefusedWordIndexSettingStaysForCorrectingAndTheRestIsApplied) {
  store.refusal = S("A password is never stored here.");
  w().txtWordIndexServer = S("host=files password=s3cret");
  SelectAvailable({S(".doc")});
  options->cmdAvailableToIndex_Click();
  options->cmdApply_Click();
  EXPECT_EQ(store.wordIndex, QString());
  EXPECT_TRUE(store.indexed.contains(S(".doc")));
  EXPECT_EQ(w().txtWordIndexServer, S("host=files password=s3cret"));
  EXPECT_EQ(w().lblWordIndexStatus, S("A password is never stored here."));
  EXPECT_EQ(
      log.Texts(kOutputLog),
      QStringList{S("WARNING: The word index setting was not saved: A password is never stored here.")});
  options->cmdCancel_Click();
  EXPECT_EQ(w().txtWordIndexServer, QString()) << "Cancel goes back to the kept setting";
}

// The first click has no tester and still gets a sentence; afterwards the typed setting is handed
// to the tester and nothing is saved.
TEST_F(OptionsTest, TestTriesTheTypedSettingAndShowsTheAnswer) {
  options->cmdTestWordIndex_Click();
  EXPECT_FALSE(w().lblWordIndexStatus.isEmpty()) << "without a tester the page still answers";
  QString tried;
  options->SetWordIndexTest([&](const QString& setting) {
    tried = setting;
    return S("Connected to files/team: the shared index is there.");
  });
  w().txtWordIndexServer = S("host=files dbname=team");
  options->cmdTestWordIndex_Click();
  EXPECT_EQ(tried, S("host=files dbname=team"));
  EXPECT_EQ(w().lblWordIndexStatus, S("Connected to files/team: the shared index is there."));
  EXPECT_EQ(store.settingSaves, 0) << "testing keeps nothing";
}

// Reopening takes a new snapshot, so Cancel returns to ".md" and the ticked size box, not to
// start-up.
TEST_F(OptionsTest, ReopeningTakesANewSnapshotOfTheScreen) {
  Add(S(".md"));
  f().chkFilterSize = true;
  options->mnuMainOptions_Click();
  Add(S(".xml"));
  f().chkFilterSize = false;
  options->cmdCancel_Click();
  EXPECT_EQ(w().ListAvailableFT.items().last(), S(".md"));
  EXPECT_TRUE(f().chkFilterSize);
}

TEST_F(OptionsTest, ApplyConvertsTheFilterTextsWithTheirFallbacks) {
  EXPECT_EQ(f().FilterMaxSize, 0) << "until the first Apply";
  // Fallbacks: "abc" as the minimum gives 0, an empty maximum gives 1000000000, and an end label
  // that cannot be read gives ZeroDate.
  f().txtFilterMinSize = S("abc");
  f().txtFilterMaxSize = QString();
  options->cmdApply_Click();
  EXPECT_EQ(f().FilterMinSize, 0);
  EXPECT_EQ(f().FilterMaxSize, 1000000000);
  EXPECT_EQ(f().FilterStart, QDateTime(QDate(1972, 1, 1), QTime(12, 0)));
  EXPECT_EQ(f().FilterEnd, QDateTime(QDate(2000, 6, 5), QTime(23, 59, 59)));
  f().lblFilterEnd = S("not a date");
  options->cmdApply_Click();
  EXPECT_EQ(f().FilterEnd, ZeroDate());
}

TEST_F(OptionsTest, FilterChecksCountAtOnceAndValuesFromApply) {
  QTemporaryDir dir;
  const QString path = dir.filePath(S("a.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A 1500-byte file modified at the last second of today passes a minimum of 1 and fails a
  // minimum of 2.
  file.resize(1500);
  ASSERT_TRUE(
      file.setFileTime(QDateTime(QDate(2000, 6, 5), QTime(23, 59, 59)), QFileDevice::FileModificationTime));
  file.close();

  f().txtFilterMinSize = S("1");
  options->cmdApply_Click();
  f().chkFilterTD = true;  // initial captions applied: ends with the last second of today
  EXPECT_TRUE(options->PassesFilter(path));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      file.setFileTime(QDateTime(QDate(2000, 6, 6), QTime(0, 0, 0)), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_FALSE(options->PassesFilter(path));
  f().chkFilterTD = false;

  f().chkFilterSize = true;
  f().txtFilterMinSize = S("2");  // not applied yet
  EXPECT_TRUE(options->PassesFilter(path));
  options->cmdApply_Click();
  EXPECT_FALSE(options->PassesFilter(path));

  f().chkFilterSize = false;
  f().chkFilterType = true;
  // Moving ".txt" back to "Available" takes it out of the type filter only at the next Apply.
  f().lstFilterByType.SelectOnly({0});  // .txt goes back to "Available"
  options->cmdFilterAdd_Click();
  EXPECT_TRUE(options->PassesFilter(path)) << "list changes count from Apply";
  options->cmdApply_Click();
  EXPECT_FALSE(options->PassesFilter(path));
}

TEST_F(OptionsTest, SetCountsAtOnceAndCancelRestoresOnlyTheLabel) {
  const QDateTime chosen(QDate(1990, 5, 6), QTime(7, 8, 0));
  QDateTime offered;
  // The picker is offered the start label's date; its answer sets FilterStart and dateFilter at
  // once, and Cancel restores only the label.
  options->cmdFilterStart_Click([&](const QDateTime& d) {
    offered = d;
    return chosen;
  });
  EXPECT_EQ(offered, QDateTime(QDate(1972, 1, 1), QTime(12, 0))) << "the dialog starts at the label's date";
  EXPECT_EQ(f().FilterStart, chosen);
  EXPECT_EQ(options->dateFilter(), chosen);
  EXPECT_EQ(ParseGeneralDate(f().lblFilterStart), chosen);

  options->cmdCancel_Click();
  EXPECT_EQ(f().lblFilterStart, FormatGeneralDate(InitialFilterStart()));
  EXPECT_EQ(f().FilterStart, chosen) << "in force until the next Apply";
  options->cmdApply_Click();
  EXPECT_EQ(f().FilterStart, QDateTime(QDate(1972, 1, 1), QTime(12, 0)));

  // Cancel in the date dialog hands back the value it was given.
  options->cmdFilterEnd_Click([](const QDateTime& d) { return d; });
  EXPECT_EQ(f().FilterEnd, QDateTime(QDate(2000, 6, 5), QTime(23, 59, 59)));
}

// Ticking the date filter, applied or not, hides no file of the present: the
// range runs to the end of today, and both ends read in one format.
TEST_F(OptionsTest, TheDateFilterStartsOpenToTheEndOfToday) {
  QTemporaryDir dir;
  const QString path = test::WriteFile(dir.filePath(S("a.txt")), "a");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(clock.now, QFileDevice::FileModificationTime));
  file.close();
  f().chkFilterTD = true;
  EXPECT_TRUE(options->PassesFilter(path)) << "before any Apply";
  options->cmdApply_Click();
  EXPECT_TRUE(options->PassesFilter(path));
  EXPECT_EQ(f().lblFilterStart, FormatGeneralDate(QDateTime(QDate(1972, 1, 1), QTime(12, 0))));
  EXPECT_EQ(f().lblFilterEnd, FormatGeneralDate(QDateTime(QDate(2000, 6, 5), QTime(23, 59, 59))));

  // Days later the untouched end has moved on with the calendar ...
  clock.now = clock.now.addDays(3);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(clock.now, QFileDevice::FileModificationTime));
  file.close();
  options->mnuMainOptions_Click();
  EXPECT_EQ(f().lblFilterEnd, FormatGeneralDate(QDateTime(QDate(2000, 6, 8), QTime(23, 59, 59))));
  EXPECT_TRUE(options->PassesFilter(path));

  // ... but an end the user set stays where it was set.
  const QDateTime chosen(QDate(2000, 6, 7), QTime(8, 0));
  options->cmdFilterEnd_Click([&](const QDateTime&) { return chosen; });
  clock.now = clock.now.addDays(1);
  options->mnuMainOptions_Click();
  EXPECT_EQ(f().FilterEnd, chosen);
  EXPECT_EQ(f().lblFilterEnd, FormatGeneralDate(chosen));
  EXPECT_FALSE(options->PassesFilter(path));
}

// A ticked box with no period becomes a single update at hour 14 on 5 June 2000, based on the
// clock at Apply.
TEST_F(OptionsTest, ApplyWithTheBoxTickedAndNoPeriodGivesOnce) {
  s().chkSchedule = true;
  s().Calendar1 = QDate(2000, 6, 5);
  options->Slider1_Change(14);
  clock.now = QDateTime(QDate(2000, 6, 1), QTime(8, 0));
  options->cmdApply_Click();
  const Schedule& sc = options->schedule();
  EXPECT_EQ(sc.SchedulePeriod, kScheduleOnce);
  EXPECT_EQ(sc.ScheduleBase, clock.now);
  EXPECT_TRUE(options->isTime(14, 5, 6, 2000));

  s().chkSchedule = false;
  options->cmdApply_Click();
  EXPECT_FALSE(options->isScheduledUpdate());
}

// The slider and the period count at once; Cancel returns to InitFT's hour 1 and to no period.
TEST_F(OptionsTest, SliderAndPeriodCountAtOnceAndCancelPutsThemBack) {
  options->Slider1_Change(0);
  EXPECT_EQ(s().lblHourOfDay(), S("Hour of Day : 0"));
  EXPECT_EQ(options->schedule().ScheduleHour, 0);
  options->optPeriod_Click(kScheduleDaily);
  EXPECT_TRUE(options->isScheduledUpdate());
  options->cmdCancel_Click();
  EXPECT_FALSE(options->isScheduledUpdate());
  EXPECT_EQ(options->schedule().ScheduleHour, 1);
  EXPECT_EQ(s().lblHourOfDay(), S("Hour of Day : 1"));
}

TEST_F(OptionsTest, CancelKeepsTheAppliedDueDate) {
  s().chkSchedule = true;
  s().Calendar1 = QDate(2000, 6, 5);
  options->cmdApply_Click();
  s().Calendar1 = QDate(2001, 1, 1);
  options->cmdCancel_Click();
  EXPECT_EQ(s().Calendar1, QDate(2000, 6, 5));
  EXPECT_EQ(options->schedule().DueDate(), QDate(2000, 6, 5));
}

// DirDeposit_Change adds the missing slash; "/" already ends with one and stays "/".
TEST_F(OptionsTest, DepositDirectoryFollowsTheChooserAndCancelPutsItBack) {
  QTemporaryDir dir;
  const QString chosen = dir.path();
  ASSERT_FALSE(chosen.endsWith(QLatin1Char('/')));
  const QString before = state.DepositDir;
  EXPECT_FALSE(state.DepositChosen) << "the start-up directory is no choice";
  options->DirDeposit_Change(chosen);
  EXPECT_EQ(state.DepositDir, chosen + S("/")) << "changes without Apply";
  EXPECT_TRUE(state.DepositChosen);
  options->DirDeposit_Change(S("/"));
  EXPECT_EQ(state.DepositDir, S("/"));
  options->cmdCancel_Click();
  EXPECT_EQ(state.DepositDir, before);
  EXPECT_FALSE(state.DepositChosen);
}

// Choosing a deposit for a copy while the dialog is open outlives Cancel and moves the current
// drive to that directory's volume.
TEST_F(OptionsTest, ADepositChosenForACopyIsShownAndOutlivesCancel) {
  QTemporaryDir dir;
  options->mnuMainOptions_Click();  // the dialog is open while Copy asks
  options->ChooseDeposit(dir.path());
  EXPECT_EQ(w().DirDeposit, dir.path());
  EXPECT_EQ(options->GetCurrentDrive(), VolumeRootOf(dir.path()));
  options->cmdCancel_Click();
  EXPECT_EQ(state.DepositDir, dir.path() + S("/"));
  EXPECT_TRUE(state.DepositChosen);
}

// An unreadable volume leaves the directory unchanged and logs nothing; "/" is taken as both
// directory and drive.
TEST_F(OptionsTest, AVolumeThatCannotBeReadLeavesTheDirectory) {
  const QString before = state.DepositDir;
  options->DriveDeposit_Change(S("/no/such/volume"));
  EXPECT_EQ(state.DepositDir, before);
  EXPECT_TRUE(log.messages.empty());
  options->DriveDeposit_Change(S("/"));
  EXPECT_EQ(state.DepositDir, S("/"));
  EXPECT_EQ(options->GetCurrentDrive(), S("/"));
}

TEST_F(OptionsTest, GetCurrentDriveIsTheDepositVolumeRootWithASlash) {
  const QString drive = options->GetCurrentDrive();
  EXPECT_TRUE(drive.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(state.DepositDir.startsWith(drive));
}

TEST_F(OptionsTest, RestoreButtonFollowsTheRestoreRecordsOfTheDepositDirectory) {
  QTemporaryDir dir;
  // The restore record names the directory with a trailing slash, the form DepositDir takes, so
  // the button turns on only once that directory is the deposit.
  store.restorePaths.insert(dir.path() + S("/"));
  options->SetRestoreButton();
  EXPECT_FALSE(w().cmdRestoreEnabled);
  options->DirDeposit_Change(dir.path());
  EXPECT_TRUE(w().cmdRestoreEnabled);

  options->SetRestoreFiles([&] { store.restorePaths.clear(); });
  options->cmdRestore_Click();
  EXPECT_FALSE(w().cmdRestoreEnabled);
}

}  // namespace
}  // namespace tavik
