// The browser window over QWebEngineView. Each window has its own off-the-record
// profile (nothing is written to disk) and a page that keeps local pages local
// by the NavigationPolicy: a file page may load other files, its remote
// resources are blocked, and its web links open in the desktop's browser.
#include "browser/gui/browser_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "common/native_files.h"

namespace tavik {

namespace {

// Blocks every remote request made on behalf of a local page (images, scripts,
// style sheets, frames).
class LocalPageGuard final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (IsRemoteUrl(info.requestUrl()) && info.firstPartyUrl().isLocalFile()) info.block(true);
  }
};

NavigationCause CauseOf(QWebEnginePage::NavigationType type) {
  switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
      return NavigationCause::Link;
    case QWebEnginePage::NavigationTypeTyped:
      return NavigationCause::Requested;
    case QWebEnginePage::NavigationTypeBackForward:
      return NavigationCause::BackForward;
    case QWebEnginePage::NavigationTypeReload:
      return NavigationCause::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
      return NavigationCause::Redirect;
    default:
      return NavigationCause::Other;
  }
}

// Navigates by the NavigationPolicy; what it sends outside goes to the
// window's handler.
class BrowserPage final : public QWebEnginePage {
 public:
  BrowserPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> openOutside)
      : QWebEnginePage(profile, parent), m_openOutside(std::move(openOutside)) {
    connect(this, &QWebEnginePage::urlChanged, this, [this] { m_policy.PageCommitted(); });
  }

  // A link that asked for a new window: opened here, under the same rule.
  void OpenFromLink(const QUrl& url) {
    if (Decide(url, NavigationCause::Link, true)) setUrl(url);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    return Decide(url, CauseOf(type), isMainFrame);
  }

  QWebEnginePage* createWindow(WebWindowType) override;

 private:
  // True when the page may load the address.
  bool Decide(const QUrl& url, NavigationCause cause, bool mainFrame) {
    const NavigationAction action = m_policy.Decide(url, this->url(), cause, mainFrame);
    if (action == NavigationAction::OpenOutside && m_openOutside) m_openOutside(url);
    return action == NavigationAction::Load;
  }

  NavigationPolicy m_policy;
  std::function<void(const QUrl&)> m_openOutside;
};

// Stands in for the new window a link asks for: hands its first address to the
// opener, so the page opens in this window and keeps its history.
class NewWindowForwarder final : public QWebEnginePage {
 public:
  explicit NewWindowForwarder(BrowserPage* opener)
      : QWebEnginePage(opener->profile(), opener), m_opener(opener) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (!isMainFrame || url.isEmpty() || url == QUrl(QStringLiteral("about:blank"))) return true;
    m_opener->OpenFromLink(url);
    deleteLater();
    return false;
  }

 private:
  BrowserPage* m_opener;
};

QWebEnginePage* BrowserPage::createWindow(WebWindowType) { return new NewWindowForwarder(this); }

QIcon ButtonIcon(const QString& key, const QStyle* style) {
  struct Icon {
    const char* key;
    const char* theme;
    QStyle::StandardPixmap fallback;
  };
  static const Icon kIcons[] = {
      {"Back", "go-previous", QStyle::SP_ArrowBack},
      {"Forward", "go-next", QStyle::SP_ArrowForward},
      {"Stop", "process-stop", QStyle::SP_BrowserStop},
      {"Refresh", "view-refresh", QStyle::SP_BrowserReload},
      {"Home", "go-home", QStyle::SP_DirHomeIcon},
      {"Search", "edit-find", QStyle::SP_FileDialogContentsView},
  };
  for (const Icon& i : kIcons)
    if (key == QLatin1String(i.key))
      return QIcon::fromTheme(QLatin1String(i.theme), style->standardIcon(i.fallback));
  return {};
}

}  // namespace

void PrepareWebEngine() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

const QStringList& BrowserWindow::ButtonKeys() {
  static const QStringList kKeys{QStringLiteral("Back"), QStringLiteral("Forward"),
                                 QStringLiteral("Stop"), QStringLiteral("Refresh"),
                                 QStringLiteral("Home"), QStringLiteral("Search")};
  return kKeys;
}

BrowserWindow::BrowserWindow(LogSink& log, QWidget* parent) : QDialog(parent), m_log(log) {
  setObjectName(QStringLiteral("frmViewResultBrowser"));
  setWindowTitle(tr("Result Browser"));
  setSizeGripEnabled(true);
  resize(800, 600);
  m_profile = new QWebEngineProfile(this);  // no storage name: off the record
  BuildControls();
}

BrowserWindow::~BrowserWindow() {
  // Hiding the dialog moves focus, which must not reach the handlers now; and
  // the page must go before its profile.
  cboAddress->blockSignals(true);
  delete WebBrowser;
  WebBrowser = nullptr;
}

void BrowserWindow::BuildControls() {
  tbToolBar = new QToolBar(this);
  tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
  tbToolBar->setAccessibleName(tr("Browser toolbar"));
  tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Shown in place of the buttons that no longer fit a narrow window.
  if (auto* more = tbToolBar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(tr("More toolbar buttons"));
  for (const QString& key : ButtonKeys()) {
    QAction* action = tbToolBar->addAction(ButtonIcon(key, style()), key);
    action->setObjectName(key);
    action->setToolTip(key);
    tbToolBar->widgetForAction(action)->setAccessibleName(key);
    connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    if (key == QLatin1String("Search")) m_searchAction = action;
  }
  // Nowhere to search until a search page is given.
  m_searchAction->setVisible(false);

  Label1 = new QLabel(tr("Address"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  cboAddress = new QComboBox(this);
  cboAddress->setObjectName(QStringLiteral("cboAddress"));
  cboAddress->setAccessibleName(tr("Address"));
  cboAddress->setEditable(true);
  // The keyboard lands in the box's own line edit, which does not share the
  // combo box's name.
  cboAddress->lineEdit()->setAccessibleName(tr("Address"));
  cboAddress->setInsertPolicy(QComboBox::NoInsert);
  cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  cboAddress->lineEdit()->installEventFilter(this);
  // The combo box also "activates" a listed address when the box merely loses
  // focus; only Enter and a choice from the list may navigate.
  disconnect(cboAddress->lineEdit(), &QLineEdit::editingFinished, nullptr, nullptr);
  Label1->setBuddy(cboAddress);
  connect(cboAddress, &QComboBox::activated, this, [this] { cboAddress_Click(); });

  cmdExit = new QPushButton(tr("Exit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->setAutoDefault(false);
  connect(cmdExit, &QPushButton::clicked, this, &BrowserWindow::cmdExit_Click);

  timTimer = new QTimer(this);
  timTimer->setObjectName(QStringLiteral("timTimer"));
  timTimer->setInterval(kTimerIntervalMs);
  connect(timTimer, &QTimer::timeout, this, &BrowserWindow::timTimer_Timer);

  WebBrowser = new QWebEngineView(this);
  WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
  WebBrowser->setAccessibleName(tr("Page"));
  // The view draws the page in a child widget made later, which takes the
  // keyboard; it is named when it arrives.
  WebBrowser->installEventFilter(this);
  auto* page = new BrowserPage(m_profile, WebBrowser,
                               [this](const QUrl& url) { (void)OpenInDesktopBrowser(url, m_launch, m_log); });
  page->setUrlRequestInterceptor(new LocalPageGuard(page));
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  WebBrowser->setPage(page);
  connect(WebBrowser, &QWebEngineView::loadStarted, this, [this] { m_busy = true; });
  connect(WebBrowser, &QWebEngineView::loadFinished, this, [this](bool ok) {
    m_busy = false;
    WebBrowser_DownloadComplete(ok);
  });

  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(Label1);
  addressRow->addWidget(cboAddress, 1);
  addressRow->addWidget(cmdExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tbToolBar);
  layout->addLayout(addressRow);
  layout->addWidget(WebBrowser, 1);
}

bool BrowserWindow::SetURL(const QString& address) {
  const QUrl url = AddressToUrl(address);
  if (!url.isValid() || (url.isLocalFile() && !PathExists(LocalPathOfUrl(url)))) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to set initial URL."), kOutputLog);
    return false;
  }
  Navigate(url);
  cboAddress->setEditText(address);
  if (m_homePage.isEmpty()) m_homePage = url;
  return true;
}

void BrowserWindow::SetSearchPage(const QUrl& url) {
  m_searchPage = url;
  m_searchAction->setVisible(url.isValid() && !url.isEmpty());
}

QString BrowserWindow::LocationName() const {
  const QString title = WebBrowser->title();
  return title.isEmpty() ? DisplayAddress(WebBrowser->url()) : title;
}

void BrowserWindow::Navigate(const QUrl& url) {
  m_busy = true;
  WebBrowser->load(url);
}

void BrowserWindow::RememberAddress(const QString& address) {
  if (!address.isEmpty() && cboAddress->findText(address) < 0) cboAddress->addItem(address);
}

void BrowserWindow::cboAddress_Click() {
  timTimer->start();
  const QUrl url = AddressToUrl(cboAddress->currentText());
  if (url.isValid()) Navigate(url);
}

void BrowserWindow::tbToolBar_ButtonClick(const QString& key) {
  timTimer->start();
  if (key == QLatin1String("Back")) {
    if (WebBrowser->history()->canGoBack()) {
      m_busy = true;
      WebBrowser->back();
    }
  } else if (key == QLatin1String("Forward")) {
    if (WebBrowser->history()->canGoForward()) {
      m_busy = true;
      WebBrowser->forward();
    }
  } else if (key == QLatin1String("Home")) {
    if (m_homePage.isValid()) Navigate(m_homePage);
  } else if (key == QLatin1String("Search")) {
    if (m_searchPage.isValid()) Navigate(m_searchPage);
  } else if (key == QLatin1String("Stop")) {
    timTimer->stop();
    WebBrowser->stop();
    m_busy = false;
    setWindowTitle(LocationName());
  } else {
    m_busy = true;
    WebBrowser->reload();
  }
}

void BrowserWindow::timTimer_Timer() {
  if (m_busy) {
    setWindowTitle(tr("Working..."));
    return;
  }
  timTimer->stop();
  setWindowTitle(LocationName());
}

void BrowserWindow::WebBrowser_DownloadComplete(bool ok) {
  setWindowTitle(LocationName());
  const QString address = DisplayAddress(WebBrowser->url());
  cboAddress->setEditText(address);
  if (ok) RememberAddress(address);
}

void BrowserWindow::cmdExit_Click() { close(); }

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WebBrowser && event->type() == QEvent::ChildPolished) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) static_cast<QWidget*>(child)->setAccessibleName(WebBrowser->accessibleName());
  }
  if (watched == cboAddress->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      cboAddress_Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavik
