// The queries subcommand: the saved queries of the personal store, put into a
// result tree as start-up does, and printed in tree order with each query's
// results indented by two blanks below it.
#include "cli/search_cli_support.h"
#include "cli/search_commands.h"
#include "common/native_files.h"
#include "results/query_text.h"
#include "results/result_tree.h"
#include "results/tree_nodes.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik::cli {

int RunQueriesCommand(Context& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "tavik-cli: queries takes no arguments\n";
    return kExitUsage;
  }
  // Listing only reads: it takes no lock.
  ReadingSession reading(ctx);
  Session& session = reading.session;
  if (!OpenExistingWordIndex(ctx, session)) return kExitFailure;
  // Listing must not create the store: without it there is nothing saved.
  const Status opened = session.OpenPersonalStore(StoreOpening::ExistingOnly);
  if (opened.kind() == ErrorKind::NotFound) return kExitOk;
  if (!opened.ok()) {
    ctx.err << "tavik-cli: cannot open the personal store in " << ctx.setupDir << ": "
            << StoreFailureReason(opened) << '\n';
    return kExitFailure;
  }
  std::vector<QueryRecord>& queries = session.Queries;
  if (!session.personal().LoadQueries(queries)) {
    ctx.err << "tavik-cli: cannot read the saved queries in " << ctx.setupDir << ": "
            << StoreFailureReason(session.personal().LastError()) << '\n';
    return kExitFailure;
  }
  MemoryTree tree;
  ResultTree results(queries, tree, session.wordIndex(), session.personal(), reading.log);
  for (size_t i = 0; i < queries.size(); ++i) results.AddQueryNodes(queries[i], int(i) + 1);
  for (const TreeNode& node : tree.Nodes())
    ctx.out << (node.parentKey == kRootKey ? "" : "  ") << EscapeField(node.text) << '\n';
  return kExitOk;
}

}  // namespace tavik::cli
