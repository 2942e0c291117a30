// tavik-cli index-server init: makes the shared word index's tables and indexes
// on the server named by --index, TAVIK_INDEX or the kept setting (as the first indexer with the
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
  ReadingSession reading(ctx);
  Session& session = reading.session;
  session.ChooseWordIndexSetting();
  if (reading.state.WordIndexSetting.isEmpty()) {
    ctx.err << "tavik-cli: index-server needs a server: --index CONNECTION, TAVIK_INDEX or the window's "
               "Options -> Word Index\n";
    return kExitUsage;
  }
  if (!OpenOrCreateWordIndex(ctx, session)) return kExitFailure;
  ctx.out << "-- The word index is ready " << WordIndexPlace(reading.state)
          << ". Grants to run as its owner:\n"
          << ServerGrants(writer, reader);
  return kExitOk;
}

}  // namespace tavik::cli
