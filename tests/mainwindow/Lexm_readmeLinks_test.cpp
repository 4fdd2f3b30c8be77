// Link clicks in the read-me view: the decision table on links as pages write them, and the
// view's behaviour for each kind, with the desktop's opener replaced by a recorder.
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "mainwindow/Lexm_readmeLinks.h"
#include "support/Lexm_fakeHost.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Only the exact "#MAINREADME" goes to the read-me. ".htm" pages in any case, whether relative, on
// a drive or as file URLs, are shown by the program, and ".txt" files are shown as plain text.
// http and mailto go to the desktop. ".html", a fragment after ".htm", https and ftp are left
// unhandled.
TEST(ReadmeLinkTable, EachLinkGoesWhereThePageRulesSay) {
  using L = tReadmeLink;
  const std::pair<const char *, tReadmeLink> cases[] = {
      {"#MAINREADME", L::mainReadme},
      {"#mainreadme", L::notHandled}, // exact match only; an anchor of the page
      {"#section2", L::notHandled},
      {"x.htm", L::htmlPage},
      {"X.HTM", L::htmlPage},
      {"..\\common\\x.htm", L::htmlPage},
      {"x.html", L::notHandled},
      {"n.txt", L::plainText},
      {"N.TXT", L::plainText},
      {"c:\\x.htm", L::htmlPage},
      {"file:///p.htm", L::htmlPage},
      {"FILE:///p.txt", L::plainText},
      {"file:///p.pdf", L::notHandled},
      {"dir.v2/readme", L::notHandled},
      {"x.htm#part", L::notHandled},
      {"http://example.org/a.htm", L::desktop},
      {"HTTP://EXAMPLE.ORG", L::desktop},
      {"https://example.org", L::notHandled},
      {"mailto:someone@example.org", L::desktop},
      {"ftp://example.org/x", L::notHandled},
      {"ab:x.htm", L::notHandled},
  };
  for (const auto &[link, expected] : cases)
    EXPECT_EQ(classifyReadmeLink(QString::fromLatin1(link)), expected) << link;
}

// The temporary tree mirrors the program's res folder. x.htm and n.txt sit in the language folder,
// while other.html sits only in res/common. "DocsMissing" gives the "<name> is missing" text shown
// for absent files.
class ReadmeLinks : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    resList().setLines({"DocsMissing= is missing"});
    translateGlobalTexts();
    ASSERT_TRUE(tmp.isValid());
    langFolder = tmp.path() + QStringLiteral("/res/english/");
    QDir().mkpath(langFolder);
    QDir().mkpath(tmp.path() + QStringLiteral("/res/common"));
    headerTplLines = {QStringLiteral("<!-- header -->")};
    write(QStringLiteral("res/english/x.htm"),
          "<html><body><p>Page X</p><a href=\"#MAINREADME\">back</a></body></html>");
    write(QStringLiteral("res/english/n.txt"), "<b>plain</b> text");
    write(QStringLiteral("res/common/other.html"), "<html><body><p>Other page</p></body></html>");
    // The callback counts how often the main read-me is asked for, and openExternal is replaced by
    // a recorder that reports success, so no desktop program is started.
    links = installReadmeLinks(&view, [this] { ++readmeShown; });
    links->openExternal = [this](const QUrl &url) {
      opened << url.toString();
      return true;
    };
    // Where the read-me page lives: its links resolve there.
    view.document()->setBaseUrl(QUrl::fromLocalFile(tmp.path() + QStringLiteral("/res/common/")));
    view.setHtml(QStringLiteral("<p>start</p>"));
  }
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }

  // An ASSERT failure here returns from this helper only, so the calling test goes on.
  void write(const QString &name, const QByteArray &bytes) {
    QFile f(tmp.path() + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Clicks the first link of the shown page with the mouse.
  void clickFirstLink() {
    // The view must be shown and exposed so the document has a layout and cursorRect gives real
    // coordinates.
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Walks every fragment of every block to the first anchor. The position one past the
    // fragment's start puts the click over the link text rather than on the edge before it.
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) {
          QTextCursor c(view.document());
          c.setPosition(it.fragment().position() + 1);
          const QPoint at = view.cursorRect(c).center();
          QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
          return;
        }
    FAIL() << "no link on the page";
  }

  QTemporaryDir tmp;
  QTextBrowser view;
  tReadmeLinks *links = nullptr;
  int readmeShown = 0;
  QStringList opened;
};

// Each of these returns true, meaning the program handled the link itself. The text file's markup
// is shown literally. A missing file shows the missing-file message rather than passing the link
// on.
TEST_F(ReadmeLinks, ProgramPagesAreShownByTheProgram) {
  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("#MAINREADME")));
  EXPECT_EQ(readmeShown, 1);

  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("X.HTM")));
  EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Page X")));

  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("n.txt")));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("<b>plain</b> text"));

  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("gone.txt")));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("gone.txt is missing"));
  EXPECT_TRUE(opened.isEmpty());
}

// https returns false from the table, so followLink, the view's own path, is what hands it to
// openExternal. The view keeps its "start" page throughout.
TEST_F(ReadmeLinks, MailAndWebLinksGoToTheDesktop) {
  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("http://example.org/")));
  EXPECT_TRUE(links->HtmlViewer1HotSpotClick(QStringLiteral("mailto:someone@example.org")));
  // Not ours to handle: the view hands it on as a browser would.
  EXPECT_FALSE(links->HtmlViewer1HotSpotClick(QStringLiteral("https://example.org/")));
  links->followLink(QStringLiteral("https://example.org/"));
  EXPECT_EQ(opened,
            (QStringList{"http://example.org/", "mailto:someone@example.org", "https://example.org/"}));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("start"));
}

// other.html is not in the table, so it is followed relative to the base URL in res/common. A
// missing page there also gets the "is missing" text.
TEST_F(ReadmeLinks, OtherLocalPagesAreFollowedBesideThePage) {
  EXPECT_FALSE(links->HtmlViewer1HotSpotClick(QStringLiteral("other.html")));
  links->followLink(QStringLiteral("other.html"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("Other page"));
  links->followLink(QStringLiteral("nowhere.html"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("nowhere.html is missing"));
  EXPECT_TRUE(opened.isEmpty());
}

// Once the view has followed other.html, a resolved "#MAINREADME" would carry that page's URL. The
// read-me is shown only because the handler receives the href exactly as the page wrote it.
TEST_F(ReadmeLinks, ClickedLinkReachesTheTableAsThePageWritesIt) {
  // A page followed by the view first, so the view would resolve "#MAINREADME" against it.
  links->followLink(QStringLiteral("other.html"));
  view.setHtml(QStringLiteral("<p><a href=\"#MAINREADME\">Back to the read-me</a></p>"));
  clickFirstLink();
  EXPECT_EQ(readmeShown, 1);

  view.setHtml(QStringLiteral("<p><a href=\"https://example.org/x\">web</a></p>"));
  clickFirstLink();
  EXPECT_EQ(opened, QStringList{"https://example.org/x"});
  // The view did not try to show the web page itself.
  EXPECT_EQ(view.toPlainText(), QStringLiteral("web"));
}

// Installing again on the same view returns the same handler, and the view no longer follows links
// by itself. A null view gives a null handler.
TEST_F(ReadmeLinks, InstalledOnce) {
  EXPECT_EQ(installReadmeLinks(&view, {}), links);
  EXPECT_FALSE(view.openLinks());
  EXPECT_EQ(installReadmeLinks(nullptr, {}), nullptr);
}

} // namespace
