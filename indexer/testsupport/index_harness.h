// A complete index creation for tests: a scratch tree to index, the word index and
// the converter in a scratch directory, recording ports, a fixed extension list,
// no LAN shares and no stop words; plus ways to write files with chosen times, to
// make small dBASE tables, and to read back what the index holds.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/testsupport/test_support.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/index_creation.h"
#include "lan/lan_search.h"
#include "lan/source_probe.h"
#include "options/extensions.h"
#include "options/source_tests.h"
#include "storage/personal_store.h"
#include "storage/postgres_engine.h"
#include "storage/records.h"
#include "storage/testsupport/failing_engine.h"
#include "storage/word_index.h"

namespace tavik::test {

// The options' rule over a fixed list: a name is accepted when it contains an item.
class ListDatasources final : public DatasourceTest {
 public:
  bool isValidDatasource(const QString& fileName) const override {
    return ContainsAnyExtension(fileName, extensions);
  }
  QStringList DatasourceExtensions() const override { return extensions; }
  QStringList extensions = DefaultIndexExtensions();
};

class NoShares final : public NetworkResourceLibrary {
 public:
  Result<int> FindResources() override { return 0; }
  Result<QString> GetResource(int) override {
    return Status::Error(ErrorKind::NotFound, QStringLiteral("none"));
  }
  void FreeResources() override {}
};

class RecordingButtons final : public IndexButtons {
 public:
  void SetIndexButtons(bool createEnabled, bool abortEnabled) override {
    states.emplace_back(createEnabled, abortEnabled);
  }
  std::vector<std::pair<bool, bool>> states;
};

// One stored location with its word and source spelled out.
using Place = std::tuple<QString, QString, QString, qint64, qint64>;  // word, source, table, field, record

inline ConversionSettings TestConverterSettings(const QString& root) {
  ConversionSettings s;
  s.tempRoot = root;
  s.useOfficeSuite = false;
  return s;
}

struct IndexHarness {
  // With `server` (a connection string), the word index is the shared one there.
  explicit IndexHarness(const QString& server = QString())
      : engine(server.isEmpty() ? LocalSqlEngine() : ServerSqlEngine()),
        wordIndex(log, server.isEmpty() ? StorePassword() : QString(), engine, server) {
    state.SetupDir = work.path() + u'/';
    state.SearchDir = root();
    wordIndex.SetPathProbe([](const QString& path) { return ProbeSourcePath(path); });
    // A test of a store that refuses to open checks `opened` itself.
    opened = wordIndex.OpenWordIndexDb(state.SetupDir);
    creation.SetButtons(&buttons);
  }

  QString root() const { return tree.path() + u'/'; }

  // Writes a file under the tree (directories made as needed); a valid `modified`
  // sets its modification time.
  QString Write(const QString& relative, const QByteArray& bytes, const QDateTime& modified = QDateTime()) {
    const QString path = root() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(bytes);
    f.close();
    if (modified.isValid()) SetModified(path, modified);
    return path;
  }
  static void SetModified(const QString& path, const QDateTime& when) {
    struct utimbuf times;
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    ::utime(QFile::encodeName(path).constData(), &times);
  }

  // The Create button with SearchDir at the tree (or `dir`).
  void Create(const QString& dir = QString()) {
    state.SearchDir = dir.isEmpty() ? root() : dir;
    creation.Create();
  }

  // Every location of the word (in any letter case), spelled out.
  std::set<Place> PlacesOf(const QString& word) {
    std::set<Place> places;
    const qint64 id = wordIndex.GetWordId(word);
    if (id < 0) return places;
    EXPECT_TRUE(wordIndex.LoadSources());
    for (const Location& l : wordIndex.GetWordLocations(id))
      places.insert(Spell(wordIndex.GetWordById(id), l));
    return places;
  }
  bool Has(const QString& word, const QString& source, const QString& table = kFileTableName,
           qint64 field = 0, qint64 record = 0) {
    for (const Place& p : PlacesOf(word))
      if (std::get<0>(p).compare(word, Qt::CaseInsensitive) == 0 && std::get<1>(p) == source &&
          std::get<2>(p) == table && std::get<3>(p) == field && std::get<4>(p) == record)
        return true;
    return false;
  }

  // Everything the index holds (words by id until a long run of missing ids).
  std::set<Place> Everything() {
    std::set<Place> all;
    EXPECT_TRUE(wordIndex.LoadSources());
    int misses = 0;
    for (qint64 id = 1; misses < 200; ++id) {
      const QString word = wordIndex.GetWordById(id);
      if (word == QLatin1String("-1")) {
        ++misses;
        continue;
      }
      misses = 0;
      for (const Location& l : wordIndex.GetWordLocations(id)) all.insert(Spell(word, l));
    }
    return all;
  }

  QStringList Searched() const {
    QStringList paths;
    for (const QString& m : log.Texts(kIndexLog))
      if (m.startsWith(QLatin1String("Searching : "))) paths << m.mid(12);
    return paths;
  }
  QStringList ProgressTexts() const {
    QStringList texts;
    for (const LoggedMessage& m : log.progress)
      if (!m.text.isEmpty()) texts << m.text;
    return texts;
  }

  Place Spell(const QString& word, const Location& l) {
    SourceRecord record;
    wordIndex.FindSourceRecord(l.Source, record);
    return {word, record.source, record.tableName, l.Field, l.Record};
  }

  QTemporaryDir work;
  QTemporaryDir tree;
  SharedState state;
  RecordingLog log;
  CountingPump pump;
  ScriptedPrompt prompt;
  // Passes everything through until a test arms it to fail a write.
  FailingEngine engine;
  WordIndex wordIndex;
  bool opened = false;
  ConversionService converter{TestConverterSettings(work.path())};
  ListDatasources datasources;
  NoShares shares;
  LanSearch lan{state, shares, log, pump};
  RecordingButtons buttons;
  IndexCreation creation{state, log, pump, prompt, wordIndex, StopWordTest(), converter, datasources, lan};
};

// A dBASE III table: fields as (name, type C/N/D/L, width), rows of field texts.
struct DbfField {
  const char* name;
  char type;
  int width;
};

inline QByteArray DbaseTable(const std::vector<DbfField>& fields,
                             const std::vector<std::vector<QByteArray>>& rows) {
  int recordLength = 1;
  for (const DbfField& f : fields) recordLength += f.width;
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
  QByteArray out(32, '\0');
  out[0] = 0x03;
  out[1] = 124;
  out[2] = 1;
  out[3] = 1;
  const quint32 count = static_cast<quint32>(rows.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((count >> (8 * i)) & 0xff);
  out[8] = static_cast<char>(headerLength & 0xff);
  out[9] = static_cast<char>(headerLength >> 8);
  out[10] = static_cast<char>(recordLength & 0xff);
  out[11] = static_cast<char>(recordLength >> 8);
  for (const DbfField& f : fields) {
    QByteArray d(32, '\0');
    const QByteArray name(f.name);
    for (int i = 0; i < name.size() && i < 10; ++i) d[i] = name[i];
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    out += d;
  }
  out += '\x0d';
  for (const std::vector<QByteArray>& row : rows) {
    out += ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      QByteArray v = i < row.size() ? row[i] : QByteArray();
      v = v.left(fields[i].width);
      out += fields[i].type == 'N' ? v.rightJustified(fields[i].width, ' ')
                                   : v.leftJustified(fields[i].width, ' ');
    }
  }
  out += '\x1a';
  return out;
}

}  // namespace tavik::test
