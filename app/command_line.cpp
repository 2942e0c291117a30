#include "app/command_line.h"

#include <array>

namespace tavik {

QStringList SplitCommandLine(const QString& commandLine, int maxArgs) {
  QStringList args{QString()};
  bool inArgument = false;
  for (QChar c : commandLine) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      inArgument = false;
      continue;
    }
    if (!inArgument) {
      if (args.size() - 1 == maxArgs) break;
      args.append(QString());
      inArgument = true;
    }
    args.last().append(c);
  }
  return args;
}

QString ProcessCommandLine(const QStringList& argumentsWithoutProgram) {
  return argumentsWithoutProgram.join(QLatin1Char(' '));
}

namespace {

enum class Effect {
  None,
  CreateIndex,
  UseThesaurus,
  SearchDir,
  Query,
  SetupDir,
  OutputDir,
};

struct Option {
  const char* name;
  int values;
  Effect effect;
  int queryType = 0;
};

// In the order options are matched; the first match applies.
constexpr std::array kOptions{
    Option{"-nooverride", 0, Effect::None},
    Option{"-printfeatures", 0, Effect::None},
    Option{"-createindex", 0, Effect::CreateIndex},
    Option{"-usethesaurus", 0, Effect::UseThesaurus},
    Option{"-schemasonly", 0, Effect::None},
    Option{"-searchdir", 1, Effect::SearchDir},
    Option{"-andquery", 1, Effect::Query, kAllWords},
    Option{"-orquery", 1, Effect::Query, kAnyWords},
    Option{"-iphrasequery", 1, Effect::Query, kIntelligentPhrase},
    Option{"-ephrasequery", 1, Effect::Query, kExactPhrase},
    Option{"-sourcename", 1, Effect::None},
    Option{"-tablename", 1, Effect::None},
    Option{"-nfcv", 2, Effect::None},
    Option{"-setupdir", 1, Effect::SetupDir},
    Option{"-outdir", 1, Effect::OutputDir},
    Option{"-tdl", 1, Effect::None},
    Option{"-tdlagent", 1, Effect::None},
};

// Reads the options in order. With assignSetupDir false, "-setupdir" consumes
// its value and changes nothing.
void ReadOptions(const QStringList& args, SharedState& state,
                 const std::function<void(const QString&)>& reportUnknown, bool assignSetupDir) {
  state.IndexBusy = false;
  state.UseThesaurus = false;
  state.QueryType = 0;

  const int last = int(args.size()) - 1;
  int i = 1;
  while (i <= last) {
    const QString arg = args[i].toLower();
    const Option* match = nullptr;
    for (const Option& o : kOptions) {
      if (arg == QLatin1String(o.name)) {
        match = &o;
        break;
      }
    }
    if (!match) {
      reportUnknown(args[i]);
      ++i;
      continue;
    }
    // The query type is assigned before its value is asked for, so a query
    // option given last still sets the type.
    if (match->effect == Effect::Query) state.QueryType = match->queryType;
    if (i + match->values > last) return;
    const QString value = match->values > 0 ? args[i + 1] : QString();
    switch (match->effect) {
      case Effect::None:
        break;
      case Effect::CreateIndex:
        state.IndexBusy = true;
        break;
      case Effect::UseThesaurus:
        state.UseThesaurus = true;
        break;
      case Effect::SearchDir:
        state.SearchDir = value;
        break;
      case Effect::Query:
        state.QueryText = value;
        break;
      case Effect::SetupDir:
        if (assignSetupDir) state.SetupDir = value;
        break;
      case Effect::OutputDir:
        state.OutputDir = value;
        break;
    }
    i += 1 + match->values;
  }
}

}  // namespace

QString CommandLineSetupDir(const QStringList& args, const QString& startDir) {
  SharedState scratch;
  scratch.SetupDir = startDir;
  const auto ignore = [](const QString&) {};
  ReadOptions(args, scratch, ignore, true);
  return scratch.SetupDir;
}

void ReadCommandLineOptions(const QStringList& args, SharedState& state,
                            const std::function<void(const QString&)>& reportUnknown) {
  // Decided before anything is reported: reporting an unknown argument opens the
  // stores, and they must open where the whole line says, as the lock does.
  state.SetupDir = CommandLineSetupDir(args, state.SetupDir);
  ReadOptions(args, state, reportUnknown, false);
}

}  // namespace tavik
