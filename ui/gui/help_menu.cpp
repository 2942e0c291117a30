// Help menu handlers. The help book is looked for beside the program and, when
// running from the build tree, in that tree's copy.
#include "ui/gui/help_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

#include "browser/gui/browser_window.h"
#include "ui/gui/about_dialog.h"

namespace tavik {

// The main window becomes the QObject parent, so the menu is deleted along with it. The
// environment is stored by value and is read again on every click, by HelpContents for the help
// folder and by SiteUrl for the site address.
HelpMenu::HelpMenu(LogSink& log, PromptPort& prompt, QWidget* window, QProcessEnvironment env)
    : QObject(window), m_log(log), m_prompt(prompt), m_window(window), m_env(env) {}

void HelpMenu::Connect(QAction* mnuHelpOnline, QAction* mnuHelpOnlineFAQ, QAction* mnuHelpDownloadThesaurus,
                       QAction* mnuHelpContactUs, QAction* mnuHelpAbout) {
  // Null actions are skipped. Each connection uses this menu as receiver, so Qt drops it once the
  // menu is destroyed.
  auto wire = [this](QAction* action, void (HelpMenu::*handler)()) {
    if (action) connect(action, &QAction::triggered, this, handler);
  };
  wire(mnuHelpOnline, &HelpMenu::mnuHelpOnline_Click);
  wire(mnuHelpOnlineFAQ, &HelpMenu::mnuHelpOnlineFAQ_Click);
  wire(mnuHelpDownloadThesaurus, &HelpMenu::mnuHelpDownloadThesaurus_Click);
  wire(mnuHelpContactUs, &HelpMenu::mnuHelpContactUs_Click);
  wire(mnuHelpAbout, &HelpMenu::mnuHelpAbout_Click);
}

QString HelpMenu::HelpContents() const {
  // Folders given through SetHelpDirs replace the whole search, including the environment variable
  // and the program's own folder.
  if (!m_helpDirs.isEmpty()) return FindHelpContents(m_helpDirs);
  // With no application object there is no program folder to ask for. The empty string then makes
  // HelpBookDirs leave out the installed location.
  const QString programDir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  // The build-tree folder comes from a compile-time macro and is searched last.
  return FindHelpContents(HelpBookDirs(programDir, {QStringLiteral(TAVIK_HELP_BUILD_DIR)}, m_env));
}

void HelpMenu::mnuHelpOnline_Click() {
  const QString contents = HelpContents();
  if (contents.isEmpty()) {
    m_prompt.Ask(QCoreApplication::applicationName(),
                 tr("The help book was not found. Reinstalling the program puts it back."), PromptButtons::Ok,
                 PromptIcon::Warning);
    return;
  }
  // m_helpWindow is a QPointer, so it turns null once the window deletes itself on close, and the
  // next click builds a new one. While the window is open, each click reuses it and only reloads
  // the contents page.
  if (!m_helpWindow) {
    m_helpWindow = new BrowserWindow(m_log, m_window);
    m_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The search page is set once, when the window is created.
    m_helpWindow->SetSearchPage(QUrl::fromLocalFile(contents));
  }
  m_helpWindow->setWindowTitle(tr("Tavik Help"));
  m_helpWindow->SetURL(contents);
  m_helpWindow->show();
  m_helpWindow->raise();
  m_helpWindow->activateWindow();
}

void HelpMenu::ShowWebPage(WebPage page) {
  // The window lives on the stack. exec() blocks until the user closes it, and the window is
  // destroyed on return, so nothing is kept between calls.
  BrowserWindow browser(m_log, m_window);
  const QString contents = HelpContents();
  // A missing help book leaves out only the search page; the web page is still shown.
  if (!contents.isEmpty()) browser.SetSearchPage(QUrl::fromLocalFile(contents));
  browser.setWindowTitle(QString::fromLatin1(kContactingCaption));
  browser.SetURL(WebPageUrl(page, SiteUrl(m_env)).toString());
  browser.exec();
}

void HelpMenu::mnuHelpAbout_Click() {
  // Uses the same QPointer and delete-on-close scheme as the help window, so only one about box
  // exists at a time.
  if (!m_about) {
    m_about = new AboutDialog(m_prompt, m_window);
    m_about->setAttribute(Qt::WA_DeleteOnClose);
  }
  m_about->show();
  m_about->raise();
  m_about->activateWindow();
}

}  // namespace tavik
