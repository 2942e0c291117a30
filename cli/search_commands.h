// `tavik-cli search`, `senses` and `queries`: the Search button, the word-sense
// dialog's contents and the result tree, without a window.
#pragma once

#include "cli/cli.h"

namespace tavik::cli {

// search [--type all|any|iphrase|ephrase] [--max N | --ignore-max]
//        [--synonyms WORD=SYN1,SYN2 ...] [--ext EXT,...] [--size MINKB:MAXKB]
//        [--date FROM,TO] [--save] [--json] QUERY...
// One found location per line on standard output, the log on standard error.
// Exit 0 after a search (whatever it found), 1 when the stores cannot be opened
// or a message box refused the query, 2 on a usage error, 130 after Ctrl+C (the
// locations found until then are printed).
int RunSearchCommand(Context& ctx, const QStringList& args);

// senses WORD: the word's senses by part of speech, as the word-sense dialog
// shows them. Exit 1 when the thesaurus cannot be opened or lacks the word.
int RunSensesCommand(Context& ctx, const QStringList& args);

// queries: the saved queries and their results as the result tree shows them at
// start-up, a query's results indented below it.
int RunQueriesCommand(Context& ctx, const QStringList& args);

}  // namespace tavik::cli
