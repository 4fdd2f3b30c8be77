#pragma once
// Link clicks in the read-me view: the program's own pages are shown by the program (the
// header goes in front, names resolve against the language folder), mail and web links go
// to the desktop, and anything else is followed the way the view would follow it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QTextBrowser;

// What the read-me view does with a link, in the order the checks run.
enum class tReadmeLink {
  mainReadme, // "#MAINREADME": the read-me page again
  htmlPage,   // a local ".htm" page
  plainText,  // a local ".txt" file
  desktop,    // "mailto:" or "http:" anywhere in the link
  notHandled, // left to the view
};

// The decision alone, on the link exactly as the page writes it. A link is local when its
// first ":" is at most its second character (a drive letter or none) or it holds "file:";
// the extension is the text from its last "." after the last "\", "/" or ":".
tReadmeLink classifyReadmeLink(const QString &link);

// Owns the link handling of one view: installed once on the view, it takes over the view's
// own link following. Lives as the view's child.
class tReadmeLinks : public QObject {
  Q_OBJECT

public:
  tReadmeLinks(QTextBrowser *viewer, std::function<void()> showReadme);

  // The click as the page writes the link; true when handled here.
  bool HtmlViewer1HotSpotClick(const QString &link);
  // A link not handled: an anchor scrolls, a local page opens in the view, a web link goes
  // to the desktop.
  void followLink(const QString &link);

  // The desktop's opener of mail and web links; tests replace it.
  std::function<bool(const QUrl &)> openExternal;

  // The view, for the installer.
  QTextBrowser *viewer() const { return view; }

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void anchorClicked(const QUrl &url);
  void showPlainText(const QString &link);
  QTextBrowser *view;
  std::function<void()> showReadme;
  QString pressedHref; // the link under the mouse as the page writes it
};

// Installs the handling on the view (once) and returns it.
tReadmeLinks *installReadmeLinks(QTextBrowser *viewer, std::function<void()> showReadme);
