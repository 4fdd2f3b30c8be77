#include "gamedata/Lexm_mcmFile.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_espCompare.h"

#include <QHash>
#include <memory>

void parseMcmLines(const QStringList &lines, tSkyStrList &list, QStringList &keys, bool analyse) {
  for (const QString &line : lines) {
    if (line.isEmpty() || line.front() != u'$')
      continue;
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0)
      continue;
    keys << line.left(tab);
    list.push_back(tSkyStr::init(line.mid(tab + 1), QString(), 0, quint32(keys.size() - 1), 0, {}, {},
                                 nullptr, analyse));
  }
}

namespace {

const QString mcmBsaFolder = QStringLiteral("interface\\translations");

// A NUL is no character of an MCM file: text that still holds one after decoding is
// damaged or not text at all, and loading it would make entries of garbage.
bool parseMcmText(const QStringList &lines, const QString &path, tSkyStrList &list, QStringList &keys,
                  bool analyse) {
  for (const QString &line : lines)
    if (line.contains(QChar(0))) {
      logReadError(path);
      return false;
    }
  parseMcmLines(lines, list, keys, analyse);
  return true;
}

} // namespace

bool loadMcmFromBsa(const QString &addon, const QString &language, const QString &bsaFileName,
                    tSkyStrList &list, QStringList &keys, bool analyse) {
  const QString name = addon + u'_' + language;
  std::unique_ptr<TbxBSAFile> bsa;
  QByteArray bytes;
  // Names inside an archive are hashed as they stand: the callers pass them lower-cased.
  if (!getBsaFile(bsa, bytes, resolvePathNoCase(bsaFileName), mcmBsaFolder, name, QStringLiteral(".txt"),
                  true) ||
      bytes.isEmpty()) {
    addLog(getResFmt(QStringLiteral("MCMnotFoundinBSA"), {name}), true, mbOk);
    return false;
  }
  const QString entryPath =
      resolvePathNoCase(bsaFileName) + u'\\' + mcmBsaFolder + u'\\' + name + QStringLiteral(".txt");
  return parseMcmText(splitTextLines(bytes), entryPath, list, keys, analyse);
}

bool loadMcmFromFile(const QString &folder, const QString &addon, const QString &language, tSkyStrList &list,
                     QStringList &keys, bool analyse) {
  const QString fileName = folder + addon + u'_' + language + QStringLiteral(".txt");
  QStringList lines;
  if (!readTextFileLines(fileName, lines)) {
    addLog(getRes(QStringLiteral("FileNotFound")) + u' ' + resolvePathNoCase(fileName), true, mbOk);
    return false;
  }
  return parseMcmText(lines, resolvePathNoCase(fileName), list, keys, analyse);
}

namespace {

// A line break inside a text would end its line in the file: the game's files write it as
// the two characters "\n", which the menu shows as a break.
QString escapeLineBreaks(const QString &text) {
  if (!text.contains(u'\r') && !text.contains(u'\n'))
    return text;
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += QLatin1StringView("\\n");
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void appendUtf16Le(QByteArray &out, QStringView s) {
  const qsizetype at = out.size();
  out.resize(at + 2 * s.size());
  char *p = out.data() + at;
  for (const QChar c : s) {
    *p++ = char(c.unicode() & 0xFF);
    *p++ = char(c.unicode() >> 8);
  }
}

} // namespace

bool mcmFileBytes(const tSkyStrList &list, const QStringList &keys, QByteArray &out) {
  QByteArray bytes("\xFF\xFE", 2);
  bool first = true;
  for (const auto &sk : list) {
    if (sk->id >= quint32(keys.size()))
      return false;
    if (!first)
      appendUtf16Le(bytes, u"\r\n");
    first = false;
    appendUtf16Le(bytes, keys[qsizetype(sk->id)]);
    appendUtf16Le(bytes, u"\t");
    appendUtf16Le(bytes, escapeLineBreaks(sk->gTrans));
  }
  out = std::move(bytes);
  return true;
}

bool writeMcm(const QString &fileName, QString *writtenFile) {
  const QString path = resolvePathNoCase(fileName);
  if (writtenFile)
    *writtenFile = path;
  QByteArray bytes;
  if (!mcmFileBytes(stringLists[0], mcmKeys, bytes))
    return false;
  QString error;
  if (!saveBytesAtomic(path, bytes, &error)) {
    addLog(path + QStringLiteral(": ") + error);
    return false;
  }
  return true;
}

QString mcmExportName(const QString &folder, const QString &addonName, const QString &language) {
  return folder + addonName + u'_' + language.toUpper() + QStringLiteral(".txt");
}

int applyMcmCompare(tStringFilter filter, const tSkyStrList &compared, const QStringList &comparedKeys,
                    const tSkyStrList &loaded, const QStringList &loadedKeys) {
  // Built once: a scan of the loaded keys per compared key is quadratic on big menus.
  QHash<QString, qsizetype> firstIndex;
  firstIndex.reserve(loadedKeys.size());
  for (qsizetype i = loadedKeys.size(); i-- > 0;)
    firstIndex.insert(loadedKeys[i].toCaseFolded(), i); // from the end: the first one stays

  int taken = 0;
  for (const auto &c : compared) {
    if (c->id >= quint32(comparedKeys.size()))
      continue;
    const auto it = firstIndex.constFind(comparedKeys[qsizetype(c->id)].toCaseFolded());
    if (it == firstIndex.cend() || size_t(*it) >= loaded.size())
      continue;
    tSkyStr &sk = *loaded[size_t(*it)];
    if (!filter(&sk))
      continue;
    takeComparedText(sk, c->gS);
    ++taken;
  }
  return taken;
}
