#pragma once
// The highlighter of the editor's memos: game tags in angle brackets (bold navy), passages in
// square brackets (italic green) and quoted text (maroon); a tag, passage or quote left open
// carries over to the next lines. The scanner is a pure function of one line and the range
// state the previous line left; the lexer keeps that state per line in the text editor.
#include <QString>
#include <Qsci/qscilexercustom.h>
#include <vector>

enum class TRangeState : int { rsUnKnown = 0, rshtmlComment, rsBracketComment, rsString };
enum class TtkTokenKind { tkComment2, tkComment3, tkIdentifier, tkKey, tkNull, tkSpace, tkString, tkUnknown };

struct rHlToken {
  TtkTokenKind kind;
  int start; // in UTF-16 units of the line
  int length;
  bool operator==(const rHlToken &) const = default;
};

// The tokens of one line (its line end included) from range; returns the range the line
// leaves open.
TRangeState scanHighlightLine(QStringView line, TRangeState range, std::vector<rHlToken> &tokens);

// How many ranges the scanner could open in text: its '<', '[' and '"'.
qsizetype highlightMarks(QStringView text);

class tEditorLexer : public QsciLexerCustom {
  Q_OBJECT

public:
  // Styles by attribute.
  enum : int {
    styleIdentifier = 0,
    styleReservedWord,
    styleComment2,
    styleComment3,
    styleSpace,
    styleString
  };

  explicit tEditorLexer(QObject *parent = nullptr);

  const char *language() const override { return "Skyrim"; }
  QString description(int style) const override;
  void styleText(int start, int end) override;
  // The memo font on every style, with each attribute's own bold or italic.
  void setBaseFont(const QFont &f);
  // Plain: every character in the identifier style, with no scan, for a text too long to
  // scan at every key (its lines may be millions of characters long).
  void setPlain(bool plain) { m_plain = plain; }
  bool isPlain() const { return m_plain; }

  static int styleOf(TtkTokenKind kind);

private:
  void stylePlainRuns(int start, int end);

  bool m_plain = false;
};
