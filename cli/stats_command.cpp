// tavik-cli stats: how many words, sources and locations the word index holds.
// A missing word index is created, as the window does at start-up.
#include "cli/commands.h"
#include "cli/search_cli_support.h"
#include "common/ports.h"
#include "storage/word_index.h"

namespace tavik::cli {

int RunStats(Context& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "tavik-cli: stats takes no arguments\n";
    return kExitUsage;
  }
  // Store messages ("Creating Table ...") go to standard error so standard
  // output carries only the figures.
  ReadingSession reading(ctx);
  Session& session = reading.session;
  if (!OpenOrCreateWordIndex(ctx, session)) return kExitFailure;
  Result<WordIndexCounts> counts = session.wordIndex().Counts();
  if (!counts) {
    ctx.err << "tavik-cli: cannot count the word index: " << counts.status().message() << '\n';
    return kExitFailure;
  }
  ctx.out << "words: " << counts->words << '\n'
          << "sources: " << counts->sources << '\n'
          << "locations: " << counts->locations << '\n';
  return kExitOk;
}

}  // namespace tavik::cli
