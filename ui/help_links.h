// Where the Help menu leads: the pages of the maker's web site (its address a
// setting) and the help book shipped with the program. Settings come in as a
// process environment, so tests pass their own.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tavik {

// The web site's address is read from this variable; without it (or when it
// holds no usable http(s) address) the default is used.
inline constexpr char kSiteUrlVariable[] = "TAVIK_SITE_URL";
inline constexpr char kDefaultSiteUrl[] = "https://tavik.example.org/";

// The caption of the browser window while it shows a web page of the site.
inline constexpr char kContactingCaption[] = "Contacting Orlendt";

enum class WebPage {
  Faq,                // /tavik/faq.html
  DownloadThesaurus,  // /tavik/Thesaurus.html
  ContactUs,          // the site's root page
};

QUrl SiteUrl(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The page's address on `site`: the site's scheme, host and port with the
// page's path (any path of the site address itself is replaced).
QUrl WebPageUrl(WebPage page, const QUrl& site);

// The help book: a folder of HTML pages whose contents page is index.html.
// Looked for in $TAVIK_HELP_DIR, then beside an installed program
// (<program dir>/../share/tavik/help), then in the given extra folders.
inline constexpr char kHelpDirVariable[] = "TAVIK_HELP_DIR";
inline constexpr char kHelpContentsPage[] = "index.html";

QStringList HelpBookDirs(const QString& programDir, const QStringList& extraDirs,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The contents page of the first folder that holds one; empty when none does.
QString FindHelpContents(const QStringList& dirs);

}  // namespace tavik
