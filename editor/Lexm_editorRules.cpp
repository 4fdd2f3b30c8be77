#include "editor/Lexm_editorRules.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"

QString editorTrim(const QString &s) {
  return trimTrailingChars(trimBlanksAndControls(s), blankChars);
}

QString withCrLf(const QString &s) {
  if (!s.contains(u'\n') && !s.contains(u'\r'))
    return s;
  QString out;
  out.reserve(s.size() + 16);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == u'\r') {
      if (i + 1 < s.size() && s.at(i + 1) == u'\n')
        ++i;
      out += QLatin1StringView("\r\n");
    } else if (c == u'\n') {
      out += QLatin1StringView("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

bool commitHasNoEffect(const tSkyStr &sk, const QString &source, const QString &trans, bool sourceEditable,
                       bool forceValid, sStrParams statusIn) {
  const bool edited = trans != sk.gTrans || (sourceEditable && source != sk.gS);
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
