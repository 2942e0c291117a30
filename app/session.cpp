/*
 * Builds and runs the long-lived session. The constructors create the word index, the personal
 * store and the other stores, and wire them together in the order their members are declared. The
 * start-up steps open each store, check once whether the store engine encrypts, and log failures
 * through the session's log sink. MakeEngines creates the options and index creation once and
 * reuses them. The Make…Services methods hand out lambdas that refer to stores the session owns,
 * so those services must not outlive it. Shutdown clears the busy flags, closes each store and
 * finally the files.
 */
#include "app/session.h"

#include <QFileInfo>
#include <memory>

#include "app/personal_options_store.h"
#include "common/native_files.h"
#include "common/paths.h"
#include "common/program_files.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/convert/document_text.h"
#include "indexer/index_creation.h"
#include "lan/lan_search.h"
#include "lan/missing_mounts.h"
#include "lan/network_resources.h"
#include "lan/source_names.h"
#include "lan/source_probe.h"
#include "options/clock.h"
#include "options/options.h"
#include "options/volumes.h"
#include "storage/database.h"
#include "storage/personal_store.h"
#include "storage/stop_words_store.h"
#include "storage/thesaurus_store.h"
#include "storage/word_index.h"
#include "storage/word_index_location.h"

namespace tavik {

QString StoreFailureReason(const Status& error) {
  // Only a Corrupt error gets the store password hint; any other kind returns the engine's message
  // unchanged.
  if (error.kind() != ErrorKind::Corrupt) return error.message();
  return error.message() + QStringLiteral(" (is TAVIK_STORE_PASSWORD the password of this store?)");
}

namespace {

QString StoreUnavailable(const QString& setupDir, const char* fileName, const QString& consequence) {
  const QString name = QLatin1String(fileName);
  // The existence check chooses the wording: a file that is present gives "NAME in DIR cannot be
  // read", a missing one gives "No NAME in DIR". Either is followed by ": " and the consequence.
  const QString state = PathExists(setupDir + name)
                            ? name + QStringLiteral(" in ") + setupDir + QStringLiteral(" cannot be read")
                            : QStringLiteral("No ") + name + QStringLiteral(" in ") + setupDir;
  return QStringLiteral("WARNING: ") + state + QStringLiteral(": ") + consequence;
}

// A store that is there but cannot be opened is not a missing one, whatever
// the engine calls it: NotFound stays the answer for a missing file.
Status OpenFailure(const Status& error) {
  // Only the kind changes, from NotFound to IoError; the engine's message is kept.
  return error.kind() == ErrorKind::NotFound ? Status::Error(ErrorKind::IoError, error.message()) : error;
}

}  // namespace

QString StopWordsUnavailable(const QString& setupDir) {
  return StoreUnavailable(setupDir, kStopWordsFileName,
                          QStringLiteral("common words are indexed and searched like any other word."));
}

QString ThesaurusUnavailable(const QString& setupDir) {
  return StoreUnavailable(setupDir, kThesaurusFileName,
                          QStringLiteral("\"Use Thesaurus\" is not available."));
}

std::function<PathState(const QString&)> MountAwareSourceProbe() {
  // The MissingMounts object is held by a shared pointer, so every copy of the returned function
  // uses the same instance.
  auto missing = std::make_shared<MissingMounts>();
  return [missing](const QString& path) {
    // The inner lambda refers to the outer lambda's own copy of the pointer, which lives as long
    // as that function does.
    return ProbeSourcePath(path, [&missing](const QString& p) { return (*missing)(p); });
  };
}

Session::Session(SharedState& state, MessageLog& log, EventPump& pump, PromptPort& prompt, const Clock& clock)
    : Session(state, static_cast<LogSink&>(log), pump, prompt, clock) {
  // Set after the delegated constructor, so only this constructor lets OpenLogFiles and CloseFiles
  // manage "Tavik.log".
  m_messageLog = &log;
}

// Members are built in declaration order, which these initializers depend on: the personal store
// takes the already built word index, and LanSearch takes the already built share library.
// m_workstation stays empty until a shared index is opened.
Session::Session(SharedState& state, LogSink& log, EventPump& pump, PromptPort& prompt, const Clock& clock)
    : m_state(state),
      m_log(log),
      m_pump(pump),
      m_prompt(prompt),
      m_clock(clock),
      m_wordIndex(std::make_unique<WordIndex>(log)),
      m_personal(std::make_unique<PersonalStore>(log, *m_wordIndex)),
      m_optionsStore(std::make_unique<PersonalOptionsStore>(*m_personal)),
      m_stopWords(std::make_unique<StopWordsStore>()),
      m_thesaurus(std::make_unique<ThesaurusStore>()),
      m_converter(std::make_unique<ConversionService>()),
      m_lanLibrary(std::make_unique<MountedShareLibrary>()),
      m_lan(std::make_unique<LanSearch>(state, *m_lanLibrary, log, pump)) {
  m_wordIndex->SetPathProbe(MountAwareSourceProbe());
}

// Only the files are closed here; the stores are closed by Shutdown.
Session::~Session() { CloseFiles(); }

Status Session::LockSetupDir(const QString& setupDir) { return m_setupLock.Acquire(setupDir); }

bool Session::ProbeThesaurus() {
  const bool present = m_thesaurus->OpenThesaurusDb(m_state.SetupDir);
  // The store is opened only to see whether it is usable, and is closed at once.
  m_thesaurus->CloseThesaurusDb();
  if (!present) m_log.LogMessage(ThesaurusUnavailable(m_state.SetupDir), kOutputLog);
  return present;
}

bool Session::LocateConverter() {
  if (m_converter->LocateWord()) return true;
  m_log.LogMessage(QStringLiteral("ERROR: Failed to locate MS Word."), kOutputLog);
  m_log.LogMessage(QStringLiteral("Not all program features will be available."), kOutputLog);
  return false;
}

bool Session::CipherActive() {
  // Linked the wrong way, the engine would ignore the store password and write
  // the encrypted stores in the clear: refuse them then, and say why.
  if (!m_cipherChecked) {
    // Set before the check, so a failing engine is reported only once however often this is asked.
    m_cipherChecked = true;
    const Status cipher = CheckCipherActive();
    m_cipherActive = cipher.ok();
    if (!m_cipherActive)
      m_log.LogMessage(QStringLiteral("ERROR: The store engine does not encrypt: ") + cipher.message(),
                       kOutputLog);
  }
  return m_cipherActive;
}

SearchServices Session::MakeSearchServices(EventPump& pump) {
  // The lambdas capture references to stores this session owns, so the returned services are valid
  // only while the session lives.
  StopWordsStore& stopWords = *m_stopWords;
  ConversionService& converter = *m_converter;
  return SearchServices{m_state,
                        m_log,
                        pump,
                        m_prompt,
                        *m_wordIndex,
                        [&stopWords](const QString& word) { return stopWords.IsStopWord(word); },
                        [&converter](const QString& path) { return ExtractText(path, converter.Options()); }};
}

ResultsServices Session::MakeResultsServices(EventPump& pump) {
  StopWordsStore& stopWords = *m_stopWords;
  return ResultsServices{m_state,
                         m_log,
                         pump,
                         m_prompt,
                         *m_wordIndex,
                         *m_personal,
                         *m_converter,
                         Queries,
                         [&stopWords](const QString& word) { return stopWords.IsStopWord(word); },
                         [this]() -> QString {
                           // Before MakeEngines has created the options, the current drive is the
                           // volume root of DepositDir with a trailing slash added.
                           if (m_options) return m_options->GetCurrentDrive();
                           return VolumeRootOf(WithTrailingSlash(m_state.DepositDir));
                         },
                         [this](const QString& dir) {
                           // Without options, the deposit change goes straight to the shared
                           // state.
                           if (m_options)
                             m_options->ChooseDeposit(dir);
                           else
                             ChooseDepositDir(m_state, dir);
                         }};
}

namespace {

QString OriginNote(SharedState::IndexOrigin origin) {
  switch (origin) {
    case SharedState::IndexOrigin::Option:
      return QStringLiteral(" (from --index)");
    case SharedState::IndexOrigin::Environment:
      return QStringLiteral(" (from TAVIK_INDEX)");
    case SharedState::IndexOrigin::Stored:
      return QStringLiteral(" (set in Options)");
    case SharedState::IndexOrigin::None:
      break;
  }
  // IndexOrigin::None, or any other value, adds no note.
  return QString();
}

}  // namespace

void Session::ChooseWordIndexSetting() {
  // An origin already recorded wins even with a blank setting, as does a non-empty setting; in
  // either case the personal store is not read.
  if (m_state.WordIndexOrigin != SharedState::IndexOrigin::None || !m_state.WordIndexSetting.isEmpty())
    return;
  // A personal store that cannot be read says why when it is opened, a step
  // later; until then the store in SetupDir is the one the log line names.
  Result<QString> kept = m_personal->ReadWordIndexSetting(m_state.SetupDir);
  // A failed read or a blank kept value leaves the state untouched. Otherwise the trimmed value is
  // stored, so "  x " becomes "x".
  if (!kept.ok() || kept->trimmed().isEmpty()) return;
  m_state.WordIndexSetting = kept->trimmed();
  m_state.WordIndexOrigin = SharedState::IndexOrigin::Stored;
}

Status Session::OpenWordIndexStore(StoreOpening opening) {
  // The one place the word index's engine is chosen and opened.
  ChooseWordIndexSetting();
  Result<WordIndexLocation> location = ParseWordIndexLocation(m_state.WordIndexSetting);
  // A setting that cannot be parsed returns the parser's reason before anything is logged or
  // opened.
  if (!location.ok()) return location.status();
  if (location->IsServer()) {
    // A shared index names sources alike on every workstation and shows only
    // what this user may read here.
    if (!m_workstation) m_workstation = std::make_unique<WorkstationSources>();
    m_wordIndex->SetSharedView(m_workstation.get());
    m_wordIndex->Relocate(WordIndexEngine(*location), QString(), location->connection);
  } else {
    const QString path = m_state.SetupDir + QLatin1String(kWordIndexFileName);
    // ExistingOnly returns NotFound here, before m_wordIndexLine is updated, so the line still
    // names the previous choice.
    if (opening == StoreOpening::ExistingOnly && !PathExists(path))
      return Status::Error(ErrorKind::NotFound, QStringLiteral("no word index in ") + m_state.SetupDir);
  }
  // Built before the open, so OpenWordIndex can log which index was meant even when opening fails.
  m_wordIndexLine = WordIndexLogLine(*location, m_state.SetupDir) + OriginNote(m_state.WordIndexOrigin);
  if (m_options) m_options->wordIndex().lblWordIndexInUse = m_wordIndexLine;
  // A store that exists but cannot be opened is reported as IoError, never as NotFound.
  if (!m_wordIndex->OpenWordIndexDb(m_state.SetupDir)) return OpenFailure(m_wordIndex->LastError());
  return Status::Ok();
}

Status Session::OpenPersonalStore(StoreOpening opening) {
  const QString path = m_state.SetupDir + QLatin1String(kPersonalFileName);
  if (opening == StoreOpening::ExistingOnly && !QFileInfo::exists(path))
    return Status::Error(ErrorKind::NotFound, QStringLiteral("no personal store in ") + m_state.SetupDir);
  if (!m_personal->OpenPersonalDb(m_state.SetupDir)) return OpenFailure(m_personal->LastError());
  return Status::Ok();
}

bool Session::OpenWordIndex() {
  const bool cipher = CipherActive();
  // When the engine does not encrypt, the store is not opened at all; CipherActive has already
  // logged the reason.
  const bool opened = cipher && OpenWordIndexStore(StoreOpening::CreateWhenMissing).ok();
  // Named even when it fails to open, so that a server that is not there can be
  // traced to where it was set.
  if (!m_wordIndexLine.isEmpty()) m_log.LogMessage(m_wordIndexLine, kOutputLog);
  if (opened) return true;
  m_log.LogMessage(QStringLiteral("ERROR: failed to init WI db.  Could not load search queries."),
                   kOutputLog);
  // The engine's reason is added only when the cipher check passed; otherwise LastError would not
  // describe this failure.
  if (cipher)
    m_log.LogMessage(QStringLiteral("ERROR: ") + StoreFailureReason(m_wordIndex->LastError()), kOutputLog);
  return false;
}

void Session::ApplyStartValues() {
  const QString startDir = StartupDirectory();
  m_state.QueryText.clear();
  m_state.QueryType = kAllWords;
  m_state.UseThesaurus = false;
  m_state.SearchLAN = false;
  m_state.IgnoreMaxResults = false;
  // The result limit starts at 100 and is enforced, since IgnoreMaxResults is false.
  m_state.MaxResults = 100;
  m_state.SearchBusy = false;
  m_state.IndexBusy = false;
  m_state.SearchDir = startDir;
  m_state.DepositDir = startDir;
  // Converted documents go to the conversion service's private directory,
  // never to a directory others can write.
  m_state.TempDir = m_converter->IsWordAvailable() ? m_converter->WorkDir() : startDir;
  m_state.OutputDir = startDir;
  Queries.clear();
  // Runs last, so the options are created with the DepositDir just set.
  MakeEngines();
}

void Session::MakeEngines() {
  // Both engines are made once; later calls only refresh the word index label and the Test
  // function.
  if (!m_options) m_options = std::make_unique<Options>(m_state, m_log, m_clock);
  if (!m_indexCreation) {
    StopWordsStore& stopWords = *m_stopWords;
    m_indexCreation = std::make_unique<IndexCreation>(
        m_state, m_log, m_pump, m_prompt, *m_wordIndex,
        [&stopWords](const QString& word) { return stopWords.IsStopWord(word); }, *m_converter, *m_options,
        *m_lan);
  }
  m_options->wordIndex().lblWordIndexInUse = m_wordIndexLine;
  m_options->SetWordIndexTest(TryWordIndexSetting);
}

void Session::OpenLogFiles() {
  // Only a window session has a MessageLog, so only it creates "Tavik.log". A failure is logged as
  // a warning and reaches the panes only.
  if (m_messageLog && !m_messageLog->OpenLogFile(m_state.OutputDir))
    m_log.LogMessage(QStringLiteral("WARNING: Failed to create the log file in ") + m_state.OutputDir,
                     kOutputLog);
  const QString schema = m_state.OutputDir + QLatin1String(kSchemaFileName);
  // The schema file is truncated on every start, so it begins empty.
  if (!OpenFile(m_schema, schema, QIODevice::WriteOnly | QIODevice::Truncate).ok())
    m_log.LogMessage(QStringLiteral("WARNING: Failed to create ") + schema, kOutputLog);
}

bool Session::OpenPersonal(const std::function<void()>& showQueries) {
  const bool cipher = CipherActive();
  // When the engine does not encrypt, the store is left unopened and only the generic error is
  // logged.
  if (!cipher || !OpenPersonalStore(StoreOpening::CreateWhenMissing).ok()) {
    m_log.LogMessage(QStringLiteral("ERROR: Can not create Personal db link."), kOutputLog);
    if (cipher)
      m_log.LogMessage(QStringLiteral("ERROR: ") + StoreFailureReason(m_personal->LastError()), kOutputLog);
    return false;
  }
  // Options exist only after MakeEngines; without them the extension lists are not read.
  if (m_options) LoadOptions();
  // Failing to load the queries or reload the sources is logged but does not fail this step.
  if (!m_personal->LoadQueries(Queries))
    m_log.LogMessage(QStringLiteral("ERROR: ") + StoreFailureReason(m_personal->LastError()), kOutputLog);
  if (!m_wordIndex->LoadSources())
    m_log.LogMessage(QStringLiteral("ERROR: ") + StoreFailureReason(m_wordIndex->LastError()), kOutputLog);
  // Runs before PruneSources, so the tree labels its results from the sources before any are
  // removed.
  if (showQueries) showQueries();
  m_wordIndex->PruneSources();
  return true;
}

void Session::LoadOptions() {
  if (m_personal->IsOpen()) m_options->SetStore(m_optionsStore.get());
  m_options->InitFT();
}

bool Session::OpenStopWordsStore() { return m_stopWords->OpenStopWordsDb(m_state.SetupDir); }

bool Session::OpenStopWords() {
  if (OpenStopWordsStore()) return true;
  m_log.LogMessage(QStringLiteral("ERROR: Failed to initailize StopWord db."), kOutputLog);
  m_log.LogMessage(StopWordsUnavailable(m_state.SetupDir), kOutputLog);
  return false;
}

void Session::Shutdown() {
  // The busy flags are cleared before any store is closed.
  m_state.IndexBusy = false;
  m_state.SearchBusy = false;
  if (!m_wordIndex->CloseWordIndexDb())
    m_log.LogMessage(QStringLiteral("WARNING: Failed to close WordIndex db."), kOutputLog);
  if (!m_stopWords->CloseStopWordsDb())
    m_log.LogMessage(QStringLiteral("WARNING: Failed to close StopWords db."), kOutputLog);
  if (!m_converter->CloseWord())
    m_log.LogMessage(QStringLiteral("WARNING: Failed to close MS Word."), kOutputLog);
  // The thesaurus is closed only when it is in use, and UseThesaurus is then cleared.
  if (m_state.UseThesaurus) {
    m_thesaurus->CloseThesaurusDb();
    m_state.UseThesaurus = false;
  }
  CloseFiles();
  // The personal store closes last, after the log file, so its failure is not logged.
  m_personal->ClosePersonalDb();
}

void Session::CloseFiles() {
  // Called from both Shutdown and the destructor; the isOpen check skips a schema file that is
  // already closed.
  if (m_schema.isOpen()) m_schema.close();
  if (m_messageLog) m_messageLog->CloseLogFile();
}

}  // namespace tavik
