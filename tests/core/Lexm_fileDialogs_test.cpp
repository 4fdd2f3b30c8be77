/*
 * Tests that turn platform file filters into Qt's filter strings, answer open, save and folder
 * dialogs through a replaceable hook instead of a window, and load HTML help pages into a
 * QTextBrowser. The hook test records each request it is handed and puts the previous hook back at
 * its end. The help-page fixture points the global language folder and header template at a
 * temporary tree and moves the current folder elsewhere; TearDown restores all three, so the
 * program's globals stay as the other tests expect them.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(FileDialogs, FilterConversion) {
  struct tCase {
    const char *platform;
    const char *qt;
  };
  // A "|" pair of name and patterns becomes "Name (patterns)", pairs are joined by ";;" and the
  // ";" between patterns becomes a space; blanks around patterns go; a filter with no "|" passes
  // through unchanged; a name that already names its patterns gets them a second time.
  const tCase cases[] = {
      {"Plugin|*.esp;*.esm", "Plugin (*.esp *.esm)"},
      {"Strings|*.strings;*.dlstrings;*.ilstrings|All|*.*",
       "Strings (*.strings *.dlstrings *.ilstrings);;All (*.*)"},
      {"Script (*.pex)|*.pex", "Script (*.pex) (*.pex)"},
      {"*.xml", "*.xml"},
      {"Xml| *.xml ; ", "Xml (*.xml)"},
      {"", ""},
  };
  for (const tCase &k : cases)
    EXPECT_EQ(qtFileFilter(QString::fromUtf8(k.platform)), QString::fromUtf8(k.qt)) << k.platform;
}

TEST(FileDialogs, HookAnswersInsteadOfAWindow) {
  QList<tFileDialogRequest> asked;
  QString answer = QStringLiteral("/data/Skyrim_English.strings");
  // The hook captures answer by reference, so changing answer between calls changes what the next
  // dialog returns; previous is kept to be restored at the end.
  const tFileDialogHook previous = setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return answer;
  });
  EXPECT_EQ(
      openDialog(QStringLiteral("Open"), QStringLiteral("/data"), QString(), QStringLiteral("S|*.strings")),
      answer);
  answer = QStringLiteral("/out/x.xml");
  EXPECT_EQ(saveDialog(QStringLiteral("Save"), QStringLiteral("/out"), QStringLiteral("x.xml"),
                       QStringLiteral("X|*.xml")),
            answer);
  ASSERT_EQ(asked.size(), 2);
  // Each request carries which dialog was asked for and its filter and file name as the caller
  // gave them.
  EXPECT_EQ(asked[0].kind, tFileDialogRequest::open);
  EXPECT_EQ(asked[0].filter, QStringLiteral("S|*.strings"));
  EXPECT_EQ(asked[1].kind, tFileDialogRequest::save);
  EXPECT_EQ(asked[1].fileName, QStringLiteral("x.xml"));

  // The folder dialog gives one trailing separator, or the start folder when cancelled.
  answer = QStringLiteral("/games/Data//");
  // The doubled separator in the answer is cut to one.
  EXPECT_EQ(browseFolder(QStringLiteral("Pick"), QStringLiteral("/start/")), QStringLiteral("/games/Data/"));
  answer.clear();
  // An empty answer stands for a cancelled dialog: the start folder comes back.
  EXPECT_EQ(browseFolder(QStringLiteral("Pick"), QStringLiteral("/start/")), QStringLiteral("/start/"));
  EXPECT_EQ(openDialog(QStringLiteral("Open"), QString(), QString(), QString()), QString());
  setFileDialogHook(previous);
}

namespace {

class HelpPageTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  // These three are captured when the fixture is built, before SetUp changes them.
  QString savedLangFolder = langFolder;
  QStringList savedHeader = headerTplLines;
  QString savedCwd = QDir::currentPath();

  void SetUp() override {
    QDir(tmp.path()).mkpath(QStringLiteral("res/English"));
    QDir(tmp.path()).mkpath(QStringLiteral("res/Common"));
    QDir(tmp.path()).mkpath(QStringLiteral("elsewhere"));
    langFolder = tmp.path() + QStringLiteral("/res/English/");
    headerTplLines = {QStringLiteral("<html><head><title>HeaderMark</title></head>")};
    // The page names its image by a relative path, so the image is found only if the page's base
    // URL is its own folder.
    write(QStringLiteral("res/Common/vkbreadme.htm"),
          "<body><p>ReadmeBody</p><img src=\"pic.png\"></body></html>");
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(tmp.path() + QStringLiteral("/res/Common/pic.png"));
    // Start somewhere else, as a program started from a shell would.
    QDir::setCurrent(tmp.path() + QStringLiteral("/elsewhere"));
  }
  // Puts back the current folder and both globals, so the temporary tree is not used by later
  // tests.
  void TearDown() override {
    QDir::setCurrent(savedCwd);
    langFolder = savedLangFolder;
    headerTplLines = savedHeader;
  }
  void write(const QString &rel, const QByteArray &bytes) {
    QFile f(tmp.path() + u'/' + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

} // namespace

TEST_F(HelpPageTest, ReadmeResolvesAgainstTheLanguageFolderAndKeepsTheCurrentFolder) {
  const QString cwd = QDir::currentPath();
  QTextBrowser viewer;
  // The read-me's name as the program writes it, in other letter case than the folder.
  loadHtmlPage(QStringLiteral("..\\common\\vkbreadme.htm"), &viewer);

  // Loading the page must leave the current folder as it was.
  EXPECT_EQ(QDir::currentPath(), cwd);
  EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("ReadmeBody")));
  EXPECT_EQ(viewer.documentTitle(), QStringLiteral("HeaderMark"));
  const QString pageFolder = tmp.path() + QStringLiteral("/res/Common/");
  // The base URL ends in a separator; without it, relative resources would resolve against "res/"
  // rather than "res/Common/".
  EXPECT_EQ(viewer.document()->baseUrl(), QUrl::fromLocalFile(pageFolder));
  // The page's own image is found beside it.
  const QVariant image = viewer.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")));
  EXPECT_TRUE(image.isValid() && !image.isNull());
  // Forward slashes and a lower-case "common" resolve the same way, against the language folder's
  // parent, to the folder as it is spelled on disk.
  EXPECT_EQ(helpPagePath(QStringLiteral("../common/vkbreadme.htm")),
            pageFolder + QStringLiteral("vkbreadme.htm"));
}

TEST_F(HelpPageTest, MissingPageShowsItsNameAndTheMissingText) {
  QTextBrowser viewer;
  loadHtmlPage(QStringLiteral("..\\common\\nothere.htm"), &viewer);
  // The viewer shows the name exactly as given, backslashes and all, followed by the missing-page
  // text.
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("..\\common\\nothere.htm") + globalTexts().txtDocsMissing);
  loadHtmlPage(QStringLiteral("x.htm"), nullptr); // no viewer: nothing happens
}

TEST_F(HelpPageTest, AbsoluteAndFileUrlNamesAreTakenAsTheyAre) {
  write(QStringLiteral("elsewhere/page.htm"), "<p>Elsewhere</p>");
  const QString absolute = tmp.path() + QStringLiteral("/elsewhere/page.htm");
  QTextBrowser viewer;
  loadHtmlPage(absolute, &viewer);
  EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("Elsewhere")));
  // A file URL is turned back into the local path it names.
  EXPECT_EQ(helpPagePath(QUrl::fromLocalFile(absolute).toString()), absolute);
}
