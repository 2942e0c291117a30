// The result browser's navigation rule (which addresses load, which are refused
// and which go to the desktop's browser) and the hand-over itself, with a
// launcher that records instead of starting anything.
#include "browser/browser_navigation.h"

#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

using Cause = NavigationCause;
using Action = NavigationAction;

// The cases cover a plain ASCII name, a UTF-8 name with a blank and a '#', and names holding
// single bytes that are not valid UTF-8. Each byte must be percent-encoded as it stands and not
// replaced, and a literal '%' becomes %25.
TEST(LocalFileUrl, APathAndItsUrlNameTheSameBytes) {
  const struct {
    QByteArray path;
    const char* encoded;  // the URL as the web control gets it
  } cases[] = {
      {"/home/u/page.html", "file:///home/u/page.html"},
      {"/home/u/caf\xc3\xa9 #1.htm", "file:///home/u/caf%C3%A9%20%231.htm"},
      {"/home/u/caf\xe9.htm", "file:///home/u/caf%E9.htm"},
      {"/home/u/r\xe8sum\xe8 100%.htm", "file:///home/u/r%E8sum%E8%20100%25.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The path is built from the raw file-name bytes. The three checks then require that encoding
    // it, reading the path back from the URL, and passing the path through AddressToUrl all agree
    // on the same bytes.
    const QString path = PathFromBytes(c.path);
    const QUrl url = LocalFileUrl(path);
    EXPECT_EQ(url.toEncoded(), QByteArray(c.encoded));
    EXPECT_EQ(LocalPathOfUrl(url), path);
    EXPECT_EQ(AddressToUrl(path), url);
  }
  // A URL that is not a local file has no local path, so the result is an empty QString.
  EXPECT_EQ(LocalPathOfUrl(QUrl(QStringLiteral("https://example.org/a"))), QString());
}

TEST(NavigationPolicy, LocalPagesStayLocalAndTheirWebLinksGoToTheDesktop) {
  const QUrl local = QUrl::fromLocalFile(QStringLiteral("/home/u/result.html"));
  const QUrl web(QStringLiteral("https://example.org/page"));
  // In the table, a clicked main-frame link away from a local page goes to the desktop, as does a
  // mail link from any page. The same target reached by script, form, frame or redirect is
  // refused. Only a requested or back/forward navigation, a link on a web page, or a first page
  // with no current address loads.
  struct Case {
    const char* name;
    QUrl target;
    QUrl current;
    Cause cause;
    bool mainFrame;
    Action expected;
  } cases[] = {
      {"web link from a local page", web, local, Cause::Link, true, Action::OpenOutside},
      {"ftp link from a local page", QUrl(QStringLiteral("ftp://example.org/f")), local, Cause::Link, true,
       Action::OpenOutside},
      {"mail link", QUrl(QStringLiteral("mailto:a@example.org")), local, Cause::Link, true,
       Action::OpenOutside},
      {"mail link on a web page", QUrl(QStringLiteral("mailto:a@example.org")), web, Cause::Link, true,
       Action::OpenOutside},
      {"local link", QUrl::fromLocalFile(QStringLiteral("/home/u/b.html")), local, Cause::Link, true,
       Action::Load},
      {"anchor on the page", QUrl(local.toString() + QStringLiteral("#part")), local, Cause::Link, true,
       Action::Load},
      {"web frame in a local page", web, local, Cause::Other, false, Action::Refuse},
      {"web link inside a frame", web, local, Cause::Link, false, Action::Refuse},
      {"script or form to the web", web, local, Cause::Other, true, Action::Refuse},
      {"script to a mail address", QUrl(QStringLiteral("mailto:a@example.org")), local, Cause::Other, true,
       Action::Refuse},
      {"unrequested redirect to the web", web, local, Cause::Redirect, true, Action::Refuse},
      {"typed web address", web, local, Cause::Requested, true, Action::Load},
      {"back to a web page", web, local, Cause::BackForward, true, Action::Load},
      {"link on a web page", QUrl(QStringLiteral("https://example.org/other")), web, Cause::Link, true,
       Action::Load},
      {"first page", web, QUrl(), Cause::Other, true, Action::Load},
  };
  for (const Case& c : cases) {
    // A fresh policy for each case keeps an earlier Requested decision from letting a later
    // redirect through.
    NavigationPolicy policy;
    EXPECT_EQ(policy.Decide(c.target, c.current, c.cause, c.mainFrame), c.expected) << c.name;
  }
}

TEST(NavigationPolicy, ARedirectLoadsOnlyWhileARequestedNavigationIsUnderWay) {
  const QUrl local = QUrl::fromLocalFile(QStringLiteral("/home/u/result.html"));
  const QUrl web(QStringLiteral("https://example.org/moved"));
  NavigationPolicy policy;
  // The Requested decision opens a window in which redirects may load.
  ASSERT_EQ(policy.Decide(QUrl(QStringLiteral("https://example.org/")), local, Cause::Requested, true),
            Action::Load);
  EXPECT_EQ(policy.Decide(web, local, Cause::Redirect, true), Action::Load);
  // Committing the page closes that window, so the same redirect is now refused.
  policy.PageCommitted();
  EXPECT_EQ(policy.Decide(web, local, Cause::Redirect, true), Action::Refuse);
}

TEST(DesktopBrowser, GetsTheAddressAsOneArgumentOfTheOpener) {
  test::RecordingLog log;
  QStringList calls;
  // Each call is recorded as the program and its arguments joined by '|'. This lets the test see
  // how many arguments the address became.
  const ProgramLauncher record = [&](const QString& program, const QStringList& arguments) {
    calls << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
    return true;
  };
  // Blanks, quotes and shell characters stay inside the one argument.
  const QUrl url(QStringLiteral("https://example.org/a b?q='x';rm -rf ~&y=$(id)"));
  EXPECT_TRUE(OpenInDesktopBrowser(url, record, log));
  ASSERT_EQ(calls.size(), 1);
  // The address is handed over fully encoded, so blanks, quotes and '$' arrive as percent escapes
  // inside the single argument after the program name.
  EXPECT_EQ(calls[0], QStringLiteral("xdg-open|") + url.toString(QUrl::FullyEncoded));
  // Everything after the first '|' must parse back to the original URL.
  EXPECT_EQ(QUrl(calls[0].section(QLatin1Char('|'), 1)), url);
  // A successful hand-over logs nothing.
  EXPECT_TRUE(log.messages.empty());

  // When the launcher reports failure, OpenInDesktopBrowser returns false and logs one warning
  // naming the address.
  const ProgramLauncher missing = [](const QString&, const QStringList&) { return false; };
  EXPECT_FALSE(OpenInDesktopBrowser(QUrl(QStringLiteral("https://example.org/")), missing, log));
  EXPECT_EQ(log.Texts(kOutputLog),
            QStringList{QStringLiteral(
                "WARNING: Failed to open https://example.org/ in the desktop's web browser.")});
}

TEST(AddressToUrl, MakesPathsFileUrlsAndNamesWebAddresses) {
  EXPECT_EQ(AddressToUrl(QStringLiteral("  /tmp/a page.html ")),
            QUrl::fromLocalFile(QStringLiteral("/tmp/a page.html")));
  EXPECT_EQ(AddressToUrl(QStringLiteral("example.org")), QUrl(QStringLiteral("http://example.org")));
  EXPECT_EQ(AddressToUrl(QStringLiteral("https://example.org/x")),
            QUrl(QStringLiteral("https://example.org/x")));
  EXPECT_TRUE(AddressToUrl(QStringLiteral("   ")).isEmpty());
}

TEST(DisplayAddress, ShowsFilesAsPathsAndReadsBackAsTheSameUrl) {
  const struct {
    QUrl url;
    const char* shown;
  } cases[] = {
      {QUrl::fromLocalFile(QStringLiteral("/tmp/a page.html")), "/tmp/a page.html"},
      {QUrl(QStringLiteral("https://example.org/x?q=1")), "https://example.org/x?q=1"},
      {QUrl(QStringLiteral("mailto:someone@example.org")), "mailto:someone@example.org"},
  };
  for (const auto& c : cases) {
    // A file URL is shown as its plain path and other URLs as written.
    EXPECT_EQ(DisplayAddress(c.url), QString::fromUtf8(c.shown));
    // Reading the shown text back through AddressToUrl must give the same URL.
    EXPECT_EQ(AddressToUrl(DisplayAddress(c.url)), c.url) << c.shown;
  }
}

}  // namespace
}  // namespace tavik
