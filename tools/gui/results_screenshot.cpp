// Draws the main window on its Results tab with one query whose result is on
// show, keywords highlighted, and saves it as a PNG (for the documentation and
// for a look at the tab without a display). Runs on the offscreen platform in
// the setup directory it is given (the stores and the sample file are written
// there), or in a scratch one.
// Usage: tavik_results_screenshot OUT.png [SETUP_DIR]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/gui/main_window.h"
#include "app/message_log.h"
#include "app/qt_event_pump.h"
#include "app/session.h"
#include "browser/gui/browser_window.h"
#include "options/clock.h"
#include "results/gui/results_controller.h"
#include "storage/word_index.h"

namespace {

// Message boxes are answered without being shown.
class SilentPrompt final : public tavik::PromptPort {
 public:
  tavik::PromptAnswer Ask(const QString&, const QString&, tavik::PromptButtons, tavik::PromptIcon) override {
    return tavik::PromptAnswer::Ok;
  }
};

const char kSample[] =
    "Building a house of cards\n\n"
    "A house of cards stands as long as every card leans on the next. Builders of such houses "
    "start with a firm table, a fresh deck and no draught.\n\n"
    "The first storey is the hardest: two cards lean together, and a third lies flat across them. "
    "Each storey above rests on the cards below, so a single careless card brings the whole house down.";

}  // namespace

int main(int argc, char* argv[]) {
  tavik::PrepareWebEngine();
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("results-screenshot.png");
  const QString target = QFileInfo(out).absoluteFilePath();

  QTemporaryDir scratch;
  const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path());
  QDir::setCurrent(dir.path());
  tavik::SharedState state;
  state.SetupDir = dir.path() + QLatin1Char('/');
  tavik::QtEventPump pump;
  SilentPrompt prompt;
  tavik::SystemClock clock;
  tavik::MessageLog log(pump);
  tavik::Session session(state, log, pump, prompt, clock);
  tavik::MainWindow window(session);
  log.SetView(&window);
  window.Form_Initialize();

  QFile sample(dir.filePath(QStringLiteral("cards.txt")));
  if (!sample.open(QIODevice::WriteOnly)) return 1;
  sample.write(kSample);
  sample.close();
  bool changed = false;
  if (!session.wordIndex().AddOrUpdateSource(sample.fileName(), tavik::kFileTableName,
                                             QDateTime::currentDateTime(), changed))
    return 1;
  tavik::QueryRecord query;
  query.Query = QStringLiteral("[ house cards ]");
  query.Type = tavik::kAllWords;
  query.Words = {{QStringLiteral("hous"), {}}, {QStringLiteral("card"), {}}};
  query.Locations.push_back(
      {QString(), session.wordIndex().GetSourceId(sample.fileName(), tavik::kFileTableName), 0, 0});

  tavik::ResultsController* controller = window.results();
  controller->AddQueryNodes(query, int(session.Queries.size()));
  session.Queries.push_back(query);

  window.tbsMF_Click(1);
  window.resize(1100, 760);
  window.show();
  window.tv1->expandAll();
  window.tv1->setCurrentItem(
      window.tv1->findItems(session.Queries.back().Locations[0].Label, Qt::MatchExactly | Qt::MatchRecursive)
          .value(0));
  controller->tv1_DblClick();
  QApplication::processEvents();
  const bool saved = window.grab().save(target);
  window.Shutdown();
  return saved ? 0 : 1;
}
