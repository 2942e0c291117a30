// tavik-cli index-server init: makes the shared word index's tables and indexes
// on the server named by --index or TAVIK_INDEX (as the first indexer with the
// right would), then prints the grants a database administrator runs so that
// the indexers may write and the searchers only read.
#include "cli/commands.h"
#include "cli/search_cli_support.h"
#include "storage/postgres_schema.h"
#include "storage/word_index.h"

namespace tavik::cli {

int RunIndexServerCommand(Context& ctx, const QStringList& args) {
  QString writer = QStringLiteral("tavik_index");
  QString reader = QStringLiteral("tavik_search");
  if (args.isEmpty() || args[0] != QLatin1String("init")) {
    ctx.err << "tavik-cli: index-server init [--writer ROLE] [--reader ROLE]\n";
    return kExitUsage;
  }
  for (qsizetype i = 1; i < args.size(); ++i) {
    const bool known = args[i] == QLatin1String("--writer") || args[i] == QLatin1String("--reader");
    if (!known || i + 1 >= args.size()) {
      ctx.err << "tavik-cli: index-server init [--writer ROLE] [--reader ROLE]\n";
      return kExitUsage;
    }
    (args[i] == QLatin1String("--writer") ? writer : reader) = args[i + 1];
    ++i;
  }
  if (ctx.wordIndex.isEmpty()) {
    ctx.err << "tavik-cli: index-server needs a server: --index CONNECTION or TAVIK_INDEX\n";
    return kExitUsage;
  }
  ReadingSession reading(ctx);
  Session& session = reading.session;
  if (!OpenOrCreateWordIndex(ctx, session)) return kExitFailure;
  ctx.out << "-- The word index is ready " << WordIndexPlace(ctx) << ". Grants to run as its owner:\n"
          << ServerGrants(writer, reader);
  return kExitOk;
}

}  // namespace tavik::cli
