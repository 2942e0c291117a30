// frmViewResultBrowser: a small web browser for HTML results and the help pages,
// with an address box, a toolbar and a busy caption. Local pages never reach the
// network: their remote links and resources are refused, and only an address the
// program or the user asks for is fetched.
#pragma once

#include <QDialog>
#include <QUrl>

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

// The address a text in the address box stands for: a path (absolute, or
// relative to the working directory) as a file URL, anything else as a URL,
// a bare host name as http. Empty when the text names nothing.
QUrl AddressToUrl(const QString& address);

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
  void SetHomePage(const QUrl& url) { m_homePage = url; }
  void SetSearchPage(const QUrl& url) { m_searchPage = url; }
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
  bool m_busy = false;
};

}  // namespace tavik
