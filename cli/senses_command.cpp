// The senses subcommand: a word's senses from the thesaurus of the setup
// directory, by part of speech, each written as the word-sense dialog captions it.
#include "cli/search_cli_support.h"
#include "cli/search_commands.h"
#include "storage/thesaurus_store.h"
#include "thesaurus/sense_caption.h"

namespace tavik::cli {

int RunSensesCommand(Context& ctx, const QStringList& args) {
  const QString word = args.join(u' ').trimmed();
  if (word.isEmpty() || (args.size() == 1 && args.front().startsWith(QLatin1String("--")))) {
    ctx.err << "tavik-cli: senses needs one word\n";
    return kExitUsage;
  }
  ReadingSession reading(ctx);
  Session& session = reading.session;
  ThesaurusStore& store = session.thesaurus();
  if (!store.OpenThesaurusDb(ctx.setupDir)) {
    ctx.err << "tavik-cli: cannot open " << kThesaurusFileName << " in " << ctx.setupDir << '\n';
    return kExitFailure;
  }
  WordSenses senses;
  store.GetWordSenses(word, senses);
  store.CloseThesaurusDb();

  // The part-of-speech buttons' captions, in code order 1 to 4.
  const char* const kUsages[] = {"Noun", "Verb", "Adjective", "Adverb"};
  bool any = false;
  for (int type = kNoun; type <= kAdverb; ++type) {
    const QList<WordSense>* list = senses.ForType(type);
    if (!list || list->isEmpty()) continue;
    if (any) ctx.out << '\n';
    any = true;
    ctx.out << kUsages[type - 1] << ":\n";
    for (qsizetype i = 0; i < list->size(); ++i) ctx.out << SenseCaption(int(i) + 1, list->at(i)) << '\n';
  }
  if (!any) {
    ctx.err << "tavik-cli: " << word << " is not in the thesaurus\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tavik::cli
