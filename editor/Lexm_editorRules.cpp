/*
 * The editor's text rules: the commit trim, the memo comparison, the no-effect test for a commit,
 * and the case commands, each a free function over plain values.
 */
#include "editor/Lexm_editorRules.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"

QString editorTrim(const QString &s) {
  return trimTrailingChars(trimBlanksAndControls(s), blankChars);
}

bool memoDiffers(const QString &memo, const QString &stored) {
  // The plain comparison settles most cases; only when it differs are both sides brought to CR LF
  // breaks before comparing again.
  return memo != stored && withCrLf(memo) != withCrLf(stored);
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
      // Digits and apostrophes keep a word going, so "it's 3rd" becomes "It's 3rd", not "It'S
      // 3Rd".
      if (!inWord && c.isLetter())
        c = c.toUpper();
      inWord = isWordChar(c);
    }
    return out;
  }
  }
  // Reached only for a value outside the three commands; the text is returned unchanged.
  return s;
}
