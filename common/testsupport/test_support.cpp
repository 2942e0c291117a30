#include "common/testsupport/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tavik::test {

QString FixturesDir() { return QDir::cleanPath(QStringLiteral(TAVIK_FIXTURES_DIR)); }
QString Fixture(const QString& relative) { return FixturesDir() + QLatin1Char('/') + relative; }
QString BinaryDir() { return QStringLiteral(TAVIK_BINARY_DIR); }
QString SourceDir() { return QStringLiteral(TAVIK_SOURCE_DIR); }

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

QStringList RecordingLog::Texts(int unit) const {
  QStringList out;
  for (const auto& m : messages)
    if (unit == 0 || m.unit == unit) out << m.text;
  return out;
}

bool RecordingLog::Contains(const QString& text) const { return Texts().contains(text); }

void CountingPump::ProcessEvents() {
  ++count;
  if (onPump) onPump();
}

PromptAnswer ScriptedPrompt::Ask(const QString&, const QString& text, PromptButtons, PromptIcon) {
  asked << text;
  if (answers.empty()) return fallback;
  PromptAnswer a = answers.front();
  answers.pop_front();
  return a;
}

QString ScriptedPrompt::AskDirectory(const QString&, const QString& start) {
  directoryStarts << start;
  if (directories.empty()) return {};
  QString d = directories.front();
  directories.pop_front();
  return d;
}

}  // namespace tavik::test
