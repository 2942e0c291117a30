/*
 * Parses tavik-cli's global options, picks the subcommand from a fixed table, and hands that
 * command a Context holding the setup directory, the two output streams and the word index
 * setting. Run reads the arguments left to right. Help and version answer at once, --setupdir and
 * --index each take the next argument, any other dash argument is a usage error, and the first
 * plain argument names the command. The word index setting starts from TAVIK_INDEX, --index
 * overrides it, and the origin records which of the two gave it. The per-user setup directory is
 * only worked out and prepared once a known command is found, so usage errors leave the disk
 * untouched.
 */
#include "cli/cli.h"

#include <QCoreApplication>
#include <QDir>

#include "app/session.h"
#include "app/user_setup_dir.h"
#include "cli/commands.h"
#include "cli/index_command.h"
#include "cli/search_commands.h"
#include "common/paths.h"
#include "storage/word_index_location.h"

namespace tavik::cli {

namespace {

// The command lines come from Commands(), so the help always lists exactly the table Run
// dispatches from. Each name plus its usage is padded to 46 columns before the summary.
void PrintHelp(QTextStream& out) {
  out << "Usage: tavik-cli [--setupdir DIR] [--index CONNECTION] COMMAND [ARGS]\n"
         "       tavik-cli --help | --version\n\n"
         "Options:\n"
         "  --setupdir DIR  directory of the stores (default: the per-user directory the\n"
         "                  desktop launcher uses, $XDG_DATA_HOME/tavik or\n"
         "                  ~/.local/share/tavik, made when missing)\n"
         "  --index CONNECTION\n"
         "                  a word index shared on a PostgreSQL server: a postgresql://\n"
         "                  URI, a conninfo string or service=NAME, or '' for the store\n"
         "                  in the setup directory (default: $TAVIK_INDEX, else the\n"
         "                  setting of the window's Options -> Word Index, else the\n"
         "                  store in the setup directory); passwords belong in\n"
         "                  ~/.pgpass or PGPASSWORD, never here\n"
         "  --help          show this help\n"
         "  --version       show the version\n\n"
         "Commands:\n";
  for (const Command& c : Commands())
    out << "  " << (c.name + QLatin1Char(' ') + c.usage).leftJustified(46) << c.summary << '\n';
}

}  // namespace

const std::vector<Command>& Commands() {
  // A function-local static builds the table once, on the first call, and every later call returns
  // the same vector. Its order is the order --help prints, and each run member is what Run calls
  // with the arguments after the name.
  static const std::vector<Command> commands{
      {QStringLiteral("index"), QStringLiteral("[--lan] [--] [DIR]"),
       QStringLiteral("index the documents and tables under DIR (or the LAN's shares)"), RunIndexCommand},
      {QStringLiteral("search"), QStringLiteral("[OPTIONS] QUERY..."),
       QStringLiteral("search the word index (options: search --help)"), RunSearchCommand},
      {QStringLiteral("senses"), QStringLiteral("WORD"),
       QStringLiteral("list a word's senses and synonyms from the thesaurus"), RunSensesCommand},
      {QStringLiteral("queries"), QString(), QStringLiteral("list the saved queries and their results"),
       RunQueriesCommand},
      {QStringLiteral("stats"), QString(),
       QStringLiteral("count the words, sources and locations of the word index"), RunStats},
      {QStringLiteral("setupdir"), QString(), QStringLiteral("print the setup directory in use"),
       RunSetupDirCommand},
      {QStringLiteral("index-server"), QStringLiteral("init [--writer ROLE] [--reader ROLE]"),
       QStringLiteral("make the shared index's tables (--index) and print the grants"),
       RunIndexServerCommand},
  };
  return commands;
}

// Copies the origin along with the setting, so a session can tell an explicit blank --index
// (origin Option) from no setting at all (origin None), although both carry an empty string.
void GiveWordIndex(const Context& ctx, SharedState& state) {
  state.WordIndexSetting = ctx.wordIndex;
  state.WordIndexOrigin = ctx.wordIndexOrigin;
}

// An empty setting means the store in the setup directory, giving for example "in
// /home/u/.local/share/tavik/". Any other setting passes through DisplayConnection before it is
// shown.
QString WordIndexPlace(const SharedState& state) {
  return state.WordIndexSetting.isEmpty() ? QStringLiteral("in ") + state.SetupDir
                                          : QStringLiteral("on ") + DisplayConnection(state.WordIndexSetting);
}

// Only reports the failure, with the session's own message. Choosing the exit code is left to the
// caller.
bool LockSetupDir(Context& ctx, Session& session) {
  const Status locked = session.LockSetupDir(ctx.setupDir);
  if (locked.ok()) return true;
  ctx.err << "tavik-cli: " << locked.message() << '\n';
  return false;
}

Installation ThisInstallation() {
  // When no QCoreApplication exists, the program directory cannot be asked for, so programDir
  // stays empty and storeDirs becomes an empty list.
  const QString programDir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  return {QProcessEnvironment::systemEnvironment(),
          programDir.isEmpty() ? QStringList() : InstalledStoreDirs(programDir)};
}

int Run(const QStringList& args, QTextStream& out, QTextStream& err) {
  return Run(args, out, err, ThisInstallation());
}

int Run(const QStringList& args, QTextStream& out, QTextStream& err, const Installation& installation) {
  QString setupDir;  // empty: the per-user directory
  // Trimming makes a blank or whitespace-only TAVIK_INDEX count as not given, so the origin stays
  // None.
  QString wordIndex = installation.env.value(QStringLiteral("TAVIK_INDEX")).trimmed();
  auto origin = wordIndex.isEmpty() ? SharedState::IndexOrigin::None : SharedState::IndexOrigin::Environment;
  int i = 0;
  // i outlives the loop and stops on the first argument that is not a global option, which is
  // taken as the command name. Options placed after the command are therefore left to the command.
  for (; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      PrintHelp(out);
      return kExitOk;
    }
    if (a == QLatin1String("--version")) {
      out << "tavik-cli " << TAVIK_VERSION << '\n';
      return kExitOk;
    }
    if (a == QLatin1String("--setupdir")) {
      if (i + 1 >= args.size()) {
        err << "tavik-cli: --setupdir needs a directory\n";
        return kExitUsage;
      }
      // WithTrailingSlash keeps the Context rule that setupDir ends in "/". A directory given here
      // is used as it is and is never prepared.
      setupDir = WithTrailingSlash(args[++i]);
      continue;
    }
    if (a == QLatin1String("--index")) {
      if (i + 1 >= args.size()) {
        err << "tavik-cli: --index needs a connection string\n";
        return kExitUsage;
      }
      // Unlike a blank TAVIK_INDEX, a blank value here is kept with origin Option. So --index ''
      // selects the store in the setup directory even when the environment or the kept setting
      // names a server.
      wordIndex = args[++i].trimmed();
      origin = SharedState::IndexOrigin::Option;
      continue;
    }
    // Checked only after the known options, so "-x", "--bogus" and even a lone "-" all fail here.
    if (a.startsWith(QLatin1Char('-'))) {
      err << "tavik-cli: unknown option " << a << " (see --help)\n";
      return kExitUsage;
    }
    break;
  }
  // Reached when args is empty or holds only global options, for example "--setupdir /tmp" with
  // nothing after it.
  if (i >= args.size()) {
    err << "tavik-cli: no command given (see --help)\n";
    return kExitUsage;
  }
  const QString name = args[i];
  for (const Command& c : Commands()) {
    if (c.name == name) {
      // Preparation happens only after the name matched, so an unknown command never creates the
      // per-user directory. A failure to prepare exits 1 rather than 2, because the arguments
      // themselves were valid.
      if (setupDir.isEmpty()) {
        setupDir = UserSetupDir(installation.env);
        if (const Status prepared = PrepareSetupDir(setupDir, installation.storeDirs); !prepared.ok()) {
          err << "tavik-cli: " << prepared.message() << '\n';
          return kExitFailure;
        }
      }
      Context ctx{setupDir, out, err, wordIndex, origin};
      // args.mid(i + 1) drops the command name, and the command's return value becomes the
      // program's exit code.
      return c.run(ctx, args.mid(i + 1));
    }
  }
  err << "tavik-cli: unknown command " << name << " (see --help)\n";
  return kExitUsage;
}

}  // namespace tavik::cli
