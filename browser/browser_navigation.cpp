// The result browser's navigation rule and the hand-over to the desktop's browser.
#include "browser/browser_navigation.h"

#include <QDir>
#include <QProcess>

#include "common/paths.h"

namespace tavik {

namespace {

bool IsMailAddress(const QUrl& url) { return url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0; }

}  // namespace

QUrl AddressToUrl(const QString& address) {
  const QString text = address.trimmed();
  if (text.isEmpty()) return {};
  if (HasEscapedBytes(text)) {
    // Only a path holds such text; the toolkit's guess would encode it as UTF-8.
    return LocalFileUrl(QDir::cleanPath(QDir::isAbsolutePath(text) ? text : StartupDirectory() + text));
  }
  return QUrl::fromUserInput(text, QDir::currentPath());
}

QString DisplayAddress(const QUrl& url) { return url.isLocalFile() ? LocalPathOfUrl(url) : url.toString(); }

QUrl LocalFileUrl(const QString& path) {
  if (!HasEscapedBytes(path)) return QUrl::fromLocalFile(path);
  return QUrl::fromEncoded("file://" + PathBytes(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString LocalPathOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return QString();
  return PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool IsRemoteUrl(const QUrl& url) {
  static const QStringList kRemoteSchemes{QStringLiteral("http"), QStringLiteral("https"),
                                          QStringLiteral("ftp"), QStringLiteral("ws"), QStringLiteral("wss")};
  return kRemoteSchemes.contains(url.scheme().toLower());
}

NavigationAction NavigationPolicy::Decide(const QUrl& target, const QUrl& current, NavigationCause cause,
                                          bool mainFrame) {
  // The web control cannot show a mail address; the desktop's mail program can,
  // when the user asked for it.
  if (IsMailAddress(target))
    return mainFrame && (cause == NavigationCause::Link || cause == NavigationCause::Requested)
               ? NavigationAction::OpenOutside
               : NavigationAction::Refuse;
  if (mainFrame && (cause == NavigationCause::Requested || cause == NavigationCause::BackForward ||
                    cause == NavigationCause::Reload)) {
    m_requested = true;
    return NavigationAction::Load;
  }
  if (mainFrame && cause == NavigationCause::Redirect && m_requested) return NavigationAction::Load;
  if (!IsRemoteUrl(target) || !current.isLocalFile()) return NavigationAction::Load;
  // A local page reaching for the web: a link the user clicked goes to the
  // desktop's browser; frames, forms and scripts get nothing.
  return mainFrame && cause == NavigationCause::Link ? NavigationAction::OpenOutside
                                                     : NavigationAction::Refuse;
}

ProgramLauncher DetachedLauncher() {
  return [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

bool OpenInDesktopBrowser(const QUrl& url, const ProgramLauncher& launch, LogSink& log) {
  const QString address = url.toString(QUrl::FullyEncoded);
  if (url.isValid() && !address.isEmpty() && launch && launch(QLatin1String(kDesktopOpener), {address}))
    return true;
  log.LogMessage(QStringLiteral("WARNING: Failed to open ") + url.toDisplayString() +
                     QStringLiteral(" in the desktop's web browser."),
                 kOutputLog);
  return false;
}

}  // namespace tavik
