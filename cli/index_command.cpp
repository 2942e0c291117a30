// The index subcommand: the session of the window without a window, its stores
// opened as at start-up (a missing word index or personal store is created), the
// options' extension lists, and IndexCreation::Create, the same code as the
// Create button.
#include "cli/index_command.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <csignal>

#include "app/session.h"
#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/index_creation.h"
#include "options/clock.h"
#include "options/options.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik::cli {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

// Ctrl+C sets a flag for the duration of one command; a second Ctrl+C ends the
// program at once (the word index then rolls its open batch back on the next open).
class InterruptGuard {
 public:
  InterruptGuard() {
    g_interrupted = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previous);
  }
  ~InterruptGuard() { sigaction(SIGINT, &m_previous, nullptr); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction m_previous {};
};

// The event pump of a program without events: where the window would handle a
// click on Abort, an interrupt clears IndexBusy.
class InterruptPump final : public EventPump {
 public:
  explicit InterruptPump(SharedState& state) : m_state(state) {}
  void ProcessEvents() override {
    if (g_interrupted.load(std::memory_order_relaxed)) m_state.IndexBusy = false;
  }

 private:
  SharedState& m_state;
};

// Control characters (a newline in a file name) would break the one-line-per-message
// output; they are shown as "?".
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'?';
  return text;
}

class PrintingLog final : public LogSink {
 public:
  // On a terminal each line is shown as it comes; into a pipe or file they are
  // buffered. Progress goes to err only when showProgress.
  PrintingLog(QTextStream& out, QTextStream& err, bool lineByLine, bool showProgress)
      : m_out(out), m_err(err), m_lineByLine(lineByLine), m_showProgress(showProgress) {
    m_sinceProgress.start();
  }
  void LogMessage(const QString& message, int) override {
    ClearProgress();
    m_out << OneLine(message) << '\n';
    if (m_lineByLine) m_out.flush();
  }
  void ProgressStart(int) override {}
  void ProgressShow(const QString& text, int) override {
    if (!m_showProgress || m_sinceProgress.elapsed() < 100) return;
    m_sinceProgress.restart();
    m_out.flush();
    m_err << '\r' << text << "\x1b[K";
    m_err.flush();
    m_progressShown = true;
  }
  void LogSeparator() override {
    ClearProgress();
    m_out << QString(40, u'-') << '\n';
  }
  void ClearLog(int) override {}
  void Finish() {
    ClearProgress();
    m_out.flush();
  }

 private:
  void ClearProgress() {
    if (!m_progressShown) return;
    m_err << "\r\x1b[K";
    m_err.flush();
    m_progressShown = false;
  }
  QTextStream& m_out;
  QTextStream& m_err;
  bool m_lineByLine;
  bool m_showProgress;
  bool m_progressShown = false;
  QElapsedTimer m_sinceProgress;
};

// Message boxes have no one to answer them: the text goes to standard error.
class PrintingPrompt final : public PromptPort {
 public:
  explicit PrintingPrompt(QTextStream& err) : m_err(err) {}
  PromptAnswer Ask(const QString&, const QString& text, PromptButtons, PromptIcon) override {
    m_err << "tavik-cli: " << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
    return PromptAnswer::Ok;
  }

 private:
  QTextStream& m_err;
};

bool IsTerminal(QTextStream& stream, int fd) { return stream.device() != nullptr && ::isatty(fd) == 1; }

}  // namespace

int RunIndexCommand(Context& ctx, const QStringList& args) {
  bool lan = false;
  QString dir;
  bool onlyDirectory = false;  // after "--" a name that starts with "-" is a directory
  for (const QString& a : args) {
    if (!onlyDirectory && a == QLatin1String("--")) {
      onlyDirectory = true;
    } else if (!onlyDirectory && a == QLatin1String("--lan")) {
      lan = true;
    } else if (!onlyDirectory && a.startsWith(u'-') && dir.isEmpty() && a != QLatin1String("-")) {
      ctx.err << "tavik-cli: index: unknown option " << a << '\n';
      return kExitUsage;
    } else if (dir.isEmpty()) {
      dir = a;
    } else {
      ctx.err << "tavik-cli: index: more than one directory given\n";
      return kExitUsage;
    }
  }
  SharedState state;
  state.SetupDir = ctx.setupDir;
  GiveWordIndex(ctx, state);
  state.SearchDir =
      dir.isEmpty()
          ? StartupDirectory()
          : WithTrailingSlash(QDir::cleanPath(QDir::isAbsolutePath(dir) ? dir : StartupDirectory() + dir));
  state.TempDir = StartupDirectory();
  state.OutputDir = StartupDirectory();
  state.DepositDir = StartupDirectory();
  state.SearchLAN = lan;
  if (!lan && !IsDirectoryPath(state.SearchDir)) {
    ctx.err << "tavik-cli: index: not a directory: " << dir << '\n';
    return kExitUsage;
  }

  PrintingLog log(ctx.out, ctx.err, IsTerminal(ctx.out, STDOUT_FILENO), IsTerminal(ctx.err, STDERR_FILENO));
  InterruptPump pump(state);
  PrintingPrompt prompt(ctx.err);
  SystemClock clock;
  Session session(state, log, pump, prompt, clock);
  // Index is the command that makes the stores, so it makes their folder too: a
  // new --setupdir must not end with nothing indexed for want of a personal store.
  if (const QString folder = QFileInfo(ctx.setupDir + QStringLiteral("Personal.mdb")).absolutePath();
      !IsDirectoryPath(folder) && !MakeDirectories(folder)) {
    ctx.err << "tavik-cli: index: cannot make the setup directory " << folder << '\n';
    return kExitFailure;
  }
  if (!LockSetupDir(ctx, session)) return kExitFailure;

  if (const Status opened = session.OpenWordIndexStore(StoreOpening::CreateWhenMissing); !opened.ok()) {
    log.Finish();
    ctx.err << "tavik-cli: cannot open the word index " << WordIndexPlace(state) << ": "
            << StoreFailureReason(opened) << '\n';
    return kExitFailure;
  }
  log.LogMessage(session.WordIndexLine(), kOutputLog);
  if (!session.OpenStopWordsStore()) log.LogMessage(StopWordsUnavailable(state.SetupDir), kOutputLog);
  const Status personal = session.OpenPersonalStore(StoreOpening::CreateWhenMissing);
  if (!personal.ok())
    log.LogMessage(QStringLiteral("WARNING: ") + StoreFailureReason(personal) +
                       QStringLiteral(": the default extension lists are used."),
                   kOutputLog);
  session.MakeEngines();
  session.LoadOptions();
  if (!personal.ok())
    session.options()->UseExtensionLists(DefaultAvailableExtensions(), DefaultIndexExtensions());
  {
    InterruptGuard interrupts;
    session.indexCreation()->Create();
  }
  log.Finish();
  if (!session.converter().IsWordAvailable()) return kExitFailure;
  if (g_interrupted) return 130;
  // The index log names files, not the store: a batch the word index could not
  // write (a full disk, a store made read-only) must not end with status 0.
  if (const Status& error = session.wordIndex().LastError(); !error.ok()) {
    ctx.err << "tavik-cli: index: the word index could not be written completely: " << error.message()
            << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tavik::cli
