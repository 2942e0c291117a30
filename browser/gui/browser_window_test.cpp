// The browser window on real pages written by the test: the controls, SetURL
// and its warning, Enter in the address box, local links, the busy caption and
// Stop, and that a local page never reaches the network. A local TCP server that
// never answers stands in for a slow or remote site.
#include "browser/gui/browser_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include <memory>

#include "common/testsupport/test_support.h"
#include "ui/gui/testsupport/accessible_names.h"

namespace tavik {

namespace {

constexpr int kLoadTimeoutMs = 20000;

// Accepts connections and never answers, counting them.
class SilentServer {
 public:
  SilentServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++connections;
        s->setParent(&m_server);
      }
    });
    m_server.listen(QHostAddress::LocalHost);
  }
  QString Address(const QString& path = QStringLiteral("/")) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
  }
  int connections = 0;

 private:
  QTcpServer m_server;
};

}  // namespace

class BrowserWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  test::RecordingLog m_log;
  std::unique_ptr<BrowserWindow> m_window;
  QStringList m_launched;  // "program|argument|..." of every start of the desktop's browser

  QString WritePage(const QString& name, const QString& body) {
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
    f.write(body.toUtf8());
    return f.fileName();
  }

  // Waits for the next page load to end; true when it succeeded.
  bool LoadEnds(QSignalSpy& spy) {
    if (spy.isEmpty() && !spy.wait(kLoadTimeoutMs)) return false;
    return spy.takeFirst().at(0).toBool();
  }

  // Clicks the page until a load follows: the page takes input only once it has
  // been drawn, which the engine does not announce.
  bool ClickLoads(QPoint at, QSignalSpy& loads) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (QWidget* surface = m_window->WebBrowser->focusProxy())
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
      if (loads.wait(200)) return loads.takeFirst().at(0).toBool();
    }
    return false;
  }

  void TypeAddress(const QString& address) {
    m_window->cboAddress->lineEdit()->clear();
    QTest::keyClicks(m_window->cboAddress->lineEdit(), address);
    QTest::keyClick(m_window->cboAddress->lineEdit(), Qt::Key_Return);
  }

  QToolButton* Button(const QString& key) {
    for (QAction* a : m_window->tbToolBar->actions())
      if (a->objectName() == key) return qobject_cast<QToolButton*>(m_window->tbToolBar->widgetForAction(a));
    qFatal("no toolbar button %s", qPrintable(key));
  }

 private slots:
  void init() {
    m_log = test::RecordingLog{};
    m_window = std::make_unique<BrowserWindow>(m_log);
    m_launched.clear();
    m_window->SetProgramLauncher([this](const QString& program, const QStringList& arguments) {
      m_launched << (QStringList{program} + arguments).join(QLatin1Char('|'));
      return true;
    });
    m_window->show();
  }

  void cleanup() { m_window.reset(); }

  void controlsHaveTheirNamesCaptionsAndKeys() {
    QCOMPARE(m_window->objectName(), QStringLiteral("frmViewResultBrowser"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Result Browser"));
    QCOMPARE(m_window->findChild<QLabel*>("Label1")->text(), QStringLiteral("Address"));
    QCOMPARE(m_window->findChild<QPushButton*>("cmdExit")->text(), QStringLiteral("Exit"));
    QVERIFY(m_window->findChild<QWebEngineView*>("WebBrowser"));
    QVERIFY(m_window->findChild<QTimer*>("timTimer"));
    QVERIFY(!m_window->findChild<QComboBox*>("cboAddress")->accessibleName().isEmpty());
    QStringList keys;
    for (QAction* a : m_window->findChild<QToolBar*>("tbToolBar")->actions()) {
      keys << a->objectName();
      QCOMPARE(a->toolTip(), a->objectName());
      QCOMPARE(Button(a->objectName())->accessibleName(), a->objectName());
    }
    QCOMPARE(keys, QStringList({"Back", "Forward", "Stop", "Refresh", "Home", "Search"}));
  }

  void aScreenReaderCanNameEveryControl() {
    QVERIFY(test::AllControlsNamed(m_window.get()));
    QCOMPARE(test::AccessibleName(m_window->cboAddress->lineEdit()), QStringLiteral("Address"));
    QCOMPARE(test::AccessibleName(Button(QStringLiteral("Back"))), QStringLiteral("Back"));
    m_window->resize(120, m_window->height());  // the toolbar's overflow button appears
    QTest::qWait(0);
    QVERIFY(test::AllControlsNamed(m_window.get()));
  }

  void setUrlLoadsALocalPageAndLinksToOtherFilesWork() {
    const QString second = WritePage("second.html", "<title>Second</title><p>two</p>");
    // The link fills the top of the page, where the click lands; it asks for a
    // new window, which opens in this one.
    const QString first =
        WritePage("first.html",
                  "<title>First</title><body style='margin:0'>"
                  "<a href='second.html' target='_blank' style='display:block;height:300px'>next</a></body>");
    QSignalSpy loads(m_window->WebBrowser, &QWebEngineView::loadFinished);
    QVERIFY(m_window->SetURL(first));
    QCOMPARE(m_window->cboAddress->currentText(), first);
    QVERIFY(LoadEnds(loads));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First"));
    QCOMPARE(m_window->HomePage(), QUrl::fromLocalFile(first));

    QVERIFY(ClickLoads(QPoint(40, 40), loads));
    QCOMPARE(m_window->WebBrowser->url(), QUrl::fromLocalFile(second));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Second"));
    QCOMPARE(m_window->cboAddress->currentText(), second);
    QVERIFY(m_log.messages.empty());

    // Back returns to the first page, Forward to the second, Home to the first.
    const QStringList titles{"First", "Second", "First"};
    const QStringList keys{"Back", "Forward", "Home"};
    for (int i = 0; i < 3; ++i) {
      Button(keys[i])->click();
      QVERIFY(m_window->timTimer->isActive());
      QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), titles[i], kLoadTimeoutMs);
      QTRY_VERIFY(!m_window->timTimer->isActive());
      QVERIFY(!m_window->IsBusy());
    }
  }

  void setUrlWarnsWhenTheAddressNamesNothing() {
    for (const QString& bad : {QString(), QStringLiteral("   "), m_dir.filePath("missing.html")}) {
      m_log = test::RecordingLog{};
      QVERIFY(!m_window->SetURL(bad));
      QCOMPARE(m_log.Texts(kOutputLog), QStringList{"WARNING: Failed to set initial URL."});
    }
    QVERIFY(m_window->HomePage().isEmpty());
  }

  void enterInTheAddressBoxNavigatesAndKeepsTheAddress() {
    const QString one = WritePage("one.html", "<title>One</title>");
    const QString two = WritePage("two.html", "<p>no title</p>");
    QSignalSpy loads(m_window->WebBrowser, &QWebEngineView::loadFinished);
    QVERIFY(m_window->SetURL(one));
    QVERIFY(LoadEnds(loads));

    TypeAddress(two);
    QVERIFY(m_window->timTimer->isActive());
    QVERIFY(LoadEnds(loads));
    QCOMPARE(m_window->WebBrowser->url(), QUrl::fromLocalFile(two));
    // A page without a title is named by its address.
    QTRY_VERIFY(!m_window->timTimer->isActive());
    QVERIFY(m_window->windowTitle() != QLatin1String("Working..."));
    QVERIFY(m_window->windowTitle().contains(QLatin1String("two.html")));
    QVERIFY(m_window->cboAddress->findText(one) >= 0);
    QVERIFY(m_window->cboAddress->findText(two) >= 0);
    QVERIFY(m_window->isVisible());  // Enter is not the dialog's default button
  }

  void stopEndsTheWorkingCaptionAtOnce() {
    SilentServer slow;
    TypeAddress(slow.Address(QStringLiteral("/slow.html")));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Working..."));
    QVERIFY(m_window->IsBusy());

    Button("Stop")->click();
    QVERIFY(!m_window->IsBusy());
    QVERIFY(!m_window->timTimer->isActive());
    QVERIFY(m_window->windowTitle() != QLatin1String("Working..."));
    QTest::qWait(3 * BrowserWindow::kTimerIntervalMs);
    QVERIFY(m_window->windowTitle() != QLatin1String("Working..."));
  }

  void aLocalPageNeverReachesTheNetwork() {
    SilentServer remote;
    const QString page = WritePage(
        "remote.html", QStringLiteral("<title>Local</title>"
                                      "<img src='%1'><script src='%2'></script><iframe src='%3'></iframe>"
                                      "<a id='out' href='%4'>out</a>")
                           .arg(remote.Address("/img.png"), remote.Address("/s.js"), remote.Address("/frame"),
                                remote.Address("/link")));
    QSignalSpy loads(m_window->WebBrowser, &QWebEngineView::loadFinished);
    QVERIFY(m_window->SetURL(page));
    QVERIFY(LoadEnds(loads));
    // Its web link goes to the desktop's browser, not into this window.
    m_window->WebBrowser->page()->runJavaScript(QStringLiteral("document.getElementById('out').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(m_launched, QStringList{QStringLiteral("xdg-open|") + remote.Address("/link")},
                              kLoadTimeoutMs);
    QTest::qWait(500);
    QCOMPARE(remote.connections, 0);
    QCOMPARE(m_window->WebBrowser->url(), QUrl::fromLocalFile(page));

    // An address the user types is fetched.
    TypeAddress(remote.Address("/typed"));
    QTRY_VERIFY_WITH_TIMEOUT(remote.connections > 0, kLoadTimeoutMs);
    Button("Stop")->click();
  }

  void theSearchButtonShowsOnlyWhenThereIsASearchPage() {
    QAction* search = m_window->tbToolBar->findChild<QAction*>(QStringLiteral("Search"));
    QVERIFY(search);
    QVERIFY(!search->isVisible());
    const QString found = WritePage("search.html", "<title>Find</title>");
    m_window->SetSearchPage(QUrl::fromLocalFile(found));
    QVERIFY(search->isVisible());
    QTRY_VERIFY(Button("Search")->isVisible());  // the toolbar lays itself out again first
    Button("Search")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Find"), kLoadTimeoutMs);
    m_window->SetSearchPage(QUrl());
    QVERIFY(!search->isVisible());
  }

  void exitClosesTheWindow() {
    QVERIFY(m_window->isVisible());
    m_window->cmdExit->click();
    QVERIFY(!m_window->isVisible());
  }
};

}  // namespace tavik

int main(int argc, char* argv[]) {
  tavik::PrepareWebEngine();
  QApplication app(argc, argv);
  tavik::BrowserWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "browser_window_test.moc"
