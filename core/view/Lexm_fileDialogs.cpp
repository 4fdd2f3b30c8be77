/*
 * Opens the program's open, save and folder dialogs and shows help pages. openDialog, saveDialog
 * and browseFolder go through one process-wide hook; when it is set, it answers in place of the Qt
 * dialog, and setFileDialogHook swaps it and returns the old one. Paths are converted to forward
 * slashes and resolved without regard to case before use, and filters given as description|pattern
 * pairs are converted to Qt's form. loadHtmlPage finds a help file relative to the language folder
 * and sets the viewer's search paths and base URL so that relative links and images resolve.
 */
#include "core/view/Lexm_fileDialogs.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialization.
tFileDialogHook &dialogHook() {
  static tFileDialogHook hook;
  return hook;
}

QString withSlashes(const QString &path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

// The folder a dialog starts in: the given one found without regard to case, when it exists.
QString startFolder(const QString &initialDir) {
  if (initialDir.isEmpty())
    return QString();
  const QString dir = resolvePathNoCase(withSlashes(initialDir));
  // A trailing slash is removed; a folder that does not exist gives an empty start, leaving the
  // dialog to use its own default.
  return QFileInfo(dir).isDir() ? trimTrailingChar(dir, u'/') : QString();
}

QString startPath(const QString &initialDir, const QString &fileName) {
  const QString dir = startFolder(initialDir);
  if (fileName.isEmpty())
    return dir;
  // Without a usable folder the bare file name is passed, such as "a.txt"; with one, the dialog
  // gets "folder/a.txt".
  return dir.isEmpty() ? fileName : dir + u'/' + fileName;
}

QString fileDialog(tFileDialogRequest::tKind kind, const QString &title, const QString &initialDir,
                   const QString &fileName, const QString &filter) {
  if (const tFileDialogHook &hook = dialogHook())
    return hook({kind, title, initialDir, fileName, filter});
  QWidget *parent = QApplication::activeWindow();
  const QString qtFilter = qtFileFilter(filter);
  if (kind == tFileDialogRequest::save)
    // Callers ask their own overwrite question where the program wants one.
    return QFileDialog::getSaveFileName(parent, title, startPath(initialDir, fileName), qtFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  return QFileDialog::getOpenFileName(parent, title, startPath(initialDir, fileName), qtFilter);
}

} // namespace

tFileDialogHook setFileDialogHook(tFileDialogHook hook) {
  // The stored hook is moved out first, so the caller can restore it later by passing previous
  // back.
  tFileDialogHook previous = std::move(dialogHook());
  dialogHook() = std::move(hook);
  return previous;
}

QString qtFileFilter(const QString &filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  // Parts come in description and pattern pairs: "Text|*.txt;*.log" becomes "Text (*.txt *.log)".
  // A part with no pattern after it is used as its own pattern, so "*.esp" alone gives "*.esp".
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts.at(i).trimmed();
    QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
    if (patterns.isEmpty())
      patterns = description; // a bare pattern without a description
    if (patterns.isEmpty())
      continue;
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString &p : list)
      p = p.trimmed();
    const QString joined = list.join(u' ');
    entries << (description.isEmpty() || description == patterns
                    ? joined
                    : QStringLiteral("%1 (%2)").arg(description, joined));
  }
  return entries.join(QStringLiteral(";;"));
}

QString openDialog(const QString &title, const QString &initialDir, const QString &fileName,
                   const QString &filter) {
  return fileDialog(tFileDialogRequest::open, title, initialDir, fileName, filter);
}

QString saveDialog(const QString &title, const QString &initialDir, const QString &fileName,
                   const QString &filter) {
  return fileDialog(tFileDialogRequest::save, title, initialDir, fileName, filter);
}

QString browseFolder(const QString &caption, const QString &initialFolder) {
  QString chosen;
  if (const tFileDialogHook &hook = dialogHook())
    chosen = hook({tFileDialogRequest::folder, caption, initialFolder, QString(), QString()});
  else
    chosen =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder(initialFolder));
  // A cancelled dialog, which gives an empty answer, keeps initialFolder; otherwise the chosen
  // folder is returned ending with a slash.
  if (chosen.isEmpty())
    return initialFolder;
  return trimTrailingChar(withSlashes(chosen), u'/') + u'/';
}

QString helpPagePath(const QString &fileName) {
  QString p = fileName;
  if (p.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
    p = QUrl(p).toLocalFile();
  p = withSlashes(p);
  if (QDir::isRelativePath(p)) {
    // Relative names belong to the language folder, whatever the current folder is: a file
    // named on the command line is relative to where the program was started.
    const QString base = withSlashes(langFolder);
    p = QDir(base.isEmpty() ? appFolder : base).absoluteFilePath(p);
  }
  return resolvePathNoCase(QDir::cleanPath(p));
}

void loadHtmlPage(const QString &fileName, QTextBrowser *viewer) {
  if (!viewer)
    return;
  const QString path = helpPagePath(fileName);
  QStringList lines;
  // A missing or unreadable file shows its name followed by the missing-docs text instead of HTML.
  if (!QFileInfo(path).isFile() || !readTextFileLines(path, lines)) {
    viewer->setPlainText(fileName + globalTexts().txtDocsMissing);
    return;
  }
  prependHtmlHeader(lines);
  const QString folder = QFileInfo(path).absolutePath();
  // The search paths cover the page's own folder, then the language folder, for relative images
  // and links.
  QStringList searchPaths{folder};
  if (!langFolder.isEmpty())
    searchPaths << QDir::cleanPath(withSlashes(langFolder));
  viewer->setSearchPaths(searchPaths);
  const QUrl base = QUrl::fromLocalFile(folder + u'/');
  viewer->document()->setBaseUrl(base);
  viewer->setHtml(lines.join(u'\n'));
  viewer->document()->setBaseUrl(base);
}
