// See e2e_support.h.
#include "tests/e2e_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

#include "common/testsupport/test_support.h"
#include "indexer/index_progress.h"
#include "storage/database.h"
#include "storage/records.h"

namespace tavik::e2e {
namespace {

// Syllables of the pseudo-words: none is an English word or a stop word, so the
// stemmer leaves most of them alone and every file has words to index.
const char* const kSyllables[] = {"ba", "ko", "li", "te", "su", "na", "vu",  "ri",  "mo",  "pe",
                                  "za", "gu", "fi", "do", "xe", "ny", "qua", "thi", "rel", "dun"};

// Builds two to four syllables (2 + random() % 3), each picked from kSyllables. One more roll then
// capitalises the first letter on 0, upper-cases the whole word on 1, or appends "ing" on 2; the
// other seven of ten values leave the word as drawn. Every choice comes from `random`, so the same
// generator state always yields the same word.
QString PseudoWord(std::mt19937& random) {
  const int syllables = 2 + int(random() % 3);
  QString word;
  for (int i = 0; i < syllables; ++i) word += QLatin1String(kSyllables[random() % std::size(kSyllables)]);
  switch (random() % 10) {
    case 0:
      word[0] = word[0].toUpper();
      break;
    case 1:
      word = word.toUpper();
      break;
    case 2:
      word += QStringLiteral("ing");  // something for the stemmer to take off
      break;
    default:
      break;
  }
  return word;
}

// A NULL column becomes the visible marker "<null>", so a location whose word or source row is
// missing still shows as such in the dump lines.
QString SqlText(Statement& st, int column) {
  return st.IsNull(column) ? QStringLiteral("<null>") : st.Text(column);
}

// Steps the prepared statement to its end and joins the first `columns` columns of each row with
// tabs. The lines are sorted so two stores compare equal whatever ids or order their rows have. On
// a prepare failure the list comes back empty; on a step failure it holds the rows read so far. In
// both cases the message goes to `error` when one is given.
QStringList Rows(Database& db, const QString& sql, int columns, QString* error) {
  QStringList rows;
  Result<Statement> st = db.Prepare(sql);
  if (!st) {
    if (error) *error = st.status().message();
    return rows;
  }
  for (;;) {
    Result<bool> row = st->Next();
    if (!row) {
      if (error) *error = row.status().message();
      break;
    }
    // Next() yields false once the rows are exhausted; an error is told apart by the Result
    // itself.
    if (!*row) break;
    QStringList fields;
    for (int c = 0; c < columns; ++c) fields << SqlText(*st, c);
    rows << fields.join(u'\t');
  }
  rows.sort();
  return rows;
}

}  // namespace

QString CliPath() { return test::BinaryDir() + QStringLiteral("/cli/tavik-cli"); }

// Waits only for the start, so pass the process to Finish to collect it. No working directory is
// set, so the child runs in this process's current directory.
std::unique_ptr<QProcess> StartCli(const QStringList& args, const QProcessEnvironment& env) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(env);
  process->start(CliPath(), args);
  process->waitForStarted();
  return process;
}

// A false return from waitForFinished can mean the bound passed or that the process was not
// running. timedOut is set only when it still runs. The kill and the unbounded wait that follows
// reap it, so its exit status and output are final before they are read.
CliResult Finish(QProcess& process, int timeoutMs) {
  CliResult result;
  if (!process.waitForFinished(timeoutMs)) {
    result.timedOut = process.state() != QProcess::NotRunning;
    process.kill();
    process.waitForFinished();
  }
  // A killed process reports CrashExit, so a timeout is kept from also counting as a crash.
  result.crashed = !result.timedOut && process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

CliResult RunCli(const QStringList& args, int timeoutMs, const QProcessEnvironment& env) {
  std::unique_ptr<QProcess> process = StartCli(args, env);
  return Finish(*process, timeoutMs);
}

QStringList IndexArgs(const QString& setupDir, const QString& tree) {
  return {QStringLiteral("--setupdir"), setupDir, QStringLiteral("index"), QStringLiteral("--"), tree};
}

// The trailing "/" lets callers append file names directly, as in dir + "note.txt". mkpath also
// succeeds when the directory already exists.
QString MakeDir(const QTemporaryDir& root, const QString& name) {
  const QString dir = root.filePath(name) + u'/';
  QDir().mkpath(dir);
  return dir;
}

// The 1500-word vocabulary is drawn first from the same generator, and the files draw from it
// afterwards, so any change in the order of random() calls changes the whole tree for a seed.
// Files go to d0 through d9 by i % 10 and hold 20 to 219 words each. Every third file (i = 0, 3,
// 6, ...) is HTML; the rest are plain text.
void WriteCorpus(const QString& root, int files, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<QString> vocabulary;
  for (int i = 0; i < 1500; ++i) vocabulary.push_back(PseudoWord(random));
  for (int i = 0; i < files; ++i) {
    const QString dir = root + QStringLiteral("/d%1/").arg(i % 10);
    QDir().mkpath(dir);
    QStringList words;
    const int count = 20 + int(random() % 200);
    for (int w = 0; w < count; ++w) words << vocabulary[random() % vocabulary.size()];
    if (i % 3 == 0) {
      // Words are separated by a bold tag and an escaped ampersand rather than spaces, so every
      // HTML file mixes its words with markup and an entity.
      const QString body = words.join(QStringLiteral(" <b>x</b> &amp; "));
      test::WriteFile(dir + QStringLiteral("page%1.html").arg(i),
                      QStringLiteral("<html><head><title>t</title><style>p{}</style></head><body><p>%1</p>"
                                     "</body></html>\n")
                          .arg(body)
                          .toUtf8());
    } else {
      QString text;
      // w % 12 == 11 puts a newline after words 12, 24, ... and a space after every other word,
      // including the last one.
      for (int w = 0; w < words.size(); ++w) text += words[w] + (w % 12 == 11 ? u'\n' : u' ');
      test::WriteFile(dir + QStringLiteral("note%1.txt").arg(i), text.toUtf8());
    }
  }
}

// Opens the store read-only with the store password; if that fails the dump stays empty and
// `error` gets the reason. The three queries share `error`, so a later failing query overwrites an
// earlier message.
IndexDump DumpWordIndex(const QString& setupDir, QString* error) {
  IndexDump dump;
  Database db;
  if (Status s = db.Open(setupDir + QStringLiteral("WordIndex.mdb"), StorePassword(), OpenMode::ReadOnly);
      !s.ok()) {
    if (error) *error = s.message();
    return dump;
  }
  dump.words = Rows(db, QStringLiteral("SELECT Word FROM tblWords"), 1, error);
  dump.sources = Rows(db, QStringLiteral("SELECT Source, TableName FROM tblSources"), 2, error);
  // The LEFT JOINs keep locations whose word or source row is absent, and those fields read
  // "<null>". The lines hold names rather than ids, so separately built stores can match.
  dump.locations = Rows(db,
                        QStringLiteral("SELECT w.Word, s.Source, s.TableName, l.FieldId, l.RecordId "
                                       "FROM tblWordLocation l LEFT JOIN tblWords w ON w.Id = l.WordId "
                                       "LEFT JOIN tblSources s ON s.Id = l.SourceId"),
                        5, error);
  return dump;
}

// Selects the sources that have no location row, then keeps those whose LastUpdated differs from
// NeverIndexed() or does not parse as an ISO date. A source still marked never indexed may be
// empty. An open or prepare failure comes back as a one-line list, so a caller expecting an empty
// list sees it. A step error ends the loop with what was collected.
QStringList UpToDateWithoutLocations(const QString& setupDir) {
  QStringList bad;
  Database db;
  if (Status s = db.Open(setupDir + QStringLiteral("WordIndex.mdb"), StorePassword(), OpenMode::ReadOnly);
      !s.ok())
    return {QStringLiteral("cannot open: ") + s.message()};
  Result<Statement> st = db.Prepare(
      QStringLiteral("SELECT s.Source, s.TableName, s.LastUpdated FROM tblSources s "
                     "WHERE NOT EXISTS (SELECT 1 FROM tblWordLocation l WHERE l.SourceId = s.Id)"));
  if (!st) return {st.status().message()};
  const QDateTime never = NeverIndexed();
  for (;;) {
    Result<bool> row = st->Next();
    if (!row || !*row) break;
    const QDateTime updated = QDateTime::fromString(st->Text(2), Qt::ISODate);
    if (!updated.isValid() || updated != never)
      bad << st->Text(0) + u'\t' + st->Text(1) + QStringLiteral(" (LastUpdated ") + st->Text(2) + u')';
  }
  return bad;
}

QString IntegrityCheck(const QString& storePath, const QString& password) {
  Database db;
  // Read-write as the program would open it, so a hot journal or write-ahead log
  // left by a killed program is recovered the same way first.
  if (Status s = db.Open(storePath, password, OpenMode::ReadWrite); !s.ok()) return s.message();
  QString error;
  // When the store is whole, integrity_check answers the single row "ok"; otherwise it returns
  // rows describing the problems, which are joined here with spaces.
  const QStringList answer = Rows(db, QStringLiteral("PRAGMA integrity_check"), 1, &error);
  return error.isEmpty() ? answer.join(u' ') : error;
}

// The two stores are checked in a fixed order and absent ones are skipped, so with neither present
// the result is "".
QString CheckStores(const QString& setupDir) {
  QStringList parts;
  for (const char* name : {"WordIndex.mdb", "Personal.mdb"}) {
    const QString path = setupDir + QLatin1String(name);
    if (QFileInfo::exists(path))
      parts << QLatin1String(name) + QStringLiteral(": ") + IntegrityCheck(path, StorePassword());
  }
  return parts.join(QStringLiteral("; "));
}

// Compares words, then sources, then locations, and reports only the first list that differs. i is
// the length of the common prefix, and a position past either end prints as "<end>". Example: got
// {a, b} and want {a, c, d} give "2 rows vs 3 expected; first difference at 1: got "b", expected
// "c"".
QString FirstDifference(const IndexDump& got, const IndexDump& want) {
  const std::pair<const char*, std::pair<const QStringList*, const QStringList*>> parts[] = {
      {"words", {&got.words, &want.words}},
      {"sources", {&got.sources, &want.sources}},
      {"locations", {&got.locations, &want.locations}}};
  for (const auto& [name, lists] : parts) {
    const QStringList& a = *lists.first;
    const QStringList& b = *lists.second;
    if (a == b) continue;
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return QStringLiteral("%1: %2 rows vs %3 expected; first difference at %4: got \"%5\", expected \"%6\"")
        .arg(QLatin1String(name))
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(i < a.size() ? a[i] : QStringLiteral("<end>"), i < b.size() ? b[i] : QStringLiteral("<end>"));
  }
  return QString();
}

}  // namespace tavik::e2e
