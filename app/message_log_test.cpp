/*
 * Tests of MessageLog, which keeps three text panes and an optional "Tavik.log" file. Messages in
 * a pane are joined by line breaks and the latest one is selected. A progress line started by
 * ProgressStart is rewritten in place by each ProgressShow and never reaches the file. An attached
 * LogView is handed each pane's text together with how much of its previous text it may keep and
 * where the selection lies. The test views below record what they are handed, so each test can
 * compare it with the pane.
 */
#include "app/message_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

// Records the last text handed to each of the three panes and counts repaints. It ignores the keep
// and selection arguments.
class RecordingView final : public LogView {
 public:
  void UpdateBox(int box, const QString& text, int, int, int) override { shown[box] = text; }
  void Repaint() override { ++repaints; }
  QString shown[3];
  int repaints = 0;
};

// The part of the pane's text that its selection covers.
QString Selected(const LogBox& box) { return box.text.mid(box.selStart(), box.selLength()); }

TEST(MessageLog, FirstMessageHasNoLeadingBreakAndTheLatestIsSelected) {
  test::CountingPump pump;
  MessageLog log(pump);
  log.LogMessage(QStringLiteral("one"), kSearchLog);
  EXPECT_EQ(log.Box(kSearchLog).text, QStringLiteral("one"));
  log.LogMessage(QStringLiteral("two"), kSearchLog);
  EXPECT_EQ(log.Box(kSearchLog).text, QStringLiteral("one\ntwo"));
  EXPECT_EQ(Selected(log.Box(kSearchLog)), QStringLiteral("two"));
  // Each LogMessage lets the pump run once, so two messages give a count of 2.
  EXPECT_EQ(pump.count, 2);
  EXPECT_TRUE(log.Box(kIndexLog).text.isEmpty());
}

TEST(MessageLog, UnitsOtherThanOneAndTwoGoToTheOutputLog) {
  NullPump pump;
  MessageLog log(pump);
  // Units 3, 7, 0 and -1 all land in the output pane, joined in the order they were logged.
  for (int unit : {3, 7, 0, -1}) log.LogMessage(QString::number(unit), unit);
  EXPECT_EQ(log.Box(kOutputLog).text, QStringLiteral("3\n7\n0\n-1"));
  EXPECT_TRUE(log.Box(kSearchLog).text.isEmpty());
}

TEST(MessageLog, ProgressLineIsRewrittenInPlaceAndNotWrittenToTheFile) {
  QTemporaryDir dir;
  NullPump pump;
  MessageLog log(pump);
  ASSERT_TRUE(log.OpenLogFile(dir.path() + QLatin1Char('/')));
  log.LogMessage(QStringLiteral("Indexing"), kIndexLog);
  log.ProgressStart(kIndexLog);
  log.ProgressShow(QStringLiteral("1%"), kIndexLog);
  log.ProgressShow(QStringLiteral("2%"), kIndexLog);
  // The second ProgressShow replaces "1%" rather than adding a line, so the pane keeps one
  // progress line after "Indexing".
  EXPECT_EQ(log.Box(kIndexLog).text, QStringLiteral("Indexing\n2%"));
  EXPECT_EQ(Selected(log.Box(kIndexLog)), QStringLiteral("2%"));
  log.LogMessage(QStringLiteral("Done"), kIndexLog);
  // The next message goes after the last progress text, which stays in the pane.
  EXPECT_EQ(log.Box(kIndexLog).text, QStringLiteral("Indexing\n2%\nDone"));
  log.CloseLogFile();
  QFile f(dir.path() + QStringLiteral("/Tavik.log"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file holds only the two messages, each ended by a line break; neither progress text is
  // written to it.
  EXPECT_EQ(f.readAll(), QByteArray("Indexing\nDone\n"));
}

TEST(MessageLog, DisplayThenDisplayPositionReplacesTheLineJustAdded) {
  NullPump pump;
  MessageLog log(pump);
  log.Show(QStringLiteral("first"), kOutputLog);
  log.Show(QStringLiteral("second"), kOutputLog);
  // The in-place text replaces what the last Show added, including its line break: "first\nsecond"
  // becomes "firstX".
  log.ShowInPlace(QStringLiteral("X"), kOutputLog);
  EXPECT_EQ(log.Box(kOutputLog).text, QStringLiteral("firstX"));
  log.Reset(kOutputLog);
  EXPECT_EQ(log.Box(kOutputLog).text, QString());
  // Reset empties both the pane text and the saved part that in-place writes go back to.
  EXPECT_EQ(log.Box(kOutputLog).SavedText(), QString());
}

TEST(MessageLog, MessagesBeforeTheFileIsOpenReachTheBoxOnly) {
  QTemporaryDir dir;
  NullPump pump;
  MessageLog log(pump);
  log.LogMessage(QStringLiteral("ERROR: Failed to locate MS Word."), kOutputLog);
  ASSERT_TRUE(log.OpenLogFile(dir.path() + QLatin1Char('/')));
  log.LogMessage(QStringLiteral("Quote ' and ; kept"), kOutputLog);
  log.LogSeparator();
  log.LogMessage(QStringLiteral("Ünïcode"), kSearchLog);
  log.CloseLogFile();
  // A message logged before OpenLogFile still appears at the start of the pane, but it is absent
  // from the file.
  EXPECT_TRUE(log.Box(kOutputLog).text.startsWith(QStringLiteral("ERROR: Failed to locate MS Word.")));
  QFile f(dir.path() + QStringLiteral("/Tavik.log"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Text reaches the file as UTF-8, and the separator is written as a line of two spaces.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Quote ' and ; kept\n  \nÜnïcode\n"));

  // A new start empties the file.
  MessageLog again(pump);
  // A second log opening the same directory truncates the file, so it is empty once closed.
  ASSERT_TRUE(again.OpenLogFile(dir.path() + QLatin1Char('/')));
  again.CloseLogFile();
  EXPECT_EQ(QFile(dir.path() + QStringLiteral("/Tavik.log")).size(), 0);
}

TEST(MessageLog, EveryFifteenthCountedMessageRepaintsWhenLogMessageReachesIt) {
  NullPump pump;
  RecordingView view;
  MessageLog log(pump);
  log.SetView(&view);
  log.MessageCount = 1;  // as after start-up
  // The count goes from 1 to 13 after twelve messages; ProgressStart then counts as the 13th and
  // brings it to 14.
  for (int i = 0; i < 12; ++i) log.LogMessage(QStringLiteral("m"), kOutputLog);
  log.ProgressStart(kOutputLog);  // the 13th counted message
  EXPECT_EQ(log.MessageCount, 14);
  // Reaching 15 through LogMessage resets the count to 0 and repaints once.
  log.LogMessage(QStringLiteral("m"), kOutputLog);  // the 14th brings the count to 15
  EXPECT_EQ(log.MessageCount, 0);
  EXPECT_EQ(view.repaints, 1);

  // Reached by a progress line or a separator, the count restarts without a repaint.
  log.MessageCount = 14;
  // A separator that brings the count from 14 to 15 resets it to 0, and the repaint count stays at
  // 1.
  log.LogSeparator();
  EXPECT_EQ(log.MessageCount, 0);
  EXPECT_EQ(view.repaints, 1);
}

// Rapid progress rewrites reach the view at most every few milliseconds, but
// the view always catches up before the next message and ends up equal.
TEST(MessageLog, ThrottledProgressLinesLeaveTheViewEqualToTheLog) {
  NullPump pump;
  RecordingView view;
  MessageLog log(pump);
  log.SetView(&view);
  log.LogMessage(QStringLiteral("Searching : /a.txt"), kIndexLog);
  log.ProgressStart(kIndexLog);
  // 1001 rapid rewrites, most of which the view may not see as they happen.
  for (int i = 0; i <= 1000; ++i)
    log.ProgressShow(QStringLiteral("Creating Word Index : %1%").arg(i), kIndexLog);
  log.LogMessage(QStringLiteral("Searching : /b.txt"), kIndexLog);
  // The following LogMessage brings the view up to date, so it matches the pane exactly, including
  // the last rewrite "1000%".
  EXPECT_EQ(view.shown[1], log.Box(kIndexLog).text);
  EXPECT_EQ(view.shown[1],
            QStringLiteral("Searching : /a.txt\nCreating Word Index : 1000%\nSearching : /b.txt"));
}

// A view that keeps only what it is told it may keep and takes the rest from the
// new text: a `keep` that claims too much leaves it different from the log.
class PatchingView final : public LogView {
 public:
  // Keeps the first `keep` characters of the text it already shows and takes the rest from the new
  // text. If `keep` is too large, stale characters survive and the comparison fails. The selection
  // is cut from the patched result.
  void UpdateBox(int box, const QString& text, int keep, int selStart, int selLength) override {
    shown[box] = shown[box].left(keep) + text.mid(keep);
    selection[box] = shown[box].mid(selStart, selLength);
  }
  void Repaint() override {}
  QString shown[3];
  QString selection[3];
};

TEST(MessageLog, TheViewIsToldExactlyWhatItMayKeep) {
  enum Op { Display, Position, PositionReset, Reset, Progress };
  struct Step {
    Op op;
    const char* text;
  };
  // Each case runs on a fresh log. The cases cover replacing a shorter or longer line, a rewrite
  // after BeginInPlace, a Reset between writes, an empty in-place text, and progress texts of
  // different lengths.
  const std::vector<std::vector<Step>> cases{
      {{Display, "one"}, {Display, "two"}, {Position, "X"}, {Position, "twX"}},
      {{Display, "Indexing"}, {PositionReset, ""}, {Position, "10%"}, {Position, "11%"}, {Position, "1"}},
      {{PositionReset, ""}, {Position, "a"}, {Display, "b"}, {Reset, ""}, {Display, "c"}},
      {{Display, "abc"}, {Position, "abc"}, {Position, "abcd"}, {Position, ""}, {Display, "x"}},
      {{Display, "Searching"}, {PositionReset, ""}, {Progress, "1%"}, {Progress, "2%"}, {Progress, "20%"}},
  };
  for (const auto& steps : cases) {
    NullPump pump;
    PatchingView view;
    MessageLog log(pump);
    log.SetView(&view);
    QString trace;
    for (const Step& s : steps) {
      const QString text = QString::fromUtf8(s.text);
      // The trace records the operation number and text of each step, so a failure shows the steps
      // that led to it.
      trace += QString::number(s.op) + u':' + text + u' ';
      switch (s.op) {
        case Display:
          log.Show(text, kIndexLog);
          break;
        case Position:
          log.ShowInPlace(text, kIndexLog);
          break;
        case PositionReset:
          log.BeginInPlace(kIndexLog);
          break;
        case Reset:
          log.Reset(kIndexLog);
          break;
        case Progress:
          log.ProgressShow(text, kIndexLog);
          break;
      }
      // An empty message to another pane brings any held-back progress line to the view before the
      // comparison.
      log.LogMessage(QString(), kSearchLog);  // brings a throttled progress line to the view
      const LogBox& box = log.Box(kIndexLog);
      EXPECT_EQ(view.shown[1], box.text) << trace.toStdString();
      EXPECT_EQ(view.selection[1], box.LastText()) << trace.toStdString();
      // Whatever the steps, the saved part that in-place writes return to must stay a prefix of
      // the pane text.
      EXPECT_TRUE(box.text.startsWith(box.SavedText())) << trace.toStdString();
    }
  }
}

// A message or a progress rewrite extends the pane where it is: the pane's text
// is not copied each time, so a long log costs no more per message than a short one.
TEST(MessageLog, APaneGrowsInPlace) {
  NullPump pump;
  MessageLog log(pump);
  const QChar* data = nullptr;
  int moves = 0;
  // 20000 rounds, each with one message and five progress rewrites. The test counts how often the
  // pane's buffer changes address.
  for (int i = 0; i < 20000; ++i) {
    log.LogMessage(QStringLiteral("Searching : /home/user/documents/report-%1.txt").arg(i), kIndexLog);
    log.ProgressStart(kIndexLog);
    for (int p = 0; p <= 100; p += 25)
      log.ProgressShow(QStringLiteral("Creating Word Index : %1%").arg(p), kIndexLog);
    if (log.Box(kIndexLog).text.constData() != data) {
      data = log.Box(kIndexLog).text.constData();
      ++moves;
    }
  }
  // Fewer than 200 moves over that many appends means the text is extended in its buffer rather
  // than copied for each message.
  EXPECT_LT(moves, 200);
}

TEST(MessageLog, EnsureWindowRunsBeforeTheFirstMessageIsShown) {
  NullPump pump;
  RecordingView view;
  MessageLog log(pump);
  int made = 0;
  // The callback attaches the view only on its first call, and LogMessage must run it before
  // handing the text on; otherwise "hello" would never reach the output pane's view.
  log.SetEnsureWindow([&] {
    if (made++ == 0) log.SetView(&view);
  });
  log.LogMessage(QStringLiteral("hello"), kOutputLog);
  EXPECT_EQ(view.shown[2], QStringLiteral("hello"));
}

}  // namespace
}  // namespace tavik
