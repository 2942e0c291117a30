// What the result browser does with an address: the text of its address box
// made into a URL, which navigations a page may make, and handing a web link
// to the desktop's own browser. A local page (a result, the help book) stays
// local: its links to the web open in the desktop's browser, everything else it
// asks of the network is refused, and remote pages load in the window only when
// the user or the program asks for them (address box, toolbar, SetURL).
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "common/ports.h"

namespace tavik {

// The address a text in the address box stands for: a path (absolute, or
// relative to the working directory) as a file URL, anything else as a URL,
// a bare host name as http. Empty when the text names nothing.
QUrl AddressToUrl(const QString& address);

// How the address box shows a URL: a local file as its path, anything else as
// the URL's text. AddressToUrl(DisplayAddress(url)) is url again.
QString DisplayAddress(const QUrl& url);
// The file URL of a path. A name that is not UTF-8 keeps its bytes as percent
// escapes of their own, so the page loaded is that file and no other.
QUrl LocalFileUrl(const QString& path);
// The path a file URL names, by the same rule; "" for any other URL.
QString LocalPathOfUrl(const QUrl& url);

// http, https, ftp, ws and wss: addresses a local page must not reach by itself.
bool IsRemoteUrl(const QUrl& url);

// What made a navigation, as the web control reports it.
enum class NavigationCause {
  Link,         // a link clicked, also one that asked for a new window
  Requested,    // the window asked: address box, SetURL, Home, Search
  BackForward,  // the history buttons
  Reload,
  Redirect,
  Other,  // a form, a script, a frame
};

enum class NavigationAction {
  Load,         // the window shows it
  Refuse,       // nothing happens
  OpenOutside,  // the desktop's browser (or mail program) gets it
};

// The navigation rule of one browser page. A redirect belongs to the
// navigation that caused it, so it loads while a navigation the window asked
// for is under way, that is until the next page is committed (PageCommitted).
class NavigationPolicy {
 public:
  // `current` is the address on show; `mainFrame` false for a frame inside it.
  NavigationAction Decide(const QUrl& target, const QUrl& current, NavigationCause cause, bool mainFrame);
  void PageCommitted() { m_requested = false; }

 private:
  bool m_requested = false;
};

// Starts a program with its arguments as they are (no shell), not waiting for
// it; false when it cannot be started.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
// The launcher of the running system (a detached process).
ProgramLauncher DetachedLauncher();

// The program that opens an address with the desktop's preferred application.
inline constexpr char kDesktopOpener[] = "xdg-open";

// Hands url to the desktop's browser: kDesktopOpener with the address as its
// one argument. When it cannot be started, logs "WARNING: Failed to open " +
// address + " in the desktop's web browser." to the output log and returns false.
bool OpenInDesktopBrowser(const QUrl& url, const ProgramLauncher& launch, LogSink& log);

}  // namespace tavik
