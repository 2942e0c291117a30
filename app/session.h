// The long-lived part of the program: the shared state, the log, the stores,
// the conversion service, the options and the engines over them, with the core
// steps of start-up and shutdown. This is where the program is put together:
// the main window's initialization runs these steps in order and does the
// widget steps between them; every tavik-cli command builds the same session
// over its own log sink and runs the steps it needs. Nothing here needs a
// display.
#pragma once

#include <QFile>
#include <functional>
#include <memory>
#include <vector>

#include "app/message_log.h"
#include "app/setup_dir_lock.h"
#include "common/ports.h"
#include "common/shared_state.h"
#include "results/results_services.h"
#include "search/query_execution.h"
#include "storage/records.h"

namespace tavik {

class Clock;
class ConversionService;
class IndexCreation;
class LanSearch;
class NetworkResourceLibrary;
class Options;
class OptionsStore;
class PersonalStore;
class StopWordsStore;
class ThesaurusStore;
class WordIndex;
class WorkstationSources;
enum class PathState;

// A store that cannot be opened, as one line for a log: the engine's reason, and
// when the file does not read as a store, a hint at the store password.
QString StoreFailureReason(const Status& error);

// The warnings for a setup directory whose stop-word store or thesaurus cannot be
// used: whether the file is missing or unreadable, and what follows from it.
QString StopWordsUnavailable(const QString& setupDir);
QString ThesaurusUnavailable(const QString& setupDir);

// The source test of pruning on this machine: a name missing below a mount point
// whose file system is not there (an unmounted share, an unplugged volume) keeps
// its source.
std::function<PathState(const QString&)> MountAwareSourceProbe();

// Whether opening a store may create it when its file is missing.
enum class StoreOpening { CreateWhenMissing, ExistingOnly };

class Session {
 public:
  // A session over any log sink: no "Tavik.log" is written (OpenLogFiles makes
  // only "Schema.txt").
  Session(SharedState& state, LogSink& log, EventPump& pump, PromptPort& prompt, const Clock& clock);
  // The window's session: `log` also keeps "Tavik.log".
  Session(SharedState& state, MessageLog& log, EventPump& pump, PromptPort& prompt, const Clock& clock);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SharedState& state() { return m_state; }
  LogSink& log() { return m_log; }
  // The window's message log; null in a session over another log sink.
  MessageLog* messageLog() { return m_messageLog; }
  PromptPort& prompt() { return m_prompt; }
  EventPump& pump() { return m_pump; }
  LanSearch& lan() { return *m_lan; }
  const Clock& clock() const { return m_clock; }
  WordIndex& wordIndex() { return *m_wordIndex; }
  PersonalStore& personal() { return *m_personal; }
  StopWordsStore& stopWords() { return *m_stopWords; }
  ThesaurusStore& thesaurus() { return *m_thesaurus; }
  ConversionService& converter() { return *m_converter; }
  // Exists from ApplyStartValues on (its deposit choosers start at DepositDir).
  Options* options() { return m_options.get(); }
  // Exists from ApplyStartValues on (it asks the options which files to index).
  IndexCreation* indexCreation() { return m_indexCreation.get(); }

  // What a search reads and reports through, with `pump` as its event pump: the
  // stop-word test asks the stop-word store, a phrase candidate's text is read
  // as the conversion service's options say.
  SearchServices MakeSearchServices(EventPump& pump);
  // What the Results tab works through: the deposit is the options' once they
  // exist, else DepositDir's volume.
  ResultsServices MakeResultsServices(EventPump& pump);

  // The queries shown in the result tree, in tree order.
  std::vector<QueryRecord> Queries;

  // Taken before any step that opens a store: the lock of the setup directory
  // (the prefix the stores are named with), held until the session ends. Busy,
  // with the message to show, when another Tavik uses that directory (see
  // SetupDirLock).
  Status LockSetupDir(const QString& setupDir);

  // The steps of a start-up without a window: no log line, the caller reports.
  // Settles which setting names the word index: one given on the command line
  // or in the environment wins (a blank one too); with none given, the one kept
  // in SetupDir's personal store; with none kept (or a personal store that
  // cannot be read, which its own step reports), the store in SetupDir.
  void ChooseWordIndexSetting();
  // Opens the word index the setting names (ChooseWordIndexSetting first); the
  // reason when it cannot be used (NotFound only when ExistingOnly finds no store
  // file). Every start-up opens the word index here, so this is where its engine
  // is chosen.
  Status OpenWordIndexStore(StoreOpening opening);
  // Which word index the last OpenWordIndexStore chose, as the start-up log says
  // it: "Word index: shared, HOST/DB" or "Word index: SETUPDIR", followed by
  // where a setting came from (" (from --index)", " (from TAVIK_INDEX)" or
  // " (set in Options)").
  const QString& WordIndexLine() const { return m_wordIndexLine; }
  // The same for the personal store; fills nothing.
  Status OpenPersonalStore(StoreOpening opening);
  // Opens the stop-word store; false when it cannot be used (no word is then a
  // stop word).
  bool OpenStopWordsStore();
  // Makes the options and the index creation (once), and gives the options'
  // word index page the index in use and a Test that connects; ApplyStartValues
  // does too.
  void MakeEngines();
  // Gives the options the personal store (when it is open) and reads their
  // extension lists. Runs after MakeEngines.
  void LoadOptions();

  // The window's start-up steps, in the order the main window runs them; each
  // logs what fails in the window's words.
  // Opens the thesaurus store and closes it at once: true when it is there;
  // otherwise logs ThesaurusUnavailable.
  bool ProbeThesaurus();
  // Starts the conversion service; logs the two messages when it cannot run.
  bool LocateConverter();
  // Opens (creating when missing) the word index; logs when it fails.
  bool OpenWordIndex();
  // The start values of the shared state (everything but SetupDir, which the
  // command line decides); the working directory is the start-up directory.
  void ApplyStartValues();
  // Creates "Tavik.log" and the empty "Schema.txt" in OutputDir, emptying older
  // ones. Messages logged before this reach the panes only.
  void OpenLogFiles();
  // Opens the personal store (created when missing) and, when it opens, fills
  // the options' extension lists, loads the saved queries into Queries, reloads
  // the word index's sources, runs `showQueries` (the tree labels its results
  // from the sources as they were) and then prunes the vanished sources. Logs
  // when it fails.
  bool OpenPersonal(const std::function<void()>& showQueries = {});
  // Opens the stop-word store; logs when it fails, and StopWordsUnavailable.
  bool OpenStopWords();

  // Shutdown, in order: word index, stop words, conversion service, thesaurus
  // (when in use), "Schema.txt" and the log file. Failures are warnings.
  void Shutdown();
  // Closes "Schema.txt" and then the log file, each only when open.
  void CloseFiles();

 private:
  // True when the engine encrypts (checked once; logs when it does not).
  bool CipherActive();

  SharedState& m_state;
  LogSink& m_log;
  MessageLog* m_messageLog = nullptr;
  EventPump& m_pump;
  PromptPort& m_prompt;
  const Clock& m_clock;
  // Before the word index, which keeps a pointer to it.
  std::unique_ptr<WorkstationSources> m_workstation;
  std::unique_ptr<WordIndex> m_wordIndex;
  QString m_wordIndexLine;
  std::unique_ptr<PersonalStore> m_personal;
  std::unique_ptr<OptionsStore> m_optionsStore;
  std::unique_ptr<StopWordsStore> m_stopWords;
  std::unique_ptr<ThesaurusStore> m_thesaurus;
  std::unique_ptr<ConversionService> m_converter;
  std::unique_ptr<NetworkResourceLibrary> m_lanLibrary;
  std::unique_ptr<LanSearch> m_lan;
  std::unique_ptr<Options> m_options;
  std::unique_ptr<IndexCreation> m_indexCreation;
  SetupDirLock m_setupLock;
  QFile m_schema;
  bool m_cipherChecked = false;
  bool m_cipherActive = false;
};

}  // namespace tavik
