// The window's indexing next to tavik-cli's on one corpus: the Create button of
// a real main window (offscreen unless a platform is chosen) and `tavik-cli
// index`, in one process, on fresh setup directories, alternating which goes
// first. The gap between them is what the window's log and event handling add.
// Usage: window_vs_cli CORPUS_DIR WORK_DIR STORES_DIR [RUNS]
// Prints one line per run and a last line of medians, "median window_s W cli_s C
// ratio R window_cpu_s ... cli_cpu_s ...".
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/gui/main_window.h"
#include "app/qt_event_pump.h"
#include "app/session.h"
#include "app/user_setup_dir.h"
#include "cli/cli.h"
#include "common/paths.h"
#include "options/clock.h"

namespace {

struct Seconds {
  double wall = 0;
  double cpu = 0;  // of the whole process, helper threads included
};

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times `work`: wall and CPU seconds.
template <typename Work>
Seconds Timed(Work&& work) {
  const double cpu = ProcessCpu();
  QElapsedTimer timer;
  timer.start();
  work();
  return {double(timer.nsecsElapsed()) / 1e9, ProcessCpu() - cpu};
}

// Nobody answers message boxes during a benchmark.
class OkPrompt final : public tavik::PromptPort {
 public:
  tavik::PromptAnswer Ask(const QString&, const QString&, tavik::PromptButtons, tavik::PromptIcon) override {
    return tavik::PromptAnswer::Ok;
  }
};

QString FreshDir(const QString& path, const QString& stores) {
  QDir(path).removeRecursively();
  if (const tavik::Status made = tavik::PrepareSetupDir(path, {stores}); !made.ok())
    std::fprintf(stderr, "window_vs_cli: %s\n", qPrintable(made.message()));
  return tavik::WithTrailingSlash(path);
}

Seconds WindowSeconds(const QString& corpus, const QString& setup) {
  QDir::setCurrent(setup);  // the log file and the schema file go to the start-up directory
  tavik::SharedState state;
  state.SetupDir = setup;
  tavik::QtEventPump pump;
  OkPrompt prompt;
  tavik::SystemClock clock;
  tavik::MessageLog log(pump);
  tavik::Session session(state, log, pump, prompt, clock);
  tavik::MainWindow window(session);
  log.SetView(&window);
  // Opening the stores is part of both sides' work (tavik-cli index opens them too).
  const Seconds opening = Timed([&] { window.Form_Initialize(); });
  window.show();
  QApplication::processEvents();
  window.SetDir1Path(corpus);
  window.tbsMF->setCurrentIndex(2);  // the Index tab: only the shown panel is enabled
  // The click runs the whole index creation before it returns.
  const Seconds indexing = Timed([&] { window.cmdCreate->click(); });
  window.Shutdown();
  return {opening.wall + indexing.wall, opening.cpu + indexing.cpu};
}

Seconds CliSeconds(const QString& corpus, const QString& setup) {
  QDir::setCurrent(setup);
  QFile logFile(setup + QStringLiteral("index.log"));
  logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QTextStream out(&logFile), err(&logFile);
  int rc = 0;
  const Seconds seconds = Timed([&] {
    rc = tavik::cli::Run({QStringLiteral("--setupdir"), setup, QStringLiteral("index"), corpus}, out, err);
  });
  if (rc != 0) std::fprintf(stderr, "window_vs_cli: tavik-cli index exited %d\n", rc);
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: window_vs_cli CORPUS_DIR WORK_DIR STORES_DIR [RUNS]\n");
    return 2;
  }
  const QString corpus = tavik::WithTrailingSlash(QDir(args[1]).absolutePath());
  const QString work = QDir(args[2]).absolutePath();
  const QString stores = QDir(args[3]).absolutePath();
  const int runs = args.size() > 4 ? std::max(1, args[4].toInt()) : 3;
  std::vector<Seconds> window, cli;
  for (int r = 0; r < runs; ++r) {
    const QString windowSetup = FreshDir(work + QStringLiteral("/window"), stores);
    const QString cliSetup = FreshDir(work + QStringLiteral("/cli"), stores);
    if (r % 2 == 0) {
      window.push_back(WindowSeconds(corpus, windowSetup));
      cli.push_back(CliSeconds(corpus, cliSetup));
    } else {
      cli.push_back(CliSeconds(corpus, cliSetup));
      window.push_back(WindowSeconds(corpus, windowSetup));
    }
    std::printf("run %d window_s %.3f cli_s %.3f window_cpu_s %.3f cli_cpu_s %.3f\n", r + 1,
                window.back().wall, cli.back().wall, window.back().cpu, cli.back().cpu);
    std::fflush(stdout);
  }
  auto median = [](const std::vector<Seconds>& v, double Seconds::*field) {
    std::vector<double> x;
    for (const Seconds& s : v) x.push_back(s.*field);
    return Median(x);
  };
  const double w = median(window, &Seconds::wall), c = median(cli, &Seconds::wall);
  std::printf("median window_s %.3f cli_s %.3f ratio %.3f window_cpu_s %.3f cli_cpu_s %.3f\n", w, c, w / c,
              median(window, &Seconds::cpu), median(cli, &Seconds::cpu));
  return 0;
}
