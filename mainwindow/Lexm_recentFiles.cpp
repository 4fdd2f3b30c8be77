// The recent-files list and its submenu. Every loader adds its file after a successful load;
// a click opens the file again by its extension.
#include "mainwindow/Lexm_recentFiles.h"

#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"
#include "core/Lexm_text.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

void removeRecentEntry(QStringList &recent, const QString &fileName) {
  const QString lower = ansiLowerCase(fileName);
  for (qsizetype i = recent.size() - 1; i >= 0; --i)
    if (ansiLowerCase(recent.at(i)) == lower)
      recent.removeAt(i);
}

void addRecentEntry(QStringList &recent, const QString &fileName) {
  removeRecentEntry(recent, fileName);
  recent.prepend(fileName);
}

QString recentItemCaption(const QString &path) {
  QString name = QFileInfo(path).fileName();
  name.replace(u'&', QStringLiteral("&&"));
  return name;
}

namespace {

// The last depth components of path's folder ("ModA/Data" for depth 2), or the whole folder
// when it has no more.
QString folderTail(const QString &path, int depth) {
  const QString folder = QFileInfo(path).path();
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  if (depth >= parts.size())
    return folder;
  return QStringList(parts.mid(parts.size() - depth)).join(u'/');
}

int folderDepth(const QString &path) {
  return int(QFileInfo(path).path().split(u'/', Qt::SkipEmptyParts).size());
}

} // namespace

QStringList recentItemCaptions(const QStringList &recent) {
  QStringList captions;
  for (const QString &path : recent) {
    const QString name = ansiLowerCase(QFileInfo(path).fileName());
    QStringList namesakes;
    for (const QString &other : recent)
      if (ansiLowerCase(QFileInfo(other).fileName()) == name)
        namesakes << other;
    QString caption = recentItemCaption(path);
    if (namesakes.size() > 1) {
      // The same depth for the whole group, so that its entries line up as one pattern.
      int deepest = 0;
      for (const QString &n : namesakes)
        deepest = std::max(deepest, folderDepth(n));
      int depth = 1;
      for (; depth < deepest; ++depth) {
        QStringList tails;
        for (const QString &n : namesakes)
          tails << ansiLowerCase(folderTail(n, depth));
        tails.removeDuplicates();
        if (tails.size() == namesakes.size())
          break;
      }
      QString tail = folderTail(path, depth);
      tail.replace(u'&', QStringLiteral("&&"));
      caption += QStringLiteral(" (%1)").arg(tail);
    }
    captions << caption;
  }
  return captions;
}

void TForm1::addRecent(const QString &fileName) {
  addRecentEntry(recentAddon, fileName);
  buildRecentMenu();
}

void TForm1::removeRecent(const QString &fileName) {
  removeRecentEntry(recentAddon, fileName);
  buildRecentMenu();
}

void TForm1::buildRecentMenu() {
  QMenu *m = menu(QStringLiteral("Recentfiles1"));
  // The item being clicked may be the one that rebuilds the menu: it goes once its click
  // has returned.
  const QList<QAction *> old = m->actions();
  for (QAction *a : old) {
    m->removeAction(a);
    a->deleteLater();
  }
  // Files of one name from several folders are told apart by their captions; the full path
  // is each item's tip.
  m->setToolTipsVisible(true);
  const QStringList captions = recentItemCaptions(recentAddon);
  for (qsizetype i = 0; i < recentAddon.size(); ++i) {
    // The list comes from the settings file, where a path can be of any length.
    auto *a = new QAction(shownLine(captions.at(i), shownLineChars), m);
    a->setToolTip(shownLine(recentAddon.at(i), shownHintChars));
    a->setObjectName(QStringLiteral("RecentMenu%1").arg(i));
    a->setData(int(i));
    connect(a, &QAction::triggered, this, [this, a] {
      if (isIdle)
        runReportingNoMemory(this, commandCaption(a, QString()), [this, a] { menuOnClick(a); });
    });
    m->addAction(a);
  }
  action(QStringLiteral("Recentfiles1"))->setEnabled(!recentAddon.isEmpty());
}

void TForm1::menuOnClick(QAction *sender) {
  const int index = sender ? sender->data().toInt() : -1;
  if (index < 0 || index >= recentAddon.size())
    return;
  const QString path = recentAddon.at(index);
  if (!QFileInfo(path).isFile()) {
    removeRecent(path);
    addLog(getResFmt(QStringLiteral("FbK_menuFail"), {QDir::toNativeSeparators(path)}), true, mbOk);
    return;
  }
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString ext = dot >= 0 ? ansiLowerCase(name.mid(dot)) : QString();
  if (ext == QLatin1String(".bsa") || ext == QLatin1String(".txt")) {
    loadMcm(path, false);
  } else if (ext == QLatin1String(".esp") || ext == QLatin1String(".esm")) {
    loadEsp(path, false);
  } else if (ext == QLatin1String(".pex")) {
    // The script loader does not ask about unsaved work itself.
    if (askSaveIfModified())
      loadPex(path, false);
  } else {
    // Unlike a drop or the command line, this keeps the open dialog's start folder.
    loadStringsFile(path, false);
  }
}
