/*
 * Helpers for tests: fixture, build and source directories from compile-time macros, and file
 * writers and readers, either through QFile or through raw POSIX calls on byte paths for names
 * that are not UTF-8. RecordingLog keeps the messages it was given, CountingPump counts pump
 * points and runs an optional hook, and ScriptedPrompt answers from queues. Failures are reported
 * as gtest expectations or assertions rather than returned.
 */
#include "common/testsupport/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavik::test {

QString FixturesDir() { return QDir::cleanPath(QStringLiteral(TAVIK_FIXTURES_DIR)); }
QString Fixture(const QString& relative) { return FixturesDir() + QLatin1Char('/') + relative; }
QString BinaryDir() { return QStringLiteral(TAVIK_BINARY_DIR); }
QString SourceDir() { return QStringLiteral(TAVIK_SOURCE_DIR); }

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed open is only recorded; the path is still returned so that calls can nest.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
  return path;
}

void WriteRawFile(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // ASSERT returns from this void function at once, so nothing is written to a bad descriptor.
  ASSERT_GE(fd, 0) << path.toStdString();
  EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
  ::close(fd);
}

void MakeRawDir(const QByteArray& path) {
  EXPECT_TRUE(::mkdir(path.constData(), 0755) == 0 || errno == EEXIST) << path.toStdString();
}

QList<QByteArray> RawNamesIn(const QByteArray& dir) {
  QList<QByteArray> names;
  DIR* handle = ::opendir(dir.constData());
  EXPECT_NE(handle, nullptr) << dir.toStdString();
  if (!handle) return names;
  // readdir gives no set order, so the names are sorted below to give tests a stable list to
  // compare.
  while (const dirent* e = ::readdir(handle))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
  ::closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

QByteArray ReadRawFile(const QByteArray& path) {
  QByteArray bytes;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path.toStdString();
  if (fd < 0) return bytes;
  char buffer[4096];
  // The loop stops at the first read that returns 0 or less, and returns the bytes gathered so
  // far.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

void RemoveRawTree(const QByteArray& path) {
  struct stat info;
  // lstat is used so that a symbolic link is removed itself rather than followed; a missing path
  // returns quietly.
  if (::lstat(path.constData(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    DIR* handle = ::opendir(path.constData());
    QList<QByteArray> names;
    while (const dirent* e = handle ? ::readdir(handle) : nullptr)
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names << QByteArray(e->d_name);
    if (handle) ::closedir(handle);
    // Children are removed first so that rmdir finds the directory empty; failures of rmdir and
    // unlink are ignored.
    for (const QByteArray& name : names) RemoveRawTree(path + '/' + name);
    ::rmdir(path.constData());
  } else {
    ::unlink(path.constData());
  }
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

QStringList RecordingLog::Texts(int unit) const {
  QStringList out;
  // A unit of 0 selects the messages of every unit.
  for (const auto& m : messages)
    if (unit == 0 || m.unit == unit) out << m.text;
  return out;
}

// Matches a whole message text, not a part of one.
bool RecordingLog::Contains(const QString& text) const { return Texts().contains(text); }

void CountingPump::ProcessEvents() {
  ++count;
  // The hook lets a test act at a pump point, for example to ask for an abort in the middle of an
  // operation.
  if (onPump) onPump();
}

PromptAnswer ScriptedPrompt::Ask(const QString&, const QString& text, PromptButtons, PromptIcon) {
  asked << text;
  // Once the scripted answers run out, every further question gets the fallback answer.
  if (answers.empty()) return fallback;
  PromptAnswer a = answers.front();
  answers.pop_front();
  return a;
}

QString ScriptedPrompt::AskDirectory(const QString&, const QString& start) {
  directoryStarts << start;
  // An empty queue answers as a cancel, like PromptPort's own default.
  if (directories.empty()) return {};
  QString d = directories.front();
  directories.pop_front();
  return d;
}

}  // namespace tavik::test
