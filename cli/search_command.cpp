// The search subcommand: the stores of the setup directory, the result filter
// from --ext/--size/--date, synonyms from --synonyms in place of the word-sense
// dialog, and QueryExecution::Search, the code behind the Search button.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/session.h"
#include "cli/search_cli_support.h"
#include "cli/search_commands.h"
#include "options/clock.h"
#include "options/file_filter.h"
#include "results/query_text.h"
#include "search/query_execution.h"
#include "storage/personal_store.h"
#include "storage/stop_words_store.h"
#include "storage/word_index.h"
#include "thesaurus/scripted_synonym_chooser.h"

namespace tavik::cli {

namespace {

// Printed only when --help or -h is the sole argument; anywhere else --help is an unknown option.
const char kSearchUsage[] =
    "Usage: tavik-cli [--setupdir DIR] search [OPTIONS] QUERY...\n"
    "  --type all|any|iphrase|ephrase  all words (default), any word, intelligent or exact phrase\n"
    "  --max N                         at most N results (default 100)\n"
    "  --ignore-max                    every result\n"
    "  --synonyms WORD=SYN1,SYN2       search WORD with these synonyms too (repeatable)\n"
    "  --ext EXT,...                   only sources with these extensions\n"
    "  --size MINKB:MAXKB              only sources of this size (1 KByte = 1000 bytes)\n"
    "  --date FROM,TO                  only sources modified then (ISO dates or times)\n"
    "  --save                          store the query in the personal store\n"
    "  --json                          one JSON array instead of lines\n"
    "Each result is one line: Source, TableName, RecordId, FieldId separated by tabs.\n";

struct SearchOptions {
  // Each --type stores its position in the list all, any, iphrase, ephrase plus one: "iphrase" is
  // at 2, so it is stored as 3.
  int type = kAllWords;
  int maxResults = 100;
  bool ignoreMax = false;
  QStringList synonyms;  // "WORD=SYN1,SYN2"
  // Each part of the filter is switched on only by its own option, and the filter is handed to the
  // search only when at least one is on.
  FilterSettings filter;
  bool save = false;
  bool json = false;
  // Every argument that is not an option, in order; they are joined with single blanks into the
  // query text.
  QStringList words;
};

// An ISO date or date and time; a bare date is the start of its day, or with
// `endOfDay` its last second.
std::optional<QDateTime> ParseIsoMoment(const QString& text, bool endOfDay) {
  // A full date and time is tried first, and only a text that is not one is read as a date alone.
  QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
  if (moment.isValid()) return moment;
  const QDate day = QDate::fromString(text, Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return endOfDay ? QDateTime(day, QTime(23, 59, 59)) : QDateTime(day, QTime(0, 0));
}

// Reads the options; "" on success, otherwise what is wrong.
QString ParseSearchOptions(const QStringList& args, SearchOptions& o) {
  // Set by "--": every later argument is a word even if it starts with "--". An argument with a
  // single dash, such as "-x", is always a word.
  bool onlyWords = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString a = args[i];
    if (onlyWords || !a.startsWith(QLatin1String("--"))) {
      o.words << a;
      continue;
    }
    if (a == QLatin1String("--")) {
      onlyWords = true;
      continue;
    }
    QString value;
    bool hasValue = false;
    // "--max=2" is split into the option "--max" and the value "2"; an option without "=" takes
    // its value from the next argument instead.
    if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
      value = a.mid(eq + 1);
      a = a.left(eq);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      // When the option is the last argument there is no value to take, and the caller reports
      // that the option needs one.
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (a == QLatin1String("--ignore-max")) {
      o.ignoreMax = true;
    } else if (a == QLatin1String("--save")) {
      o.save = true;
    } else if (a == QLatin1String("--json")) {
      o.json = true;
    } else if (a == QLatin1String("--type") || a == QLatin1String("--max") ||
               a == QLatin1String("--synonyms") || a == QLatin1String("--ext") ||
               a == QLatin1String("--size") || a == QLatin1String("--date")) {
      if (!takeValue()) return a + QStringLiteral(" needs a value");
      if (a == QLatin1String("--type")) {
        const QStringList types = {QStringLiteral("all"), QStringLiteral("any"), QStringLiteral("iphrase"),
                                   QStringLiteral("ephrase")};
        if (!types.contains(value)) return QStringLiteral("--type must be all, any, iphrase or ephrase");
        o.type = static_cast<int>(types.indexOf(value)) + 1;
      } else if (a == QLatin1String("--max")) {
        // Any result below 1 is refused, so "--max 0" is a usage error.
        o.maxResults = ParseMaxResults(value);
        if (o.maxResults < 1) return QStringLiteral("--max needs a number of 1 or more");
      } else if (a == QLatin1String("--synonyms")) {
        o.synonyms << value;
      } else if (a == QLatin1String("--ext")) {
        o.filter.typeOn = true;
        // "--ext html, .txt" gives ".html" and ".txt": empty parts are skipped, blanks trimmed and
        // a missing dot added. Repeating --ext adds more extensions.
        for (QString ext : value.split(u',', Qt::SkipEmptyParts)) {
          ext = ext.trimmed();
          if (!ext.startsWith(u'.')) ext.prepend(u'.');
          o.filter.extensions << ext;
        }
      } else if (a == QLatin1String("--size")) {
        const qsizetype colon = value.indexOf(u':');
        if (colon < 0) return QStringLiteral("--size needs MINKB:MAXKB");
        const QString min = value.left(colon).trimmed(), max = value.mid(colon + 1).trimmed();
        // An empty side leaves that end open: ":500" means 0 to 500 KBytes, and "100:" means 100
        // KBytes to kDefaultMaxKBytes.
        const std::optional<qint32> lo = min.isEmpty() ? std::optional<qint32>(0) : ParseKBytes(min);
        const std::optional<qint32> hi =
            max.isEmpty() ? std::optional<qint32>(kDefaultMaxKBytes) : ParseKBytes(max);
        if (!lo || !hi) return QStringLiteral("--size needs whole numbers of KBytes, MINKB:MAXKB");
        o.filter.sizeOn = true;
        o.filter.minKBytes = *lo;
        o.filter.maxKBytes = *hi;
      } else {
        const qsizetype comma = value.indexOf(u',');
        if (comma < 0) return QStringLiteral("--date needs FROM,TO");
        const QString from = value.left(comma).trimmed(), to = value.mid(comma + 1).trimmed();
        // An empty FROM starts at the first day of year 1 and an empty TO ends at the last second
        // of 9999, so ",2020-06-30" has no lower bound.
        const std::optional<QDateTime> start =
            from.isEmpty() ? std::optional<QDateTime>(QDateTime(QDate(1, 1, 1), QTime(0, 0)))
                           : ParseIsoMoment(from, false);
        const std::optional<QDateTime> end =
            to.isEmpty() ? std::optional<QDateTime>(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)))
                         : ParseIsoMoment(to, true);
        if (!start || !end) return QStringLiteral("--date needs ISO dates or times, FROM,TO");
        o.filter.dateOn = true;
        o.filter.start = *start;
        o.filter.end = *end;
      }
    } else {
      // Names the argument as it was given, including any "=value".
      return QStringLiteral("unknown option ") + args[i];
    }
  }
  // Only an empty word list is refused here; words with nothing searchable in them, such as
  // "--,!", are left for the search to refuse.
  if (o.words.isEmpty()) return QStringLiteral("no query given");
  return QString();
}

// One tab-separated line per location, in the order the search stored them. The source is looked
// up by its id in the word index, and the record and field ids are printed as numbers.
void PrintLines(QTextStream& out, const QueryRecord& query, const WordIndex& index) {
  for (const Location& l : query.Locations) {
    SourceRecord source;
    index.FindSourceRecord(l.Source, source);
    out << EscapeField(source.source) << '\t' << EscapeField(source.tableName) << '\t' << l.Record << '\t'
        << l.Field << '\n';
  }
}

void PrintJson(QTextStream& out, const QueryRecord& query, const WordIndex& index) {
  QJsonArray results;
  for (size_t i = 0; i < query.Locations.size(); ++i) {
    const Location& l = query.Locations[i];
    SourceRecord source;
    index.FindSourceRecord(l.Source, source);
    // Label is the one the add-query-nodes callback set; if it is empty, it is built here the same
    // way from the 1-based position.
    results.append(QJsonObject{
        {QStringLiteral("Source"), source.source},
        {QStringLiteral("TableName"), source.tableName},
        {QStringLiteral("RecordId"), l.Record},
        {QStringLiteral("FieldId"), l.Field},
        {QStringLiteral("Label"), l.Label.isEmpty() ? ResultLabel(int(i) + 1, source, l) : l.Label},
    });
  }
  // The whole array is written at once, after every location has been looked up.
  out << QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Indented));
}

}  // namespace

int RunSearchCommand(Context& ctx, const QStringList& args) {
  if (args.size() == 1 && (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h"))) {
    ctx.out << kSearchUsage;
    return kExitOk;
  }
  SearchOptions o;
  if (const QString problem = ParseSearchOptions(args, o); !problem.isEmpty()) {
    ctx.err << "tavik-cli: search: " << problem << '\n';
    return kExitUsage;
  }
  // Synonyms are checked before any store is opened, so a bad --synonyms value ends as a usage
  // error without touching the setup directory.
  ScriptedSynonymChooser chooser;
  for (const QString& option : o.synonyms) {
    // The dialog's words are the prepared (lower-case) query words.
    const qsizetype eq = option.indexOf(u'=');
    // "Pear=apple" becomes "pear=apple": only the word before "=" is lower-cased and the synonyms
    // keep their case. A value without "=" is passed on unchanged for DefineFromOption to judge.
    const QString lowered = eq < 0 ? option : option.left(eq).toLower() + option.mid(eq);
    if (!chooser.DefineFromOption(lowered).ok()) {
      ctx.err << "tavik-cli: search: --synonyms needs WORD=SYN1,SYN2, not " << option << '\n';
      return kExitUsage;
    }
  }

  // This is built like ReadingSession, but with StopOnInterrupt as the pump. The objects are
  // declared before session and exec, so they are destroyed after them and outlive the search that
  // uses them.
  SharedState state;
  state.SetupDir = ctx.setupDir;
  GiveWordIndex(ctx, state);
  StderrLog log(ctx.err);
  StderrPrompt prompt(ctx.err);
  StopOnInterrupt pump(state);
  SystemClock clock;
  Session session(state, log, pump, prompt, clock);
  // Unlike the reading commands, a search takes the setup directory's lock before it opens any
  // store.
  if (!LockSetupDir(ctx, session)) return kExitFailure;
  if (!OpenExistingWordIndex(ctx, session)) return kExitFailure;
  const WordIndex& index = session.wordIndex();
  // A missing stop-word store only produces a warning; the search goes on.
  if (!session.OpenStopWordsStore())
    ctx.err << "tavik-cli: search: no " << kStopWordsFileName << " in " << ctx.setupDir
            << "; no word is taken as a stop word\n";
  if (o.save) {
    // The personal store is opened, and created if missing, only with --save; otherwise the
    // execution gets no personal store.
    if (const Status opened = session.OpenPersonalStore(StoreOpening::CreateWhenMissing); !opened.ok()) {
      ctx.err << "tavik-cli: search: cannot open the personal store in " << ctx.setupDir << ": "
              << StoreFailureReason(opened) << '\n';
      return kExitFailure;
    }
  }
  SettingsFilter filter(o.filter);

  QueryExecution exec(session.MakeSearchServices(pump), session.Queries);
  if (o.filter.typeOn || o.filter.sizeOn || o.filter.dateOn) exec.SetSourceFilter(&filter);
  exec.SetSynonymChooser(&chooser);
  exec.SetPersonalStore(o.save ? &session.personal() : nullptr);
  // This stands in for the result tree: it gives each location its label from its 1-based
  // position, so PrintJson finds Label filled. The int argument is ignored.
  exec.SetAddQueryNodes([&index](QueryRecord& query, int) {
    for (size_t i = 0; i < query.Locations.size(); ++i) {
      SourceRecord source;
      index.FindSourceRecord(query.Locations[i].Source, source);
      query.Locations[i].Label = ResultLabel(int(i) + 1, source, query.Locations[i]);
    }
  });
  // The last field tells the search whether synonyms were given on the command line.
  exec.Search(SearchRequest{o.words.join(u' '), o.type, o.maxResults, o.ignoreMax, !o.synonyms.isEmpty()});

  // Printed even after Ctrl+C, so the locations found until then still reach standard output.
  const QueryRecord& query = exec.LastQuery();
  if (o.json)
    PrintJson(ctx.out, query, index);
  else
    PrintLines(ctx.out, query, index);
  // This is checked before the outcome, so an interrupted search exits with 130 even if its query
  // was refused.
  if (pump.Interrupted()) return 130;
  // Only a refusal gives exit 1; a search that found nothing still exits with 0.
  return exec.LastOutcome() == QueryExecution::Outcome::Refused ? kExitFailure : kExitOk;
}

}  // namespace tavik::cli
