// Shared pieces of the search, senses and queries commands.
#include "cli/search_cli_support.h"

#include <atomic>
#include <csignal>

#include "app/session.h"
#include "common/native_files.h"

namespace tavik::cli {

// Used where a missing store is expected: CreateWhenMissing makes one, so the only failure
// reported is an open that fails, with the status message and the place WordIndexPlace names.
bool OpenOrCreateWordIndex(Context& ctx, Session& session) {
  const Status opened = session.OpenWordIndexStore(StoreOpening::CreateWhenMissing);
  if (opened.ok()) return true;
  ctx.err << "tavik-cli: cannot open the word index " << WordIndexPlace(session.state()) << ": "
          << opened.message() << '\n';
  return false;
}

namespace {
// Written by the SIGINT handler and read by ProcessEvents and Interrupted; each StopOnInterrupt
// constructor sets it back to false.
std::atomic<bool> g_searchInterrupted{false};
extern "C" void OnSearchInterrupt(int) { g_searchInterrupted.store(true); }
}  // namespace

// The unit is ignored; escaping keeps a message that holds line feeds on one line of standard
// error.
void StderrLog::LogMessage(const QString& message, int) { m_err << EscapeField(message) << '\n'; }

PromptAnswer StderrPrompt::Ask(const QString&, const QString& text, PromptButtons, PromptIcon) {
  ++shown;
  // Only "\r\n" pairs become a blank; the answer is Ok whatever buttons were offered, so every
  // question counts as accepted.
  m_err << "tavik-cli: " << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
  return PromptAnswer::Ok;
}

struct StopOnInterrupt::Saved {
  struct sigaction previous {};
};

// SA_RESETHAND puts SIGINT back to its default action once the handler has run, so the first
// Ctrl+C only sets the flag and a second one ends the process.
StopOnInterrupt::StopOnInterrupt(SharedState& state) : m_state(state), m_saved(std::make_unique<Saved>()) {
  g_searchInterrupted = false;
  struct sigaction action {};
  action.sa_handler = OnSearchInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &m_saved->previous);
}

// Restores the handler that was in place before, so Ctrl+C acts as it did before the search.
StopOnInterrupt::~StopOnInterrupt() { sigaction(SIGINT, &m_saved->previous, nullptr); }

void StopOnInterrupt::ProcessEvents() {
  // The flag stays set, so every later poll clears SearchBusy again.
  if (g_searchInterrupted.load(std::memory_order_relaxed)) m_state.SearchBusy = false;
}

bool StopOnInterrupt::Interrupted() const { return g_searchInterrupted.load(); }

QString EscapeField(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      // The backslash is doubled, so an escaped tab "\t" cannot be confused with a name that
      // already held a backslash and a "t", which comes out as "\\t".
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool OpenExistingWordIndex(Context& ctx, Session& session) {
  const Status opened = session.OpenWordIndexStore(StoreOpening::ExistingOnly);
  // ExistingOnly keeps a search from creating the store; NotFound alone gets the hint to run the
  // index command.
  if (opened.kind() == ErrorKind::NotFound) {
    ctx.err << "tavik-cli: no word index in " << ctx.setupDir << " (run tavik-cli index first)\n";
    return false;
  }
  if (!opened.ok()) {
    ctx.err << "tavik-cli: cannot open the word index " << WordIndexPlace(session.state()) << ": "
            << StoreFailureReason(opened) << '\n';
    return false;
  }
  return true;
}

}  // namespace tavik::cli
