#pragma once
// The Papyrus highlighter on a QScintilla view: styles the listing line by line with the
// scanner, keeping each line's closing range as the line's state so that a restyle can start
// at any line.
#include <Qsci/qscilexercustom.h>

class tPapyrusLexer : public QsciLexerCustom {
public:
  explicit tPapyrusLexer(QObject *parent = nullptr);
  const char *language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QFont defaultFont(int style) const override;
  void styleText(int start, int end) override;
};
