#include "editor/Lexm_editorRules.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"

QString editorTrim(const QString &s) {
  return trimTrailingChars(trimBlanksAndControls(s), blankChars);
}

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

bool memoDiffers(const QString &memo, const QString &stored) {
  return memo != stored && withCrLf(memo) != withCrLf(stored);
}

QString committedText(const QString &memo, const QString &stored, const QString &other) {
  QString lineBreak = lineBreakOf(stored);
  if (lineBreak.isEmpty())
    lineBreak = lineBreakOf(other);
  if (lineBreak.isEmpty())
    lineBreak = QStringLiteral("\r\n");
  return withLineBreaks(memo, lineBreak);
}

bool commitHasNoEffect(const tSkyStr &sk, const QString &source, const QString &trans, bool sourceEditable,
                       bool forceValid, sStrParams statusIn) {
  const bool edited = memoDiffers(trans, sk.gTrans) || (sourceEditable && memoDiffers(source, sk.gS));
  if (edited)
    return false;
  const bool holdsStatus = (sk.sparams * statusIn) == statusIn || sk.has(sStrParam::translated);
  return holdsStatus || !forceValid;
}

namespace {
bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019);
}
} // namespace

QString caseCommandText(const QString &s, tCaseCommand cmd) {
  switch (cmd) {
  case ecUpperCaseBlock:
    return s.toUpper();
  case ecLowerCaseBlock:
    return s.toLower();
  case ecTitleCase: {
    QString out = s.toLower();
    bool inWord = false;
    for (QChar &c : out) {
      if (!inWord && c.isLetter())
        c = c.toUpper();
      inWord = isWordChar(c);
    }
    return out;
  }
  }
  return s;
}
