/*
 * Reports, for each game file named in the vocabulary, which of its six string tables can be found
 * and where, without reading them. findMasterTables probes each table as the cache build does: the
 * loose file first, then the archive beside the strings folder's parent. reportStringFiles turns
 * the result into a heading, a details line, one line per table kind and a closing blank line.
 * refreshReport does this for every vocabulary line under one heading.
 */
#include "dictionary/Lexm_cacheReport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_cacheBuild.h"
#include "dictionary/Lexm_dictFiles.h"
#include "gamedata/Lexm_bsa.h"

#include <memory>

// True only when none of the six states is tableNotFound.
bool rMasterTables::complete() const {
  for (const auto &table : state)
    for (int s : table)
      if (s == tableNotFound)
        return false;
  return true;
}

rMasterTables findMasterTables(const QString &src, const QString &dst, const QString &master,
                               const QString &folder) {
  rMasterTables r;
  // A blank folder returns r as constructed, without probing any file.
  if (folder.trimmed().isEmpty())
    return r;
  const QString archive =
      resolvePathNoCase(joinFolder(parentFolder(folder), master + QStringLiteral(".bsa")));
  const bool archiveOk = fileCanOpen(archive);
  // One archive object for the whole game file: its directory is read once.
  std::unique_ptr<TbxBSAFile> bsa;
  const std::array<QString, 2> langs = {src, dst};
  for (int t = 0; t < 3; ++t) {
    const QString ext(stringTableExts[size_t(t)]);
    for (int l = 0; l < 2; ++l) {
      const QString name = master + u'_' + langs[size_t(l)];
      int &state = r.state[size_t(t)][size_t(l)];
      QByteArray none;
      if (fileCanOpen(resolvePathNoCase(joinFolder(folder, name + ext))))
        state = tableLoose;
      else if (archiveOk && getBsaFile(bsa, none, archive, QStringLiteral("strings"), name, ext, false))
        state = tableInArchive;
      else
        state = tableNotFound;
    }
  }
  return r;
}

void reportStringFiles(tCacheReport &report, const QString &src, const QString &dst, const QString &master,
                       const QString &folder) {
  const rMasterTables tables = findMasterTables(src, dst, master, folder);
  const bool complete = tables.complete();
  // Every line of this game file takes the same kind, so all of them show as complete or missing
  // together.
  const int kind = complete ? reportComplete : reportMissing;
  report.append(
      {getResFmt(complete ? QStringLiteral("fbk_FileGen") : QStringLiteral("fbk_NoFileGen"), {master}),
       kind});
  report.append({getRes(QStringLiteral("fbk_Details")), reportPlain});
  // Indexed by the state value, so its order has to follow the values of tableNotFound, tableLoose
  // and tableInArchive.
  static const std::array<QString, 3> stateKeys = {QStringLiteral("notFOUND"), QStringLiteral("FOUND"),
                                                   QStringLiteral("inBSA")};
  // One yes or no for the whole game file, repeated on each of its three table lines.
  const QString yesNo = getRes(complete ? QStringLiteral("GenYES") : QStringLiteral("GenNO"));
  for (int t = 0; t < 3; ++t) {
    const auto &state = tables.state[size_t(t)];
    // A literal pattern filled in one pass, so a "%" in a language name stays as it is. The
    // table is named: three lines that differ only by their place read as one line thrice.
    report.append(
        {QStringLiteral("  %1 %2: %3 [%4] %5 [%6] : %7")
             .arg(master, QString(stringTableNames[size_t(t)]), src, getRes(stateKeys[size_t(state[0])]), dst,
                  getRes(stateKeys[size_t(state[1])]), yesNo),
         kind});
  }
  report.append({QString(), reportPlain});
}

tCacheReport refreshReport(const QString &src, const QString &dst, const QString &folder,
                           const QStringList &vocabulary) {
  tCacheReport report;
  report.append({getRes(QStringLiteral("fbk_Cacheinfo")), reportPlain});
  // The languages are lower-cased once, before they form table names and appear in the report.
  const QString s = ansiLowerCase(src);
  const QString d = ansiLowerCase(dst);
  // Every line gets a section, including any that does not begin with "strings".
  for (const QString &line : vocabulary)
    reportStringFiles(report, s, d, vocabLineGameFile(line), folder);
  return report;
}
