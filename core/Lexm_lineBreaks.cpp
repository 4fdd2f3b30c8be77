/*
 * Turns every line break of a text into one chosen kind and finds which kind a text uses.
 * withLineBreaks maps CR LF, lone CR and lone LF alike. lineBreaksLike takes the break of stored,
 * else of other, else CR LF, and passes it to withLineBreaks.
 */
#include "core/Lexm_lineBreaks.h"

QString withCrLf(const QString &s) {
  return withLineBreaks(s, u"\r\n");
}

QString withLineBreaks(const QString &s, QStringView lineBreak) {
  if (!s.contains(u'\n') && !s.contains(u'\r'))
    return s;
  QString out;
  out.reserve(s.size() + 16);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    // A CR directly followed by LF counts as one break, so "a\r\nb" gets one lineBreak rather than
    // two.
    if (c == u'\r') {
      if (i + 1 < s.size() && s.at(i + 1) == u'\n')
        ++i;
      out += lineBreak;
    } else if (c == u'\n') {
      out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

QString lineBreakOf(const QString &s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s.at(i) == u'\n')
      return QStringLiteral("\n");
    if (s.at(i) == u'\r')
      return i + 1 < s.size() && s.at(i + 1) == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
  }
  return QString();
}

QString lineBreaksLike(const QString &text, const QString &stored, const QString &other) {
  QString lineBreak = lineBreakOf(stored);
  if (lineBreak.isEmpty())
    lineBreak = lineBreakOf(other);
  if (lineBreak.isEmpty())
    lineBreak = QStringLiteral("\r\n");
  return withLineBreaks(text, lineBreak);
}
