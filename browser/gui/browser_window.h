// frmViewResultBrowser: a small web browser for HTML results and the help pages,
// with an address box, a toolbar and a busy caption. Local pages never reach the
// network: their remote resources are refused, their web links open in the
// desktop's browser, and only an address the program or the user asks for is
// fetched here.
#pragma once

#include <QDialog>
#include <QUrl>

#include "browser/browser_navigation.h"
#include "common/ports.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QWebEngineProfile;
class QWebEngineView;

namespace tavik {

// Sets what the web engine needs before the QApplication is made (shared GL
// contexts). Call it first in main.
void PrepareWebEngine();

class BrowserWindow final : public QDialog {
  Q_OBJECT

 public:
  // The toolbar's button keys, in toolbar order; each is also its tool tip.
  static const QStringList& ButtonKeys();
  // How often the busy caption is refreshed while a navigation runs.
  static constexpr int kTimerIntervalMs = 200;

  explicit BrowserWindow(LogSink& log, QWidget* parent = nullptr);
  ~BrowserWindow() override;

  // Navigates to `address` (a path or a URL) and puts it into the address box.
  // An empty address, one that makes no URL or a local file that does not exist
  // logs "WARNING: Failed to set initial URL." to the output log, navigates
  // nowhere and returns false. The page set first becomes the home page.
  bool SetURL(const QString& address);

  // Where "Home" and "Search" go; an empty URL makes the button do nothing.
  // "Search" is shown only while there is a search page.
  void SetHomePage(const QUrl& url) { m_homePage = url; }
  void SetSearchPage(const QUrl& url);
  QUrl SearchPage() const { return m_searchPage; }
  // How the desktop's browser is started for a web link of a local page.
  void SetProgramLauncher(ProgramLauncher launch) { m_launch = std::move(launch); }
  QUrl HomePage() const { return m_homePage; }

  // The control's busy flag: set from a navigation request until the page has
  // loaded, failed or been stopped.
  bool IsBusy() const { return m_busy; }
  // The page's title, or its address when it has none.
  QString LocationName() const;

  // Handlers, named after the controls.
  void cboAddress_Click();
  void tbToolBar_ButtonClick(const QString& key);
  void timTimer_Timer();
  void WebBrowser_DownloadComplete(bool ok);
  void cmdExit_Click();

  // Controls, named as their objectName.
  QToolBar* tbToolBar = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cboAddress = nullptr;
  QPushButton* cmdExit = nullptr;
  QTimer* timTimer = nullptr;
  QWebEngineView* WebBrowser = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void Navigate(const QUrl& url);
  void RememberAddress(const QString& address);

  LogSink& m_log;
  QWebEngineProfile* m_profile = nullptr;
  QUrl m_homePage;
  QUrl m_searchPage;
  QAction* m_searchAction = nullptr;
  ProgramLauncher m_launch = DetachedLauncher();
  bool m_busy = false;
};

}  // namespace tavik
