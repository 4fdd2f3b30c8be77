// An add-on's three string tables: finding and reading them, the load job that opens them
// for translation (mode 3), the menu command that picks them, and the export job that writes
// them under the destination language.
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_fileDialogs.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_stringTable.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <memory>

namespace {

QString inFolder(const QString &folder, const QString &name) {
  if (folder.isEmpty() || folder.endsWith(u'/'))
    return folder + name;
  return folder + u'/' + name;
}

enum class tTableSource { missing, loose, archive };

} // namespace

// ---- reading and writing one table ---------------------------------------------------

int TForm1::readStringTableFile(const QString &fileName, tSkyStrList &list, int mergeMode, quint32 idOffset,
                                int listIndex, int ld) {
  QString shown;
  const int r =
      ::readStringTableFile(fileName, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load(), &shown);
  if (!shown.isEmpty())
    setStatusMessage(shown);
  return r;
}

int TForm1::readStringTableBsa(const QByteArray &buffer, const QString &name, tSkyStrList &list,
                               int mergeMode, quint32 idOffset, int listIndex, int ld) {
  QString shown;
  const int r =
      ::readStringTableBsa(buffer, name, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load(), &shown);
  if (!shown.isEmpty())
    setStatusMessage(shown);
  return r;
}

// ---- the three tables of an add-on ---------------------------------------------------

bool TForm1::readStringTables(const QString &folder, const QString &addon, const QString &language,
                              int mergeMode, bool tryBsa) {
  const QString base = inFolder(folder, addon + u'_' + language);
  const QString bsaName = resolvePathNoCase(inFolder(parentFolder(folder), addon + QStringLiteral(".bsa")));
  if (tryBsa)
    tryBsa = fileCanOpen(bsaName);
  // Names inside the archive are hashed as they stand, so they go in lower case.
  const QString entryName = ansiLowerCase(addon + u'_' + language);
  std::unique_ptr<TbxBSAFile> bsa;

  std::array<tTableSource, 3> source{};
  std::array<QString, 3> loose;
  bool complete = true;
  for (int t = 0; t < 3; ++t) {
    const QString ext(stringTableExts[size_t(t)]);
    loose[size_t(t)] = resolvePathNoCase(base + ext);
    QByteArray none;
    if (fileCanOpen(loose[size_t(t)]))
      source[size_t(t)] = tTableSource::loose;
    else if (tryBsa && getBsaFile(bsa, none, bsaName, QStringLiteral("strings"), entryName, ext, false))
      source[size_t(t)] = tTableSource::archive;
    else
      complete = false;
  }
  if (!complete) {
    addLog(getRes(QStringLiteral("Fbk_MissingStr")), true, mbOk);
    return false;
  }

  bool ok = true;
  int orphans = 0;
  for (int t = 0; t < 3 && ok; ++t) {
    tSkyStrList &list = stringLists[size_t(t)];
    int r = 0;
    if (source[size_t(t)] == tTableSource::loose) {
      addLog(getRes(QStringLiteral("Fbk_ReadFile")));
      r = readStringTableFile(loose[size_t(t)], list, mergeMode, 0, t, 99);
    } else {
      addLog(getRes(QStringLiteral("Fbk_ReadBsa")));
      const QString ext(stringTableExts[size_t(t)]);
      QByteArray buffer;
      QString entryError;
      if (getBsaFile(bsa, buffer, bsaName, QStringLiteral("strings"), entryName, ext, true, &entryError)) {
        r = readStringTableBsa(buffer, base, list, mergeMode, 0, t, 99);
      } else {
        // The entry was listed but cannot be read (damaged data, or a size no table has): a
        // table the load lacks, not an empty one, and the archive's message says why.
        addLog(entryError.isEmpty() ? getRes(QStringLiteral("Fbk_MissingStr")) : entryError, true, mbOk);
        r = -1;
      }
    }
    if (r < 0)
      ok = false;
    else
      orphans += r;
  }
  if (ok && orphans > 0)
    addLog(getResFmt(QStringLiteral("Fbk_StrOrphean2"), {orphans, QString()}), true, mbOk);
  return ok;
}

// ---- the load job --------------------------------------------------------------------

void TForm1::loadStringsFile(const QString &fileName, bool rememberFolder) {
  if (!isIdle || !askSaveIfModified())
    return;
  // The chosen table that is not there is said so once, and the loaded file stays.
  if (!opensForReading(fileName))
    return;
  const QFileInfo info(fileName);
  const rStringLang parts = splitLangSuffix(stripExtension(info.fileName()));
  currentFolder = info.absolutePath() + u'/';
  if (rememberFolder)
    stringAddonFolder = currentFolder;
  currentLang = parts.s1;
  currentAddon = parts.name;
  currentFilePath = fileName;
  clearLoadedData();

  bool loaded = false;
  {
    tJobGuard job(this, getResFmt(QStringLiteral("FbK_LoadindAddonStr"), {fileName}));
    // Only the tables beside the chosen file: an add-on's archive may hold older ones.
    loaded = readStringTables(currentFolder, ansiLowerCase(currentAddon), currentLang, mergeInitAdd, false);
    settleLoad(loaded, fileName, modeStrings, ansiLowerCase(stripLoadedExtension(currentAddon)));
  }
  finishLoad(loaded);
}

void TForm1::Button1Click() {
  if (!askSaveIfModified())
    return;
  const QString title = trimTrailingChar(getRes(QStringLiteral("Load_Strings")), u'.');
  // A folder remembered from a table opened before, else the game's strings folder.
  const QString startFolder = !stringAddonFolder.isEmpty() && QFileInfo(stringAddonFolder).isDir()
                                  ? stringAddonFolder
                                  : stringsFolder;
  const QString fileName = openExistingFile(title, startFolder, QStringLiteral("FilterStr"));
  if (!fileName.isEmpty())
    loadStringsFile(fileName, true);
}

QString TForm1::openExistingFile(const QString &title, const QString &startFolder, const QString &filterKey) {
  const QString fileName = openDialog(title, startFolder, QString(), getRes(filterKey));
  if (fileName.isEmpty() || QFileInfo(fileName).isFile())
    return fileName;
  addLog(getRes(QStringLiteral("FileNotFound")), true, mbOk);
  return QString();
}

// ---- the export job ------------------------------------------------------------------

bool TForm1::saveStringTables(const QString &folder, const QString &addonName) {
  const QString name = addonName + u'_' + destLang;
  const QString base = inFolder(folder, name);
  bool anyExists = false;
  for (const QLatin1StringView ext : stringTableExts)
    anyExists = anyExists || QFileInfo::exists(resolvePathNoCase(base + ext));
  // One question for the three files; only Yes overwrites.
  if (anyExists && host().showDialog(getResFmt(QStringLiteral("Fbk_FinalizeConfirm"), {name, QString()}),
                                     mbYes | mbNo, 0) != mrYes)
    return false;
  QString folderWhy;
  if (!makeFolder(resolvePathNoCase(folder), &folderWhy)) {
    addLog(saveErrorText(base, folderWhy), true, mbOk);
    return false;
  }

  tJobGuard job(this, getRes(QStringLiteral("Fbk_SaveStr")));
  if (!job.active())
    return false;
  host().setProgressMax(3);
  // The three tables are one set: written whole, or none replaced, and one message if not.
  QStringList notes; // tables that lost characters to their code page
  QString failed, why;
  QStringList replaced; // only when a rename failed after others were done
  const bool written =
      ::writeStringTableSet(base, stringLists, forceUtf8Export(), &notes, &failed, &why, &replaced);
  if (!written) {
    QStringList message{saveErrorText(failed, why)};
    if (!replaced.isEmpty())
      message << getResFmt(QStringLiteral("Fbk_SetPartlyReplaced"), {replaced.join(QStringLiteral(", "))});
    addLog(resLines(message), true, mbOk);
  }
  host().setProgressPos(3);
  // A one-character source has just been given its blank translation.
  repaintTrees();
  if (written) {
    const QString saved = getResFmt(QStringLiteral("Fbk_Saved"), {base});
    if (notes.isEmpty()) {
      addLog(saved, true, mbNotice);
    } else {
      // The notice says which tables lost characters (their lines are in the log already)
      // and stays long enough to be read.
      addLog(saved);
      host().showDialog(resLines(QStringList{saved} + notes), mbNotice, 5000);
    }
  }
  return written;
}
