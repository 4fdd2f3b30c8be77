/*
 * Holds the interface texts in one function-local state: a tResList indexed by case-folded key,
 * and the global texts. getRes and getResFmt look keys up in that list. loadUiLanguage fills it
 * from the chosen language's Res.ini, adds English lines for missing keys, then calls
 * translateGlobalTexts, which must run after the list is filled because each global text is
 * replaced by the lookup of its key.
 */
#include "core/Lexm_resText.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString keyOf(const QString &line, qsizetype eq) { return ansiLowerCase(line.left(eq)); }

struct tUiTextState {
  tResList resList;
  tGlobalTexts texts;
};

// Created on first call and shared by resList and globalTexts.
tUiTextState &state()
{
  static tUiTextState s;
  return s;
}

} // namespace

void tResList::clear()
{
  m_lines.clear();
  m_texts.clear();
}

void tResList::setLines(const QStringList &lines)
{
  clear();
  for (const QString &line : lines)
    append(line);
}

void tResList::append(const QString &line)
{
  m_lines << line;
  index(line);
}

void tResList::index(const QString &line)
{
  const qsizetype eq = line.indexOf(u'=');
  // A line with no '=' or nothing after it stays in m_lines but gives no text.
  if (eq < 0 || eq + 1 >= line.size())
    return; // no text: a later line may still give one
  const QString key = keyOf(line, eq);
  // Later lines with the same folded key are ignored, so the first non-empty text wins.
  if (!m_texts.contains(key))
    m_texts.insert(key, line.mid(eq + 1));
}

QString tResList::text(const QString &key) const { return m_texts.value(ansiLowerCase(key)); }

tResList &resList() { return state().resList; }

QString getRes(const QString &key)
{
  QString s = resList().text(key);
  // A missing key and an empty text both return the key itself.
  if (s.isEmpty())
    return key;
  s.replace(QLatin1StringView("<br>"), resLineBreak);
  return s;
}

QString resLines(const QStringList &lines) { return lines.join(resLineBreak); }

QString getResFmt(const QString &key, std::span<const tFmtArg> args)
{
  if (std::optional<QString> s = formatText(getRes(key), args))
    return *s;
  // A text that does not fit its arguments is replaced whole by this marker, never shown
  // half-formatted.
  return QStringLiteral("Args_Error in: ") + key;
}

QStringList mergeFallbackKeys(const QStringList &fallback)
{
  QStringList added;
  tResList &list = resList();
  for (const QString &line : fallback) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
      continue;
    const QString key = line.left(eq);
    // A key whose chosen-language line has an empty text also gets the English line; index then
    // keeps the English text, the first non-empty one.
    if (list.text(key).isEmpty()) {
      list.append(line);
      added << key;
    }
  }
  return added;
}

QStringList languageFolders(const QString &resFolder)
{
  QStringList names = QDir(resFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // "common" is dropped whatever the case of its letters.
  names.removeIf([](const QString &n) { return ansiLowerCase(n) == QLatin1StringView("common"); });
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  return names;
}

int languageIndex(const QStringList &langs, const QString &currentLang)
{
  if (langs.isEmpty())
    return -1;
  for (int i = 0; i < langs.size(); ++i)
    if (sameText(langs[i], currentLang))
      return i;
  // An unknown current language selects the first folder.
  return 0;
}

tGlobalTexts &globalTexts() { return state().texts; }

void translateGlobalTexts()
{
  tGlobalTexts &t = globalTexts();
  for (QString *s : {&t.txtFilterEsp, &t.txtFiltertxt, &t.txtFilterpex, &t.txtFilterStr, &t.txtDocsMissing,
                     &t.txtUpdateSimilarStrings, &t.txtReadError, &t.txtTESLocalized2, &t.txtTotal,
                     &t.txtLogCount, &t.txtLogSize, &t.txtLogCodepage, &t.txtFileGen, &t.txtNoFileGen,
                     &t.txtDetails, &t.txtCacheinfo, &t.txtNullTag[1]})
    *s = getRes(*s);
  auto all = [](auto &arr) {
    for (QString &s : arr)
      s = getRes(s);
  };
  all(t.txtDiffStr);
  all(t.txtFoundState);
  all(t.txtGenYesNo);
  for (int i = 0; i < 4; ++i) {
    t.exportMenuCaptions[i] = getRes(exportMenuKeys[i]);
    t.exportAsMenuCaptions[i] = getRes(exportAsMenuKeys[i]);
  }
}

void resetUiTexts()
{
  resList().clear();
  // A fresh tGlobalTexts puts every key back in place of its text.
  globalTexts() = tGlobalTexts();
}

void loadUiLanguage()
{
  // uiLang comes from prefs.ini; a value that is not a plain folder name reads nothing
  // outside res/.
  QString lang = uiLang;
  // Empty, "." , ".." or any name with a slash falls back to english, so the path stays a folder
  // directly under res/.
  if (lang.isEmpty() || lang == QLatin1StringView(".") || lang == QLatin1StringView("..") ||
      lang.contains(u'/') || lang.contains(u'\\'))
    lang = QStringLiteral("english");
  QString res = appFolder;
  if (!res.isEmpty() && !res.endsWith(u'/') && !res.endsWith(u'\\'))
    res += u'/';
  res += QStringLiteral("res/");
  langFolder = resolvePathNoCase(res + lang) + u'/';
  const QString chosenFile = resolvePathNoCase(langFolder + QStringLiteral("Res.ini"));
  const QString englishFile = resolvePathNoCase(res + QStringLiteral("english/Res.ini"));
  resList().setLines(loadTextList(chosenFile, false, true));
  const QStringList english = loadTextList(englishFile, false, true);
  // Whether the chosen file was read is judged by its loaded lines, not by how many gave a text.
  const bool chosenRead = !resList().lines().isEmpty();
  // When English is the chosen language, nothing is merged into itself and no fallback is
  // reported.
  const bool englishChosen = chosenFile == englishFile || sameText(lang, QStringLiteral("english"));
  if (english.isEmpty()) {
    // No language file can explain this one, so the line is built in: without it the window
    // shows nothing but bare keys and no word why.
    addLog(chosenRead && !englishChosen
               ? QStringLiteral("The English interface texts could not be read from %1: a text the chosen "
                                "language lacks shows as its key.")
                     .arg(englishFile)
               : QStringLiteral("The interface texts could not be read from %1: every text shows as its key.")
                     .arg(englishChosen ? englishFile : chosenFile + QStringLiteral(" or ") + englishFile));
  } else if (!chosenRead && !englishChosen) {
    // A language that is not there falls back as a whole: one line says so, rather than one
    // line for every key of English.
    if (!QFileInfo(langFolder).isDir())
      langFolder = resolvePathNoCase(res + QStringLiteral("english")) + u'/';
    resList().setLines(english);
    addLog(getResFmt(QStringLiteral("Fbk_UILangMissing"), {uiLang, chosenFile}));
  } else {
    for (const QString &key : mergeFallbackKeys(english))
      addLog(QStringLiteral("UIFallback found for: ") + key);
  }
  // Runs in every branch; with no texts loaded each global text stays its key, since getRes
  // returns the key.
  translateGlobalTexts();
}
