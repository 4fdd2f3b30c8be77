// The line breaks a text is compared and stored with, whatever kind it came with.
#include "core/Lexm_lineBreaks.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreaks, EveryKindReadAsCrLf) {
  struct {
    QString in;
    QString out;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\n\nb\r\n", "a\r\n\r\nb\r\n"},
      {"a\r\rb", "a\r\n\r\nb"},
      {"a\n\r\nb", "a\r\n\r\nb"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(withCrLf(c.in), c.out) << c.in.toStdString();
}

TEST(LineBreaks, ATextTakesTheBreaksOfTheTextItReplaces) {
  struct {
    QString text;
    QString stored;
    QString other;
    QString out;
  } cases[] = {
      {"a\nb\r\nc\rd", "x\ry", "s\nt", "a\rb\rc\rd"},
      {"a\r\nb", "x\ny", "", "a\nb"},
      {"a\nb", "x\r\ny", "s\nt", "a\r\nb"},
      // None in the stored text: the other text's kind; in neither: CR LF.
      {"a\nb", "x", "s\rt", "a\rb"},
      {"a\rb", "x", "s", "a\r\nb"},
      {"one line", "x\ny", "", "one line"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lineBreaksLike(c.text, c.stored, c.other), c.out) << c.text.toStdString();
}

} // namespace
