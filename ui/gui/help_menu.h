// The Help menu's handlers: the help book in a browser window, the web site's
// pages in a modal browser window captioned "Contacting Orlendt", and the about
// box. The main window makes one HelpMenu and connects its actions to it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>

#include "browser/gui/browser_window.h"
#include "common/ports.h"
#include "ui/gui/about_dialog.h"
#include "ui/help_links.h"

class QAction;
class QWidget;

namespace tavik {

class HelpMenu final : public QObject {
  Q_OBJECT

 public:
  // `window` parents the windows opened from the menu. Settings (the site's
  // address, the help book's folder) are read from `env` at each click.
  HelpMenu(LogSink& log, PromptPort& prompt, QWidget* window,
           QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

  // Connects each action's triggered signal to its handler (null actions are
  // left alone).
  void Connect(QAction* mnuHelpOnline, QAction* mnuHelpOnlineFAQ, QAction* mnuHelpDownloadThesaurus,
               QAction* mnuHelpContactUs, QAction* mnuHelpAbout);

  // Opens the help book's contents in a browser window (not modal; one window,
  // brought to the front when already open). When the book cannot be found
  // the user is told so.
  void mnuHelpOnline_Click();
  // The web pages: each shows the browser window modal and returns when the
  // user closes it.
  void mnuHelpOnlineFAQ_Click() { ShowWebPage(WebPage::Faq); }
  void mnuHelpDownloadThesaurus_Click() { ShowWebPage(WebPage::DownloadThesaurus); }
  void mnuHelpContactUs_Click() { ShowWebPage(WebPage::ContactUs); }
  // Shows the about box (not modal; one box, brought to the front when open).
  void mnuHelpAbout_Click();

  // The open help-book window and about box, if any.
  BrowserWindow* HelpWindow() const { return m_helpWindow; }
  AboutDialog* AboutBox() const { return m_about; }

  // The help book's contents page; empty when it is not installed.
  QString HelpContents() const;
  // Replaces the folders searched for the help book (tests).
  void SetHelpDirs(const QStringList& dirs) { m_helpDirs = dirs; }

 private:
  void ShowWebPage(WebPage page);

  LogSink& m_log;
  PromptPort& m_prompt;
  QWidget* m_window;
  QProcessEnvironment m_env;
  QStringList m_helpDirs;  // empty: beside the program, then the build tree
  QPointer<BrowserWindow> m_helpWindow;
  QPointer<AboutDialog> m_about;
};

}  // namespace tavik
