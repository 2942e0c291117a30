// The queries subcommand: the saved queries of the personal store, put into a
// result tree as start-up does, and printed in tree order with each query's
// results indented by two blanks below it.
#include <QFileInfo>

#include "app/session.h"
#include "cli/search_cli_support.h"
#include "cli/search_commands.h"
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
  StderrLog log(ctx.err);
  WordIndex index(log);
  if (!OpenExistingWordIndex(ctx, index)) return kExitFailure;
  // Listing must not create the store: without it there is nothing saved.
  if (!QFileInfo::exists(ctx.setupDir + QStringLiteral("Personal.mdb"))) return kExitOk;
  PersonalStore personal(log, index);
  if (!personal.OpenPersonalDb(ctx.setupDir)) {
    ctx.err << "tavik-cli: cannot open the personal store in " << ctx.setupDir << ": "
            << StoreFailureReason(personal.LastError()) << '\n';
    return kExitFailure;
  }
  std::vector<QueryRecord> queries;
  if (!personal.LoadQueries(queries)) {
    ctx.err << "tavik-cli: cannot read the saved queries in " << ctx.setupDir << ": "
            << StoreFailureReason(personal.LastError()) << '\n';
    return kExitFailure;
  }
  MemoryTree tree;
  ResultTree results(queries, tree, index, personal, log);
  for (size_t i = 0; i < queries.size(); ++i) results.AddQueryNodes(queries[i], int(i) + 1);
  for (const TreeNode& node : tree.Nodes())
    ctx.out << (node.parentKey == kRootKey ? "" : "  ") << EscapeField(node.text) << '\n';
  return kExitOk;
}

}  // namespace tavik::cli
