#include "mainwindow/Lexm_readmeLinks.h"

#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

QString upperExtension(const QString &link) {
  const qsizetype dot = link.lastIndexOf(u'.');
  const qsizetype sep = std::max({link.lastIndexOf(u'\\'), link.lastIndexOf(u'/'), link.lastIndexOf(u':')});
  return dot > sep ? link.mid(dot).toUpper() : QString();
}

} // namespace

tReadmeLink classifyReadmeLink(const QString &link) {
  if (link == QLatin1String("#MAINREADME"))
    return tReadmeLink::mainReadme;
  const QString upper = link.toUpper();
  const qsizetype colon = link.indexOf(u':') + 1; // 1-based, 0 when none
  if (colon <= 2 || upper.contains(QLatin1String("FILE:"))) {
    const QString ext = upperExtension(link);
    if (ext == QLatin1String(".HTM"))
      return tReadmeLink::htmlPage;
    if (ext == QLatin1String(".TXT"))
      return tReadmeLink::plainText;
    return tReadmeLink::notHandled;
  }
  if (upper.contains(QLatin1String("MAILTO:")) || upper.contains(QLatin1String("HTTP:")))
    return tReadmeLink::desktop;
  return tReadmeLink::notHandled;
}

tReadmeLinks::tReadmeLinks(QTextBrowser *viewer, std::function<void()> showReadme)
    : QObject(viewer), openExternal([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      view(viewer), showReadme(std::move(showReadme)) {
  setObjectName(QStringLiteral("readmeLinks"));
  // Every click comes here; the view follows nothing by itself.
  view->setOpenLinks(false);
  view->setOpenExternalLinks(false);
  view->viewport()->installEventFilter(this);
  connect(view, &QTextBrowser::anchorClicked, this, &tReadmeLinks::anchorClicked);
}

tReadmeLinks *installReadmeLinks(QTextBrowser *viewer, std::function<void()> showReadme) {
  if (!viewer)
    return nullptr;
  if (auto *existing = viewer->findChild<tReadmeLinks *>(QString(), Qt::FindDirectChildrenOnly))
    return existing;
  return new tReadmeLinks(viewer, std::move(showReadme));
}

bool tReadmeLinks::eventFilter(QObject *watched, QEvent *e) {
  // The view hands over the link resolved against its current page, which turns
  // "#MAINREADME" into a path once a page was followed; the checks want the link as written.
  // The type is tested first: while the view is being destroyed its viewport still sends
  // events here, and the view must not be asked for anything then.
  if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) &&
      watched == view->viewport())
    pressedHref = view->anchorAt(static_cast<QMouseEvent *>(e)->position().toPoint());
  return QObject::eventFilter(watched, e);
}

void tReadmeLinks::anchorClicked(const QUrl &url) {
  const QString link = pressedHref.isEmpty() ? url.toString() : pressedHref;
  pressedHref.clear();
  if (!HtmlViewer1HotSpotClick(link))
    followLink(link);
}

bool tReadmeLinks::HtmlViewer1HotSpotClick(const QString &link) {
  switch (classifyReadmeLink(link)) {
  case tReadmeLink::mainReadme:
    if (showReadme)
      showReadme();
    return true;
  case tReadmeLink::htmlPage:
    loadHtmlPage(link, view);
    return true;
  case tReadmeLink::plainText:
    showPlainText(link);
    return true;
  case tReadmeLink::desktop:
    if (openExternal)
      openExternal(QUrl(link, QUrl::TolerantMode));
    return true;
  case tReadmeLink::notHandled:
    break;
  }
  return false;
}

void tReadmeLinks::showPlainText(const QString &link) {
  const QString path = helpPagePath(link);
  QStringList lines;
  if (QFileInfo(path).isFile() && readTextFileLines(path, lines))
    view->setPlainText(lines.join(u'\n'));
  else
    view->setPlainText(link + globalTexts().txtDocsMissing);
}

void tReadmeLinks::followLink(const QString &link) {
  const QUrl url(link, QUrl::TolerantMode);
  if (link.startsWith(u'#')) {
    view->scrollToAnchor(link.mid(1));
    return;
  }
  // A scheme of one letter is a drive, not a protocol.
  const QString scheme = url.scheme().toLower();
  if (scheme.size() > 1 && scheme != QLatin1String("file")) {
    if (openExternal)
      openExternal(url);
    return;
  }
  const qsizetype hash = link.indexOf(u'#');
  const QString file = hash >= 0 ? link.left(hash) : link;
  const QString fragment = hash >= 0 ? link.mid(hash + 1) : QString();
  // Like the view, a relative name belongs to the folder of the page that shows it.
  QString path;
  const QUrl base = view->document()->baseUrl();
  const QString slashed = QString(file).replace(u'\\', u'/');
  if (scheme.isEmpty() && QUrl(slashed).isRelative() && base.isLocalFile())
    path = resolvePathNoCase(base.resolved(QUrl(slashed)).toLocalFile());
  else
    path = helpPagePath(file);
  if (!QFileInfo(path).isFile()) {
    view->setPlainText(link + globalTexts().txtDocsMissing);
    return;
  }
  QUrl target = QUrl::fromLocalFile(path);
  if (!fragment.isEmpty())
    target.setFragment(fragment);
  view->setSource(target);
}
