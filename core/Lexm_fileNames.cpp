/*
 * Splits game-file and dictionary names, trims extensions and blanks, and filters the lines of
 * data files. Each function works only on the strings it is given. The exceptions are
 * cleanFileName and the one-argument prependHtmlHeader, which read the shared values
 * badFileNameChars and headerTplLines. The line filters build on isCommentLine, and the trims
 * treat every code unit up to the blank as trimmable.
 */
#include "core/Lexm_fileNames.h"

#include "core/Lexm_globals.h"

#include <array>

QString stripExtension(const QString &name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Either separator counts. In "dir.v2/file" the dot at 3 lies before the separator at 6, so the
  // name comes back whole.
  const qsizetype sep = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  if (dot < 0 || dot < sep)
    return name;
  return name.left(dot);
}

QString stripLoadedExtension(const QString &name) {
  static constexpr std::array<QLatin1StringView, 9> loaded = {
      QLatin1StringView(".esp"),     QLatin1StringView(".esm"),       QLatin1StringView(".esl"),
      QLatin1StringView(".strings"), QLatin1StringView(".dlstrings"), QLatin1StringView(".ilstrings"),
      QLatin1StringView(".txt"),     QLatin1StringView(".bsa"),       QLatin1StringView(".pex")};
  const qsizetype dot = name.lastIndexOf(u'.');
  // At 0 the dot starts the name, as in ".esp", so there is no base name to keep and nothing is
  // stripped.
  if (dot <= 0)
    return name;
  const QStringView ext = QStringView(name).mid(dot);
  for (const QLatin1StringView known : loaded)
    if (ext.compare(known, Qt::CaseInsensitive) == 0)
      return name.left(dot);
  return name;
}

void splitLangSuffix(const QString &name, rStringLang &r) {
  static const QString unknown = QStringLiteral("unknown");
  r.name = name;
  r.s1 = unknown;
  const qsizetype p = name.lastIndexOf(u'_');
  if (p < 0)
    return;
  // "Voice_Mod_en" splits at 9 into s1 "en" and name "Voice_Mod". A trailing "_" leaves s1 empty,
  // which then becomes "unknown".
  r.s1 = name.mid(p + 1);
  r.name = name.left(p);
  if (r.s1.isEmpty())
    r.s1 = unknown;
  if (r.name.isEmpty())
    r.name = unknown;
}

rStringLang splitLangSuffix(const QString &name) {
  rStringLang r;
  splitLangSuffix(name, r);
  return r;
}

void splitLangPairName(const QString &s, QString &src, QString &dst, QString &name) {
  src.clear();
  dst.clear();
  name.clear();
  const qsizetype j = s.lastIndexOf(u'_');
  if (j < 0)
    return;
  dst = s.mid(j + 1);
  // With j at 0, a search from j - 1 = -1 would start at the end again and find j itself.
  const qsizetype i = j > 0 ? s.lastIndexOf(u'_', j - 1) : -1;
  if (i < 0)
    return;
  // "Skyrim_en_de" gives j 9 and i 6, so src "en", dst "de", name "Skyrim".
  src = s.mid(i + 1, j - i - 1);
  name = s.left(i);
  if (name.isEmpty())
    name = QStringLiteral("Unknown");
}

QString trimBlanksAndControls(const QString &s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && s.at(begin).unicode() <= u' ')
    ++begin;
  while (end > begin && s.at(end - 1).unicode() <= u' ')
    --end;
  // When nothing is trimmed, s is returned as it is.
  return (begin == 0 && end == s.size()) ? s : s.mid(begin, end - begin);
}

QString cleanFileName(const QString &s) {
  QString r = trimBlanksAndControls(s);
  r.removeIf([](QChar c) { return badFileNameChars.contains(c); });
  return r;
}

bool isOneCharEmpty(const QString &s, const QString &t) {
  return s.size() == 1 && t.isEmpty();
}

bool isCommentLine(const QString &s) {
  // A "#" after leading blanks does not make a comment.
  if (s.startsWith(u'#'))
    return true;
  for (QChar c : s)
    if (c.unicode() > u' ')
      return false;
  return true;
}

void removeCommentLines(QStringList &lines) {
  lines.removeIf(isCommentLine);
}

void keepKeyValueLines(QStringList &lines) {
  lines.removeIf([](const QString &l) { return isCommentLine(l) || !l.contains(u'='); });
}

QString trimTrailingChar(const QString &s, QChar ch) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1) == ch)
    --end;
  return s.left(end);
}

QString trimTrailingChars(const QString &s, QStringView chars) {
  qsizetype end = s.size();
  while (end > 0 && chars.contains(s.at(end - 1)))
    --end;
  return s.left(end);
}

double ratio(qint32 a, qint32 b) {
  // ratio(3, 0) gives 0.0 rather than an infinity or NaN.
  return b == 0 ? 0.0 : double(a) / double(b);
}

void prependHtmlHeader(QStringList &lines, const QStringList &header) {
  lines = header + lines;
}

void prependHtmlHeader(QStringList &lines) {
  prependHtmlHeader(lines, headerTplLines);
}
