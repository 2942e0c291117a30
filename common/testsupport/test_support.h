// Fakes for the core's ports and small helpers for tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "common/ports.h"

// Lets GoogleTest show texts in its failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace tavik::test {

// The folder of real sample files written by others (with its MANIFEST).
QString FixturesDir();
// A file under the fixtures folder.
QString Fixture(const QString& relative);
// The build directory (built stores such as StopWords.mdb and Thesaurus.mdb live
// in its data/ folder).
QString BinaryDir();
QString SourceDir();

// Writes bytes to a new file at path (replacing one) and returns the path.
QString WriteFile(const QString& path, const QByteArray& bytes);
// The whole content of a file; empty (and a test failure) when it cannot be read.
QByteArray ReadFile(const QString& path);

// The child of `parent` of type T whose objectName is `name`. Ends the test
// program when there is none, so a renamed control fails loudly.
template <typename T>
T* FindControl(const QObject* parent, const QString& name) {
  T* found = parent ? parent->findChild<T*>(name) : nullptr;
  if (!found) qFatal("no control named %s", qPrintable(name));
  return found;
}
// Names as raw bytes, made and read with POSIX calls only, so a test of names
// that are not UTF-8 does not lean on the program's own mapping of them.
void WriteRawFile(const QByteArray& path, const QByteArray& bytes);
void MakeRawDir(const QByteArray& path);
// The names readdir gives for dir, "." and ".." left out, sorted.
QList<QByteArray> RawNamesIn(const QByteArray& dir);
// The bytes of a file; empty (and a test failure) when it cannot be read.
QByteArray ReadRawFile(const QByteArray& path);
// Removes a tree whatever its names hold (the toolkit cannot name some of them).
void RemoveRawTree(const QByteArray& path);

struct LoggedMessage {
  QString text;
  int unit;
};

// Records every message; progress lines are kept apart from messages.
class RecordingLog final : public LogSink {
 public:
  void LogMessage(const QString& message, int unit) override { messages.push_back({message, unit}); }
  void ProgressStart(int unit) override { progress.push_back({QString(), unit}); }
  void ProgressShow(const QString& text, int unit) override { progress.push_back({text, unit}); }
  void LogSeparator() override { ++separators; }
  void ClearLog(int unit) override { cleared.push_back(unit); }

  // Texts of the messages logged to one unit (all units when unit is 0).
  QStringList Texts(int unit = 0) const;
  bool Contains(const QString& text) const;

  std::vector<LoggedMessage> messages;
  std::vector<LoggedMessage> progress;
  std::vector<int> cleared;
  int separators = 0;
};

// Counts pumps and runs an optional action at each (to simulate a click that
// arrives while a long operation runs).
class CountingPump final : public EventPump {
 public:
  void ProcessEvents() override;
  int count = 0;
  std::function<void()> onPump;
};

// Answers prompts from a queue; an empty queue answers `fallback`.
class ScriptedPrompt final : public PromptPort {
 public:
  PromptAnswer Ask(const QString& title, const QString& text, PromptButtons buttons,
                   PromptIcon icon) override;
  // Directory choosers take their answers from `directories`; an empty queue
  // answers as a cancel.
  QString AskDirectory(const QString& title, const QString& start) override;
  std::deque<PromptAnswer> answers;
  PromptAnswer fallback = PromptAnswer::Ok;
  QStringList asked;  // texts shown, in order
  std::deque<QString> directories;
  QStringList directoryStarts;  // where each chooser opened, in order
};

}  // namespace tavik::test
