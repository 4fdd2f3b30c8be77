#include "gamedata/Lexm_mcmFile.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_espCompare.h"

#include <QHash>
#include <memory>

namespace {

const QString mcmBsaFolder = QStringLiteral("interface\\translations");

// A line that is not empty, starts with "$" and holds a tab; the tab's position, else -1.
qsizetype mcmKeyEnd(QStringView line) {
  if (line.isEmpty() || line.front() != u'$')
    return -1;
  return line.indexOf(u'\t');
}

void parseMcmLine(QStringView line, tSkyStrList &list, QStringList &keys, bool analyse) {
  const qsizetype tab = mcmKeyEnd(line);
  if (tab < 0)
    return;
  keys << line.left(tab).toString();
  list.push_back(tSkyStr::init(line.mid(tab + 1).toString(), QString(), 0, quint32(keys.size() - 1), 0, {},
                               {}, nullptr, analyse));
}

qsizetype countMcmTexts(QStringView text) {
  qsizetype texts = 0;
  forEachTextLine(text, [&](QStringView line) { texts += mcmKeyEnd(line) >= 0 ? 1 : 0; });
  return texts;
}

bool yieldsEntries(const QString &text) {
  return !text.contains(QChar(0)) && countMcmTexts(text) > 0;
}

} // namespace

QString decodeMcmBytes(const QByteArray &bytes) {
  const tTextEncoding guess = textEncodingOf(bytes);
  QString text = decodeTextBytes(bytes, guess);
  const bool marked = guess == tTextEncoding::utf8Bom || guess == tTextEncoding::utf16LeBom ||
                      guess == tTextEncoding::utf16BeBom;
  if (marked || yieldsEntries(text))
    return text;
  // A UTF-16 key needs a NUL byte: without one only the 8-bit reading can hold one.
  const bool nuls = bytes.contains('\0');
  QString eightBit;
  for (const tTextEncoding other :
       {tTextEncoding::eightBit, tTextEncoding::utf16Le, tTextEncoding::utf16Be}) {
    if (other == guess)
      continue;
    if (other != tTextEncoding::eightBit &&
        (!nuls || !readsAsUtf16Text(bytes, other == tTextEncoding::utf16Le)))
      continue;
    QString candidate = decodeTextBytes(bytes, other);
    if (yieldsEntries(candidate))
      return candidate;
    if (other == tTextEncoding::eightBit)
      eightBit = std::move(candidate);
  }
  // No reading yields an entry. A guess of UTF-16 without a single text line says nothing of
  // the file; 8-bit text lines with a NUL among them say it is damaged, as they would without
  // the guess.
  if (guess != tTextEncoding::eightBit && countMcmTexts(text) == 0 && countMcmTexts(eightBit) > 0)
    return eightBit;
  return text;
}

void parseMcmLines(const QStringList &lines, tSkyStrList &list, QStringList &keys, bool analyse) {
  for (const QString &line : lines)
    parseMcmLine(line, list, keys, analyse);
}

bool parseMcmText(const QString &text, const QString &path, tSkyStrList &list, QStringList &keys,
                  bool analyse) {
  // A NUL is no character of an MCM file: text that still holds one after decoding is
  // damaged or not text at all, and loading it would make entries of garbage. Which of the
  // two it is tells the user whether the file was ever a menu's.
  if (text.contains(QChar(0))) {
    if (isBinaryText(text))
      addLog(getResFmt(QStringLiteral("Fbk_NotTextFile"), {path}), true, mbOk);
    else
      logReadError(path);
    return false;
  }
  // Counted before anything is made: each text is an entry of its own, a few hundred bytes
  // with its key and row, so a small file of millions of "$" lines would take gigabytes.
  const qsizetype texts = countMcmTexts(text);
  if (texts > mcmMaxTexts) {
    addLog(getResFmt(QStringLiteral("Fbk_McmTooManyTexts"), {path, texts, mcmMaxTexts}), true, mbOk);
    return false;
  }
  // A file of text without a single key would load as an empty menu and export as an empty
  // file, the translator none the wiser: text read in the wrong encoding looks just so.
  if (texts == 0 && !text.isEmpty()) {
    addLog(getResFmt(QStringLiteral("Fbk_McmNoTexts"), {path}), true, mbOk);
    return false;
  }
  list.reserve(list.size() + size_t(texts));
  keys.reserve(keys.size() + texts);
  forEachTextLine(text, [&](QStringView line) { parseMcmLine(line, list, keys, analyse); });
  return true;
}

bool loadMcmFromBsa(const QString &addon, const QString &language, const QString &bsaFileName,
                    tSkyStrList &list, QStringList &keys, bool analyse) {
  const QString name = addon + u'_' + language;
  const QString bsaPath = resolvePathNoCase(bsaFileName);
  std::unique_ptr<TbxBSAFile> bsa;
  QByteArray bytes;
  QString entryError;
  // Names inside an archive are hashed as they stand: the callers pass them lower-cased. The
  // entry is bounded as a loose file is, before it is inflated.
  const bool found = getBsaFile(bsa, bytes, bsaPath, mcmBsaFolder, name, QStringLiteral(".txt"), true,
                                &entryError, maxTextFileBytes);
  if (!entryError.isEmpty()) {
    addLog(entryError, true, mbOk);
    return false;
  }
  if (!found || bytes.isEmpty()) {
    addLog(getResFmt(QStringLiteral("MCMnotFoundinBSA"), {name}), true, mbOk);
    return false;
  }
  bsa.reset();
  QString text = decodeMcmBytes(bytes);
  bytes = QByteArray(); // the text is all that is needed from here on
  return parseMcmText(text, bsaEntryPath(bsaPath, mcmBsaFolder, name, QStringLiteral(".txt")), list, keys,
                      analyse);
}

bool loadMcmFromFile(const QString &folder, const QString &addon, const QString &language, tSkyStrList &list,
                     QStringList &keys, bool analyse) {
  const QString fileName = folder + addon + u'_' + language + QStringLiteral(".txt");
  QString text;
  {
    QByteArray bytes;
    QString failure;
    if (!readTextFileBytes(fileName, bytes, failure)) {
      addLog(failure, true, mbOk);
      return false;
    }
    text = decodeMcmBytes(bytes);
  }
  return parseMcmText(text, resolvePathNoCase(fileName), list, keys, analyse);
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

bool writeMcm(const QString &fileName, QString *writtenFile, QString *why) {
  const QString path = resolvePathNoCase(fileName);
  if (writtenFile)
    *writtenFile = path;
  if (why)
    why->clear();
  QByteArray bytes;
  if (!mcmFileBytes(stringLists[0], mcmKeys, bytes))
    return false;
  QString error;
  if (!saveBytesAtomic(path, bytes, &error)) {
    if (why)
      *why = error;
    else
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
