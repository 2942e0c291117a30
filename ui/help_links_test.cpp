// Help menu targets: the site address setting, the three page addresses, and
// finding the help book.
#include "ui/help_links.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

// With no name the result is an empty environment, not the system one, so the real variables never
// reach the code under test.
QProcessEnvironment Env(const QString& name = {}, const QString& value = {}) {
  QProcessEnvironment env;
  if (!name.isEmpty()) env.insert(name, value);
  return env;
}

// A null value means the variable is unset, unlike the empty string; both cases expect the
// default.
TEST(SiteUrl, SettingOrDefault) {
  struct Case {
    const char* value;
    const char* site;
  } cases[] = {
      {nullptr, "https://tavik.example.org/"},
      {"http://localhost:8080/", "http://localhost:8080/"},
      {"https://help.example.net", "https://help.example.net"},
      {"help.example.net", "http://help.example.net"},  // a bare host is a web address
      {"", "https://tavik.example.org/"},
      {"file:///etc/passwd", "https://tavik.example.org/"},  // not a web site
      {"http://", "https://tavik.example.org/"},
  };
  for (const Case& c : cases) {
    const QProcessEnvironment env = c.value ? Env(kSiteUrlVariable, c.value) : Env();
    // The streamed text names the failing case.
    EXPECT_EQ(SiteUrl(env).toString().toStdString(), c.site) << (c.value ? c.value : "(unset)");
  }
}

TEST(WebPageUrl, PathsOnTheSiteHost) {
  const QUrl site(QStringLiteral("https://tavik.example.org/"));
  EXPECT_EQ(WebPageUrl(WebPage::Faq, site).toString().toStdString(),
            "https://tavik.example.org/tavik/faq.html");
  EXPECT_EQ(WebPageUrl(WebPage::DownloadThesaurus, site).toString().toStdString(),
            "https://tavik.example.org/tavik/Thesaurus.html");
  EXPECT_EQ(WebPageUrl(WebPage::ContactUs, site).toString().toStdString(), "https://tavik.example.org/");
  // The page paths are absolute: a path or query in the setting does not carry over.
  const QUrl deep(QStringLiteral("http://127.0.0.1:9000/some/where?x=1#top"));
  // Path, query and fragment of the setting are all dropped; only host and port carry over.
  EXPECT_EQ(WebPageUrl(WebPage::Faq, deep).toString().toStdString(), "http://127.0.0.1:9000/tavik/faq.html");
  EXPECT_EQ(WebPageUrl(WebPage::ContactUs, deep).toString().toStdString(), "http://127.0.0.1:9000/");
}

// Builds a fake install prefix, a build tree and a custom folder in a temporary root.
TEST(HelpBook, SearchOrderAndContentsPage) {
  QTemporaryDir root;
  QDir r(root.path());
  ASSERT_TRUE(r.mkpath("prefix/bin"));
  ASSERT_TRUE(r.mkpath("prefix/share/tavik/help"));
  ASSERT_TRUE(r.mkpath("build/help"));
  ASSERT_TRUE(r.mkpath("custom"));
  const QString programDir = r.filePath("prefix/bin");

  const QStringList dirs =
      HelpBookDirs(programDir, {r.filePath("build/help")}, Env(kHelpDirVariable, r.filePath("custom")));
  EXPECT_EQ(dirs, QStringList({r.filePath("custom"), r.filePath("prefix/share/tavik/help"),
                               r.filePath("build/help")}));
  // All three folders exist, but none holds a contents page yet.
  EXPECT_TRUE(FindHelpContents(dirs).isEmpty());

  auto touch = [&](const QString& rel) {
    QFile f(r.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  // Each later step adds a page to a folder earlier in the search order, and that earlier folder
  // takes over.
  touch("build/help/index.html");
  EXPECT_EQ(FindHelpContents(dirs), r.filePath("build/help/index.html"));
  touch("prefix/share/tavik/help/index.html");
  EXPECT_EQ(FindHelpContents(dirs), r.filePath("prefix/share/tavik/help/index.html"));
  // The custom folder comes first, but its index.html is a directory and is passed over.
  ASSERT_TRUE(r.mkpath("custom/index.html"));  // a folder of that name is no page
  EXPECT_EQ(FindHelpContents(dirs), r.filePath("prefix/share/tavik/help/index.html"));

  // With no program folder, no extras and no variable, there is nothing to search.
  EXPECT_EQ(HelpBookDirs(QString(), {}, Env()), QStringList());
}

}  // namespace
}  // namespace tavik
