// Builds Thesaurus.mdb from the WordNet database files (data.<pos> holds the synsets
// with their words and gloss, index.<pos> each word's synsets in sense order). Each
// word of a synset is a sense of that word; its synonyms are the synset's other
// words (the word itself is not listed). Multi-word lemmas get blanks for
// underscores; adjective position markers such as "(a)" are dropped. A word spelled
// in lower case in any synset is stored that way, otherwise as first seen.
// Usage: build_thesaurus WORDNET_DIR OUTPUT   (password: the store password setting)
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <cstdio>

#include "storage/thesaurus_store.h"

using namespace tavik;

namespace {

struct Part {
  int type;
  const char* name;
};
constexpr Part kParts[] = {{kNoun, "noun"}, {kVerb, "verb"}, {kAdjective, "adj"}, {kAdverb, "adv"}};

struct Synset {
  QStringList words;
  QList<qint64> wordIds;  // of words, once they are stored
  QString gloss;
  qint64 descriptionId = 0;
};

struct IndexEntry {
  QString word;
  QList<qint64> offsets;  // in sense order
};

QString CleanLemma(QByteArray lemma) {
  if (lemma.endsWith(')')) {
    const qsizetype open = lemma.lastIndexOf('(');
    if (open > 0) lemma.truncate(open);
  }
  lemma.replace('_', ' ');
  return QString::fromLatin1(lemma);
}

// Lines of a WordNet file; its license header lines start with a blank.
template <typename F>
bool ForEachLine(const QString& path, F&& f) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "build_thesaurus: cannot read %s\n", qPrintable(path));
    return false;
  }
  const QByteArray all = file.readAll();
  for (const QByteArray& line : all.split('\n')) {
    if (line.isEmpty() || line.startsWith(' ')) continue;
    if (!f(line)) {
      std::fprintf(stderr, "build_thesaurus: malformed line in %s: %s\n", qPrintable(path),
                   line.left(80).constData());
      return false;
    }
  }
  return true;
}

// offset lex_filenum ss_type w_cnt(hex) [word lex_id]... p_cnt ... | gloss
bool ReadData(const QString& path, QHash<qint64, Synset>& synsets) {
  return ForEachLine(path, [&](const QByteArray& line) {
    const qsizetype bar = line.indexOf(" | ");
    const QList<QByteArray> fields = line.left(bar < 0 ? line.size() : bar).split(' ');
    if (fields.size() < 4) return false;
    bool ok = false;
    const qint64 offset = fields[0].toLongLong(&ok);
    const int count = fields[3].toInt(nullptr, 16);
    if (!ok || count <= 0 || fields.size() < 4 + 2 * count) return false;
    Synset& s = synsets[offset];
    for (int i = 0; i < count; ++i) s.words << CleanLemma(fields[4 + 2 * i]);
    if (bar >= 0) s.gloss = QString::fromLatin1(line.mid(bar + 3)).trimmed();
    return true;
  });
}

// lemma pos synset_cnt p_cnt [ptr_symbol]... sense_cnt tagsense_cnt [offset]...
bool ReadIndex(const QString& path, QList<IndexEntry>& entries) {
  return ForEachLine(path, [&](const QByteArray& line) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6) return false;
    const int synsets = fields[2].toInt();
    const int pointers = fields[3].toInt();
    const qsizetype first = 4 + pointers + 2;
    if (synsets <= 0 || fields.size() < first + synsets) return false;
    IndexEntry e{CleanLemma(fields[0]), {}};
    for (int i = 0; i < synsets; ++i) e.offsets << fields[first + i].toLongLong();
    entries << std::move(e);
    return true;
  });
}

int Fail(const Status& status) {
  std::fprintf(stderr, "build_thesaurus: %s\n", qPrintable(status.message()));
  return 1;
}

int Build(const QString& dir, const QString& output) {
  QHash<qint64, Synset> synsets[4];
  QList<IndexEntry> index[4];
  for (int p = 0; p < 4; ++p) {
    const QString name = QString::fromLatin1(kParts[p].name);
    if (!ReadData(dir + QStringLiteral("/data.") + name, synsets[p])) return 1;
    if (!ReadIndex(dir + QStringLiteral("/index.") + name, index[p])) return 1;
  }

  // One row per key; the spelling prefers a lower-case occurrence.
  QHash<QString, QString> spelling;
  QStringList keys;
  auto note = [&](const QString& word) {
    const QString key = ThesaurusWordKey(word);
    auto it = spelling.find(key);
    if (it == spelling.end()) {
      spelling.insert(key, word);
      keys << key;
    } else if (word == word.toLower() && *it != word) {
      *it = word;
    }
  };
  // The synsets carry the real spellings; the index files only lower case.
  for (const auto& part : synsets)
    for (const Synset& s : part)
      for (const QString& w : s.words) note(w);
  for (const auto& part : index)
    for (const IndexEntry& e : part)
      if (!spelling.contains(ThesaurusWordKey(e.word))) note(e.word);

  ThesaurusWriter writer;
  Status status = writer.Create(output, StorePassword());
  if (!status.ok()) return Fail(status);

  QHash<QString, qint64> ids;
  ids.reserve(keys.size());
  for (const QString& key : keys) {
    Result<qint64> id = writer.AddWord(spelling.value(key));
    if (!id.ok()) return Fail(id.status());
    ids.insert(key, *id);
  }
  for (auto& part : synsets)
    for (Synset& s : part)
      for (const QString& w : s.words) s.wordIds << ids.value(ThesaurusWordKey(w));

  for (int p = 0; p < 4; ++p) {
    for (const IndexEntry& e : index[p]) {
      const qint64 wordId = ids.value(ThesaurusWordKey(e.word));
      for (int sense = 0; sense < e.offsets.size(); ++sense) {
        auto it = synsets[p].find(e.offsets[sense]);
        if (it == synsets[p].end()) {
          std::fprintf(stderr, "build_thesaurus: %s refers to a missing synset\n", qPrintable(e.word));
          return 1;
        }
        if (it->descriptionId == 0) {
          Result<qint64> d = writer.AddDescription(it->gloss);
          if (!d.ok()) return Fail(d.status());
          it->descriptionId = *d;
        }
        Result<qint64> wdId = writer.AddWordSense(wordId, kParts[p].type, sense + 1, it->descriptionId);
        if (!wdId.ok()) return Fail(wdId.status());
        QList<qint64> listed{wordId};
        for (const qint64 synonymId : it->wordIds) {
          if (listed.contains(synonymId)) continue;
          listed << synonymId;
          status = writer.AddSynonym(*wdId, synonymId);
          if (!status.ok()) return Fail(status);
        }
      }
    }
  }
  status = writer.Finish();
  return status.ok() ? 0 : Fail(status);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: build_thesaurus WORDNET_DIR OUTPUT\n");
    return 2;
  }
  // Written beside the target and renamed at the end, so an interrupted build never
  // leaves a half-written store behind.
  const QString output = args[2];
  const QString partial = output + QStringLiteral(".part");
  QFile::remove(partial);
  if (Build(args[1], partial) != 0) {
    QFile::remove(partial);
    return 1;
  }
  QFile::remove(output);
  if (!QFile::rename(partial, output)) {
    std::fprintf(stderr, "build_thesaurus: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
