// The Help menu: the shipped help book (every topic present, no broken local
// link) opened in a browser window, the web pages shown modal under "Contacting
// Orlendt" at the site from the setting (a local server that never answers),
// a missing help book, and the about box.
#include "ui/gui/help_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <memory>

#include "common/testsupport/test_support.h"

namespace tavik {

// Each test gets a fresh log, prompt and main window from init(), so prompts and log messages are
// counted per test.
class HelpMenuTest : public QObject {
  Q_OBJECT

 private:
  test::RecordingLog m_log;
  test::ScriptedPrompt m_prompt;
  std::unique_ptr<QWidget> m_window;
  QTcpServer m_site;  // accepts and never answers: pages stay "loading"

  // The environment holds only the site variable, which points at the silent local server. The
  // help-folder variable is therefore absent, and the real search falls back to beside the program
  // and then the build tree.
  std::unique_ptr<HelpMenu> Menu() {
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kSiteUrlVariable),
               QStringLiteral("http://127.0.0.1:%1/").arg(m_site.serverPort()));
    return std::make_unique<HelpMenu>(m_log, m_prompt, m_window.get(), env);
  }

 private slots:
  // Listens on any free loopback port. Menu() reads that port, so this must succeed before any
  // web-page test runs.
  void initTestCase() { QVERIFY(m_site.listen(QHostAddress::LocalHost)); }

  void init() {
    m_log = test::RecordingLog{};
    m_prompt = test::ScriptedPrompt{};
    m_window = std::make_unique<QWidget>();
    m_window->show();
  }

  // Deleting the main window also deletes any child windows that a test left open.
  void cleanup() { m_window.reset(); }

  // Uses the real search rather than SetHelpDirs, so it needs the book copied into the build tree.
  void theShippedHelpBookHasEveryTopicAndNoBrokenLink() {
    const QString contents = Menu()->HelpContents();
    QVERIFY2(!contents.isEmpty(), "the help book is not in the build tree");
    const QDir book = QFileInfo(contents).dir();
    for (const char* topic : {"index", "getting-started", "queries", "thesaurus", "results", "options",
                              "scheduling", "lan", "cli"})
      QVERIFY2(book.exists(QString::fromLatin1(topic) + ".html"), topic);

    // Captures an href or src value up to a quote or '#'. A fragment-only link gives an empty
    // target, which passes, and "page.html#x" is checked as page.html.
    const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"#]*)"));
    for (const QString& page : book.entryList({"*.html"})) {
      QFile f(book.filePath(page));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(f.readAll());
      QVERIFY2(html.contains(QLatin1String("<title>")), qPrintable(page));
      for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // A colon means a scheme such as http: or mailto:, that is, a link leading out of the
        // book.
        QVERIFY2(!target.contains(QLatin1Char(':')), qPrintable(page + ": leaves the book: " + target));
        QVERIFY2(target.isEmpty() || book.exists(target), qPrintable(page + ": broken link " + target));
      }
    }
  }

  void onlineHelpOpensTheBookInOneBrowserWindow() {
    // A throwaway book that holds only a contents page.
    QTemporaryDir dir;
    QFile index(dir.filePath("index.html"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("<title>Book</title><p>contents</p>");
    index.close();
    auto menu = Menu();
    menu->SetHelpDirs({dir.path()});
    menu->mnuHelpOnline_Click();
    BrowserWindow* help = menu->HelpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    // QTRY polls because the page loads asynchronously.
    QTRY_COMPARE(help->WebBrowser->url(), QUrl::fromLocalFile(index.fileName()));
    // The test expects the page's own title to replace the caption set on the click.
    QTRY_COMPARE(help->windowTitle(), QStringLiteral("Book"));

    menu->mnuHelpOnline_Click();
    QCOMPARE(menu->HelpWindow(), help);
    help->cmdExit->click();
    // The delete from WA_DeleteOnClose is deferred, so the test polls until the QPointer goes
    // null.
    QTRY_VERIFY(!menu->HelpWindow());  // closed windows are deleted
    QVERIFY(m_prompt.asked.isEmpty());
  }

  void aMissingHelpBookIsReported() {
    QTemporaryDir empty;
    auto menu = Menu();
    menu->SetHelpDirs({empty.path()});
    // No window may be created, and exactly one prompt is shown.
    menu->mnuHelpOnline_Click();
    QVERIFY(!menu->HelpWindow());
    QCOMPARE(m_prompt.asked.size(), 1);
  }

  // Each handler blocks in exec(), so the window is inspected and closed from a zero-delay timer
  // that fires inside the dialog's own event loop.
  void webPagesOpenModalAtTheSite() {
    struct Case {
      void (HelpMenu::*handler)();
      QString path;
    };
    const Case cases[] = {{&HelpMenu::mnuHelpOnlineFAQ_Click, "/tavik/faq.html"},
                          {&HelpMenu::mnuHelpDownloadThesaurus_Click, "/tavik/Thesaurus.html"},
                          {&HelpMenu::mnuHelpContactUs_Click, "/"}};
    for (const Case& c : cases) {
      auto menu = Menu();
      QString caption, address;
      bool modal = false;
      QTimer::singleShot(0, this, [&] {
        auto* browser = qobject_cast<BrowserWindow*>(QApplication::activeModalWidget());
        // If no modal BrowserWindow is up yet, nothing is recorded, and the empty caption then
        // fails the comparison below.
        if (!browser) return;
        caption = browser->windowTitle();
        address = browser->cboAddress->currentText();
        modal = browser->isModal();
        browser->cmdExit->click();
      });
      (menu.get()->*c.handler)();  // returns once the window is closed
      QCOMPARE(caption, QStringLiteral("Contacting Orlendt"));
      QCOMPARE(address, QStringLiteral("http://127.0.0.1:%1%2").arg(m_site.serverPort()).arg(c.path));
      QVERIFY(modal);
    }
    // The log must stay empty across all three pages.
    QVERIFY(m_log.messages.empty());
  }

  void aboutShowsOneBoxNotModal() {
    auto menu = Menu();
    QAction about(QStringLiteral("&About"));
    // Only the about action is wired; the null ones are skipped by Connect.
    menu->Connect(nullptr, nullptr, nullptr, nullptr, &about);
    about.trigger();
    QPointer<AboutDialog> box = menu->AboutBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    about.trigger();
    QCOMPARE(menu->AboutBox(), box.data());
    box->cmdOK->click();
    // box is a QPointer and goes null once the deferred delete runs.
    QTRY_VERIFY(!box);
  }
};

}  // namespace tavik

int main(int argc, char* argv[]) {
  // Called before the QApplication is constructed.
  tavik::PrepareWebEngine();
  QApplication app(argc, argv);
  // The missing-book prompt uses the application name as its caption.
  QApplication::setApplicationName(QStringLiteral("Tavik"));
  tavik::HelpMenuTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "help_menu_test.moc"
