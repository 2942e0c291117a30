// A small word index made directly by a test: sources, their words at chosen
// locations, and files with text in a scratch directory. Words go in the way the
// indexer puts them (the index-word pipeline), so a test's text meets a query as
// real text would. Header only: shared by the search tests, not part of the library.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik::test {

// The few stop words the search tests rely on.
inline bool IsTestStopWord(const QString& word) {
  static const QSet<QString> kWords = {QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("a"),
                                       QStringLiteral("is"), QStringLiteral("and"), QStringLiteral("in")};
  return kWords.contains(word.toLower());
}

class TestIndex {
 public:
  TestIndex() : index(log, QStringLiteral("test")) {
    EXPECT_TRUE(dir.isValid());
    EXPECT_TRUE(index.OpenWordIndexDb(Dir()));
  }
  QString Dir() const { return dir.path() + QLatin1Char('/'); }

  qint64 AddSource(const QString& source, const QString& table = kFileTableName) {
    bool changed = false;
    EXPECT_TRUE(index.AddOrUpdateSource(source, table, QDateTime::currentDateTime(), changed));
    return index.GetSourceId(source, table);
  }
  // Index words as given (already stems) at one location.
  void AddWords(qint64 source, const QStringList& words, qint64 field = 0, qint64 record = 0) {
    for (const QString& w : words) {
      index.AddWord(w);
      EXPECT_TRUE(index.AddWordLocation(index.GetWordId(w), source, field, record));
    }
  }
  // The index words of a text at one location.
  void AddText(qint64 source, const QString& text, qint64 field = 0, qint64 record = 0) {
    AddWords(source, IndexWords(text, IsTestStopWord), field, record);
  }
  // A file in the scratch directory, indexed as a file source with its text.
  qint64 AddFile(const QString& name, const QString& text) {
    const QString path = WriteFile(name, text);
    const qint64 id = AddSource(path);
    AddText(id, text);
    return id;
  }
  QString WriteFile(const QString& name, const QString& text) {
    const QString path = Dir() + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    return path;
  }

  QTemporaryDir dir;
  RecordingLog log;
  WordIndex index;
};

}  // namespace tavik::test
