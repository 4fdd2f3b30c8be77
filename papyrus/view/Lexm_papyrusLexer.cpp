/*
 * Styles the Papyrus listing on a QScintilla view. styleText scans each line with the scanner,
 * starting from the closing range stored as the line state of the line above, and stores each
 * line's own closing range in turn. Token spans are counted in characters but styled in UTF-8
 * bytes, so utf8Bytes converts each one. description, defaultColor and defaultFont look a token
 * kind up in the scanner's attribute table.
 */
#include "papyrus/view/Lexm_papyrusLexer.h"

#include "core/view/Lexm_treeProcs.h"
#include "papyrus/Lexm_papyrusScanner.h"

#include <Qsci/qsciscintilla.h>
#include <vector>

namespace {

// UTF-8 bytes of units [from, to) of text: a surrogate pair is one 4-byte character, counted
// at its high half; a lone surrogate becomes U+FFFD (3 bytes).
int utf8Bytes(const QString &text, int from, int to) {
  int bytes = 0;
  // Example: "é" counts 2; an emoji's surrogate pair counts 4 at its high half and 0 at its low
  // half.
  for (int i = from; i < to; ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x80)
      bytes += 1;
    else if (u < 0x800)
      bytes += 2;
    else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      bytes += 4;
    else if (QChar::isLowSurrogate(u) && i > 0 && text[i - 1].isHighSurrogate())
      bytes += 0;
    else
      bytes += 3;
  }
  return bytes;
}

} // namespace

tPapyrusLexer::tPapyrusLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *tPapyrusLexer::language() const {
  return "pex";
}

QString tPapyrusLexer::description(int style) const {
  // QScintilla ignores a style without a description: Null and Unknown get one too.
  if (style == tkNull)
    return QStringLiteral("Null");
  if (style == tkUnknown)
    return QStringLiteral("Unknown");
  if (style < 0 || style >= pexTokenKindCount)
    return QString();
  return QLatin1String(pexAttributes()[GetTokenAttribute(TtkTokenKind(style))].displayName);
}

QColor tPapyrusLexer::defaultColor(int style) const {
  if (style >= 0 && style < pexTokenKindCount) {
    const int a = GetTokenAttribute(TtkTokenKind(style));
    // A negative colorBgr leaves the lexer's default colour.
    if (a >= 0 && pexAttributes()[a].colorBgr >= 0)
      return vtColorBgr(quint32(pexAttributes()[a].colorBgr));
  }
  return QsciLexerCustom::defaultColor(style);
}

QFont tPapyrusLexer::defaultFont(int style) const {
  QFont f = vtFixedFont();
  if (style >= 0 && style < pexTokenKindCount) {
    const int a = GetTokenAttribute(TtkTokenKind(style));
    if (a >= 0) {
      f.setBold(pexAttributes()[a].bold);
      f.setItalic(pexAttributes()[a].italic);
    }
  }
  return f;
}

void tPapyrusLexer::styleText(int start, int end) {
  QsciScintilla *view = editor();
  if (!view)
    return;
  int line = int(view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, ulong(start)));
  const int lastLine = int(view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, ulong(end)));
  const int lineCount = view->lines();
  TRangeState range =
      line > 0 ? TRangeState(view->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, ulong(line - 1)))
               : rsUnKnown;
  // Styling begins at the start of the line, so the scanner always sees whole lines.
  startStyling(view->positionFromLineIndex(line, 0));
  std::vector<tPexToken> tokens;
  for (; line < lineCount; ++line) {
    const QString text = view->text(line);
    range = pexScanLine(text.constData(), int(text.size()), range, tokens);
    for (const tPexToken &t : tokens)
      setStyling(utf8Bytes(text, t.start, t.start + t.length), int(t.kind));
    // The old state is read before it is overwritten so that the stop test below can compare the
    // two.
    const long before = view->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, ulong(line));
    view->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, ulong(line), long(range));
    // Past the asked lines, go on only while a line's closing range changed.
    if (line >= lastLine && before == long(range))
      break;
  }
}
