#include "editor/Lexm_highlighter.h"

#include "core/view/Lexm_treeProcs.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

bool isIdentStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool isIdentChar(char16_t c) {
  return isIdentStart(c) || (c >= u'0' && c <= u'9');
}
bool isLineEnd(char16_t c) {
  return c == 0 || c == u'\n' || c == u'\r';
}

// The one keyword. Its hash (the sum of its units, modulo 2) picks the table entry: only an
// odd sum can be the keyword, and "skyrim" has one.
bool isKeyword(QStringView ident) {
  unsigned sum = 0;
  for (const QChar c : ident)
    sum += c.unicode();
  return sum % 2 == 1 && ident.compare(QLatin1String("skyrim"), Qt::CaseInsensitive) == 0;
}

// #0, LF and CR (with a following LF) as their one-character tokens; 0 when c is none.
int lineEndToken(QStringView line, int i, std::vector<rHlToken> &tokens) {
  const char16_t c = line[i].unicode();
  if (c == 0) {
    tokens.push_back({TtkTokenKind::tkNull, i, 1});
    return 1;
  }
  if (c == u'\n') {
    tokens.push_back({TtkTokenKind::tkSpace, i, 1});
    return 1;
  }
  if (c == u'\r') {
    const int n = i + 1 < line.size() && line[i + 1] == u'\n' ? 2 : 1;
    tokens.push_back({TtkTokenKind::tkSpace, i, n});
    return n;
  }
  return 0;
}

struct rRangeRule {
  TRangeState range;
  char16_t opener;
  char16_t closer;
  TtkTokenKind kind;
};
constexpr rRangeRule rangeRules[] = {
    {TRangeState::rshtmlComment, u'<', u'>', TtkTokenKind::tkComment2},
    {TRangeState::rsBracketComment, u'[', u']', TtkTokenKind::tkComment3},
    {TRangeState::rsString, u'"', u'"', TtkTokenKind::tkString},
};

} // namespace

TRangeState scanHighlightLine(QStringView line, TRangeState range, std::vector<rHlToken> &tokens) {
  const int n = int(line.size());
  int i = 0;
  while (i < n) {
    const char16_t c = line[i].unicode();
    if (range != TRangeState::rsUnKnown) {
      if (const int m = lineEndToken(line, i, tokens)) {
        i += m;
        continue;
      }
      const rRangeRule &rule = rangeRules[int(range) - 1];
      int j = i;
      while (j < n && !isLineEnd(line[j].unicode()) && line[j].unicode() != rule.closer)
        ++j;
      if (j < n && line[j].unicode() == rule.closer) {
        ++j;
        range = TRangeState::rsUnKnown;
      }
      tokens.push_back({rule.kind, i, j - i});
      i = j;
      continue;
    }
    if (const int m = lineEndToken(line, i, tokens)) {
      i += m;
      continue;
    }
    bool opened = false;
    for (const rRangeRule &rule : rangeRules)
      if (c == rule.opener) {
        tokens.push_back({rule.kind, i, 1});
        range = rule.range;
        ++i;
        opened = true;
        break;
      }
    if (opened)
      continue;
    if (isIdentStart(c)) {
      int j = i + 1;
      while (j < n && isIdentChar(line[j].unicode()))
        ++j;
      tokens.push_back(
          {isKeyword(line.mid(i, j - i)) ? TtkTokenKind::tkKey : TtkTokenKind::tkIdentifier, i, j - i});
      i = j;
    } else if (c <= 32) {
      int j = i + 1;
      while (j < n && line[j].unicode() <= 32 && !isLineEnd(line[j].unicode()))
        ++j;
      tokens.push_back({TtkTokenKind::tkSpace, i, j - i});
      i = j;
    } else {
      tokens.push_back({TtkTokenKind::tkUnknown, i, 1});
      ++i;
    }
  }
  return range;
}

qsizetype highlightMarks(QStringView text) {
  qsizetype n = 0;
  for (const QChar c : text)
    n += c == u'<' || c == u'[' || c == u'"';
  return n;
}

// ---- the lexer -------------------------------------------------------------------------

tEditorLexer::tEditorLexer(QObject *parent) : QsciLexerCustom(parent) {
  setColor(vtColorBgr(0x800000), styleComment2);
  setColor(vtColorBgr(0x008000), styleComment3);
  setColor(vtColorBgr(0x000080), styleString);
  setBaseFont(defaultFont());
}

QString tEditorLexer::description(int style) const {
  switch (style) {
  case styleIdentifier:
    return QStringLiteral("Identifier");
  case styleReservedWord:
    return QStringLiteral("Reserved Word");
  case styleComment2:
    return QStringLiteral("Comment2");
  case styleComment3:
    return QStringLiteral("Comment3");
  case styleSpace:
    return QStringLiteral("Space");
  case styleString:
    return QStringLiteral("String");
  default:
    return QString();
  }
}

void tEditorLexer::setBaseFont(const QFont &f) {
  for (int s = styleIdentifier; s <= styleString; ++s) {
    QFont g = f;
    g.setBold(s == styleComment2);
    g.setItalic(s == styleComment3);
    setFont(g, s);
  }
}

int tEditorLexer::styleOf(TtkTokenKind kind) {
  switch (kind) {
  case TtkTokenKind::tkComment2:
    return styleComment2;
  case TtkTokenKind::tkComment3:
    return styleComment3;
  case TtkTokenKind::tkKey:
    return styleReservedWord;
  case TtkTokenKind::tkSpace:
    return styleSpace;
  case TtkTokenKind::tkString:
    return styleString;
  default: // identifiers, unknown characters and #0 draw plain
    return styleIdentifier;
  }
}

namespace {
// The UTF-8 length of the units [start, start + length) of a line: a surrogate pair counts 4
// on its first unit, whichever tokens its two units fall in.
int utf8Length(QStringView line, int start, int length) {
  int n = 0;
  for (int i = start; i < start + length; ++i) {
    const char16_t u = line[i].unicode();
    if (u < 0x80)
      n += 1;
    else if (u < 0x800)
      n += 2;
    else if (QChar::isHighSurrogate(u))
      n += i + 1 < line.size() && QChar::isLowSurrogate(line[i + 1].unicode()) ? 4 : 3;
    else if (QChar::isLowSurrogate(u))
      n += i > 0 && QChar::isHighSurrogate(line[i - 1].unicode()) ? 0 : 3;
    else
      n += 3;
  }
  return n;
}
} // namespace

namespace {
// The longest piece of a plain text's run of one kind: a word or a blank run is one piece, a
// longer run is cut at a character's start. Scintilla keeps the widths of pieces under 30 bytes
// only, and measures a longer one anew at every layout.
constexpr int plainPieceBytes = 24;

bool isBlankByte(char b) {
  return uchar(b) <= 0x20;
}
bool isUtf8Continuation(char b) {
  return (uchar(b) & 0xC0) == 0x80;
}
} // namespace

// A plain text gets no scan, but it is not styled in one piece either. Scintilla measures a
// line in pieces that end where the style changes and keeps the widths of short pieces for the
// next layout; one style over a long line leaves it pieces of a hundred bytes it measures again
// at every key, and at every paint walks back to the line's start to find where the piece on
// screen begins. So words and blank runs take styles that look alike, as the highlighter's own
// words and blanks do, and a run is cut every plainPieceBytes with a third such style. Only
// what changed is styled again: the document is styled up to the first change, and the runs
// before it stand.
void tEditorLexer::stylePlainRuns(int start, int end) {
  QsciScintilla *ed = editor();
  using S = QsciScintillaBase;
  int from = std::max(start, int(ed->SendScintilla(S::SCI_GETENDSTYLED)));
  if (end <= from)
    return;
  const int back = std::min(from - start, plainPieceBytes);
  const auto *text = reinterpret_cast<const char *>(ed->SendScintilla(
      S::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from - back), long(end - from + back)));
  if (!text)
    return;
  // From the start of the run the first change falls in, and never inside a character.
  int i = back;
  while (i > 0 && isBlankByte(text[i - 1]) == isBlankByte(text[i]) && back - i < plainPieceBytes)
    --i;
  while (i > 0 && isUtf8Continuation(text[i]))
    --i;
  const int length = end - from + back - i;
  text += i;
  from -= back - i;
  QByteArray styles(length, char(styleIdentifier));
  int pieceStart = 0;
  int piece = 0; // pieces of the current run so far
  for (int k = 1; k <= length; ++k) {
    const bool runEnds = k == length || isBlankByte(text[k]) != isBlankByte(text[k - 1]);
    const bool cut = !runEnds && k - pieceStart >= plainPieceBytes && !isUtf8Continuation(text[k]);
    if (!runEnds && !cut)
      continue;
    const char first = char(isBlankByte(text[pieceStart]) ? styleSpace : styleIdentifier);
    const char style = piece % 2 == 0 ? first : char(styleReservedWord);
    std::fill(styles.begin() + pieceStart, styles.begin() + k, style);
    piece = runEnds ? 0 : piece + 1;
    pieceStart = k;
  }
  startStyling(from);
  ed->SendScintilla(S::SCI_SETSTYLINGEX, static_cast<uintptr_t>(length), styles.constData());
}

void tEditorLexer::styleText(int start, int end) {
  QsciScintilla *ed = editor();
  if (!ed)
    return;
  using S = QsciScintillaBase;
  if (m_plain) {
    stylePlainRuns(start, end);
    return;
  }
  int line = int(ed->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
  const int lastLine = int(ed->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
  const int lines = ed->lines();
  TRangeState range =
      line > 0 ? TRangeState(ed->SendScintilla(S::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1)))
               : TRangeState::rsUnKnown;
  startStyling(int(ed->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
  std::vector<rHlToken> tokens;
  for (; line < lines; ++line) {
    const QString text = ed->text(line);
    tokens.clear();
    range = scanHighlightLine(text, range, tokens);
    for (const rHlToken &t : tokens)
      setStyling(utf8Length(text, t.start, t.length), styleOf(t.kind));
    const auto old = TRangeState(ed->SendScintilla(S::SCI_GETLINESTATE, static_cast<unsigned long>(line)));
    ed->SendScintilla(S::SCI_SETLINESTATE, static_cast<unsigned long>(line), long(range));
    // Past the asked end only while the carried range changes what follows.
    if (line >= lastLine && old == range)
      break;
  }
}
