#pragma once
// The open, save and folder dialogs, and the help-page loader of the HTML view.
#include <QString>
#include <functional>

class QTextBrowser;

// Filters are written the platform's way in the language files ("Description|*.a;*.b",
// pairs joined by "|"); Qt wants "Description (*.a *.b)" joined by ";;".
QString qtFileFilter(const QString &filter);

// The chosen path, or empty when the user cancels. The open dialog accepts only an existing
// file; the save dialog only a file in an existing folder. fileName is the proposed name.
QString openDialog(const QString &title, const QString &initialDir, const QString &fileName,
                   const QString &filter);
QString saveDialog(const QString &title, const QString &initialDir, const QString &fileName,
                   const QString &filter);
// The chosen folder with one trailing "/", or initialFolder when the user cancels.
QString browseFolder(const QString &caption, const QString &initialFolder);

// What a dialog was asked for; handed to the replacement hook below.
struct tFileDialogRequest {
  enum tKind { open, save, folder } kind = open;
  QString title;
  QString initialDir;
  QString fileName;
  QString filter; // as the caller passed it (platform form)
};
// Window tests must never block on a modal dialog: with a hook installed, the three dialogs
// return what it answers (empty = cancelled) instead of showing anything. An empty function
// restores the real dialogs. Returns the previous hook.
using tFileDialogHook = std::function<QString(const tFileDialogRequest &)>;
tFileDialogHook setFileDialogHook(tFileDialogHook hook);

// Shows a help page: a relative name (as the read-me "..\common\vkbreadme.htm") resolves
// against langFolder, the header lines go in front, and the viewer's base URL is the page's
// folder so its links and images resolve there. The process's current folder is never
// touched. A missing page shows its name and the "DocsMissing" text.
void loadHtmlPage(const QString &fileName, QTextBrowser *viewer);
// The absolute path loadHtmlPage reads for fileName.
QString helpPagePath(const QString &fileName);
