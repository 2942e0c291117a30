// Help menu targets. The site address is user-supplied, so it is checked to be
// an http(s) address with a host before it is used.
#include "ui/help_links.h"

#include <QDir>
#include <QFileInfo>

namespace tavik {

QUrl SiteUrl(const QProcessEnvironment& env) {
  // Surrounding spaces are trimmed, so unset, empty and blank values all lead to the default.
  const QString value = env.value(QString::fromLatin1(kSiteUrlVariable)).trimmed();
  if (!value.isEmpty()) {
    // fromUserInput gives a bare host name the http scheme.
    const QUrl url = QUrl::fromUserInput(value);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      return url;
  }
  return QUrl(QString::fromLatin1(kDefaultSiteUrl));
}

QUrl WebPageUrl(WebPage page, const QUrl& site) {
  // Keeps only scheme, host and port. For example, port 9000 with path /some/where and a query
  // becomes port 9000 with path /tavik/faq.html.
  QUrl url = site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
  // A value outside the three cases returns the bare site address with no path.
  switch (page) {
    case WebPage::Faq:
      url.setPath(QStringLiteral("/tavik/faq.html"));
      break;
    case WebPage::DownloadThesaurus:
      url.setPath(QStringLiteral("/tavik/Thesaurus.html"));
      break;
    case WebPage::ContactUs:
      url.setPath(QStringLiteral("/"));
      break;
  }
  return url;
}

QStringList HelpBookDirs(const QString& programDir, const QStringList& extraDirs,
                         const QProcessEnvironment& env) {
  QStringList dirs;
  // An empty variable counts as unset.
  const QString fromEnv = env.value(QString::fromLatin1(kHelpDirVariable));
  if (!fromEnv.isEmpty()) dirs << fromEnv;
  // cleanPath folds the "..", so prefix/bin gives prefix/share/tavik/help.
  if (!programDir.isEmpty()) dirs << QDir::cleanPath(programDir + QStringLiteral("/../share/tavik/help"));
  // The list order is the search order, because FindHelpContents returns the first match.
  dirs << extraDirs;
  return dirs;
}

QString FindHelpContents(const QStringList& dirs) {
  for (const QString& dir : dirs) {
    // isFile rejects a folder named index.html. absoluteFilePath resolves a relative folder
    // against the current directory.
    const QFileInfo contents(QDir(dir), QString::fromLatin1(kHelpContentsPage));
    if (contents.isFile()) return contents.absoluteFilePath();
  }
  return {};
}

}  // namespace tavik
