// The reading rules of document indexing: which reading a name gets, where lines
// end and how they form chunks, and the remembered pipeline against the plain one.
#include "indexer/text_chunks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

namespace tavik {
namespace {

TEST(TextChunks, ChooseReadingByName) {
  const struct {
    const char* path;
    bool converter;
    Reading reading;
  } cases[] = {
      {"/d/a.txt", true, Reading::PlainText},  {"/d/x.txtx", true, Reading::PlainText},
      {"/d/s.lnk", true, Reading::PlainText},  {"/d/A.TXT", true, Reading::PlainText},
      {"/d/p.htm", true, Reading::Html},       {"/d/p.html", true, Reading::Html},
      {"/d/p.htmlx", true, Reading::Html},     {"/d/r.doc", true, Reading::Converted},
      {"/d/r.pdf", true, Reading::Converted},  {"/d/r.txt.bak", true, Reading::Converted},
      {"/d/r.doc", false, Reading::PlainText}, {"/d/p.html", false, Reading::Html},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseReading(QString::fromLatin1(c.path), c.converter), c.reading) << c.path;
}

QStringList Chunks(ChunkReader& reader) {
  QStringList chunks;
  QString chunk;
  while (reader.NextChunk(chunk)) chunks << chunk;
  return chunks;
}

TEST(TextChunks, LinesEndAtCrCrLfAndLfAndGoFiveToAChunk) {
  const QString text = QStringLiteral("1\r2\r\n3\n4\n\n6\r\r8\n9\n10\n11\n12");
  const QStringList expected = {QStringLiteral(" 1 2 3 4 "), QStringLiteral(" 6  8 9 10"),
                                QStringLiteral(" 11 12")};
  ChunkReader memory;
  memory.OpenText(text);
  EXPECT_EQ(Chunks(memory), expected);
  EXPECT_EQ(memory.Size(), Utf8Length(text));

  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("t.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
  f.close();
  ChunkReader file;
  ASSERT_TRUE(file.Open(f.fileName(), Reading::PlainText).ok());
  EXPECT_EQ(Chunks(file), expected);
  EXPECT_EQ(file.Size(), text.toUtf8().size());
}

TEST(TextChunks, Utf8LengthCountsBytes) {
  for (const QString& s : {QString(), QStringLiteral("abc"), QStringLiteral("é€"), QStringLiteral("𐌲𐌿x")})
    EXPECT_EQ(Utf8Length(s), s.toUtf8().size()) << s.toStdString();
}

// The remembered pipeline gives what the pipeline gives: each chunk's words are the
// pipeline's words of that chunk not met before in the document, in order.
// With tiny bounds, words past them come without a key at every occurrence; the
// words of each chunk are still the pipeline's.
void CheckAgainstPipeline(int maxTokens, int maxWords) {
  const StopWordTest stop = [](const QString& w) {
    return w.compare(QLatin1String("the"), Qt::CaseInsensitive) == 0;
  };
  Vocabulary vocabulary(stop, maxTokens, maxWords);
  const QStringList pieces = {
      QStringLiteral("Running,"), QStringLiteral("runs"),    QStringLiteral("THE"),
      QStringLiteral("3.5%"),     QStringLiteral("don't"),   QStringLiteral("(hello)"),
      QStringLiteral("WIDGETS"),  QStringLiteral("widgets"), QStringLiteral("a:b"),
      QStringLiteral("x\ty"),     QStringLiteral("1999"),    QString(40, u'w')};
  QRandomGenerator random(7);
  for (int document = 0; document < 20; ++document) {
    NewWordFilter filter(vocabulary);
    QSet<QString> seen;
    for (int chunk = 0; chunk < 5; ++chunk) {
      QString text;
      for (int i = 0; i < 12; ++i)
        text += QString(random.bounded(3), u' ') + pieces[random.bounded(pieces.size())];
      QStringList words;
      std::vector<int> keys;
      filter.Take(text, words, keys);
      ASSERT_EQ(keys.size(), static_cast<size_t>(words.size()));
      // Walk the pipeline's words: a keyed word already passed on is skipped,
      // everything else must come next.
      qsizetype next = 0;
      for (const QString& w : IndexWords(text, stop)) {
        if (seen.contains(w)) continue;
        ASSERT_LT(next, words.size()) << text.toStdString();
        EXPECT_EQ(words[next], w) << text.toStdString();
        if (keys[static_cast<size_t>(next)] >= 0) {
          EXPECT_EQ(vocabulary.Word(keys[static_cast<size_t>(next)]), w);
          seen.insert(w);
        }
        ++next;
      }
      EXPECT_EQ(next, words.size());
    }
  }
}

TEST(TextChunks, VocabularyAgreesWithThePipeline) {
  CheckAgainstPipeline(Vocabulary::kMaxTokens, Vocabulary::kMaxWords);
}
TEST(TextChunks, VocabularyPastItsBoundsStillAgrees) { CheckAgainstPipeline(3, 2); }

}  // namespace
}  // namespace tavik
