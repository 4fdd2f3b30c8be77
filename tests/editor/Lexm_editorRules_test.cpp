// The editor's text rules on their own: the commit's trim, the line breaks a memo is read
// with, whether a commit has anything to do, and the case commands.
#include "core/Lexm_globals.h"
#include "editor/Lexm_editorRules.h"

#include <gtest/gtest.h>

namespace {

const QString ideo(QChar(0x3000));

TEST(EditorRules, Trim) {
  struct {
    QString in;
    QString out;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"  abc  ", "abc"},
      {"\tabc\r\n", "abc"},
      {"\r\n\r\nline1\r\nline2\r\n\r\n", "line1\r\nline2"},
      // Blanks and then an ideographic space: all of them go.
      {"abc  " + ideo, "abc"},
      {"abc" + ideo + "  " + ideo + " ", "abc"},
      // Only trailing ideographic spaces go; a leading one is text.
      {ideo + "abc", ideo + "abc"},
      {QStringLiteral("a b"), QStringLiteral("a b")},
      {QString(3, QChar(0x20)), ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(editorTrim(c.in), c.out) << c.in.toStdString();
}

TEST(EditorRules, LineBreaksReadAsCrLf) {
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

TEST(EditorRules, CommitWithNothingToDo) {
  const sStrParams none;
  const sStrParams valid{sStrParam::validated};
  const sStrParams partial{sStrParam::incompleteTrans};
  const sStrParams exact{sStrParam::translated};
  struct {
    sStrParams status;
    QString trans;  // typed in the translation memo
    QString source; // typed in the source memo
    bool sourceEditable;
    bool forceValid;
    sStrParams statusIn;
    bool noEffect;
  } cases[] = {
      // Already validated, untouched: F1 changes nothing.
      {valid, "Epee", "Sword", false, true, valid, true},
      // An automatic exact match, untouched: F1 changes nothing either.
      {exact, "Epee", "Sword", false, true, valid, true},
      // Neither: F1 validates the untouched text.
      {none, "Epee", "Sword", false, true, valid, false},
      {partial, "Epee", "Sword", false, true, valid, false},
      // F2 on a validated untouched string makes it partial.
      {valid, "Epee", "Sword", false, true, partial, false},
      // Not forced (F3, opening another string): untouched never commits.
      {none, "Epee", "Sword", false, false, valid, true},
      // Any change commits, whatever the status.
      {valid, "Epee!", "Sword", false, true, valid, false},
      {exact, "Epee!", "Sword", false, false, valid, false},
      // The comparison is case-sensitive.
      {valid, "epee", "Sword", false, false, valid, false},
      // A source edited where the source memo is editable counts as a change.
      {valid, "Epee", "Sword!", true, true, valid, false},
      {none, "Epee", "Sword!", true, false, valid, false},
      // Elsewhere the source memo is read-only and not compared.
      {none, "Epee", "Sword!", false, false, valid, true},
  };
  for (const auto &c : cases) {
    auto sk = tSkyStr::init("Sword", "Epee", 0, 1, 99, c.status, {}, nullptr, false);
    EXPECT_EQ(commitHasNoEffect(*sk, c.source, c.trans, c.sourceEditable, c.forceValid, c.statusIn),
              c.noEffect)
        << "status " << int(c.status.bits()) << " trans " << c.trans.toStdString() << " source "
        << c.source.toStdString() << " forced " << c.forceValid << " in " << int(c.statusIn.bits());
  }
}

TEST(EditorRules, CaseCommands) {
  EXPECT_EQ(caseCommandText("hello World", ecUpperCaseBlock), "HELLO WORLD");
  EXPECT_EQ(caseCommandText("HELLO World", ecLowerCaseBlock), "hello world");
  EXPECT_EQ(caseCommandText("the DARK brotherhood", ecTitleCase), "The Dark Brotherhood");
  EXPECT_EQ(caseCommandText("don't STOP-me now", ecTitleCase), "Don't Stop-Me Now");
  EXPECT_EQ(caseCommandText(QString::fromUtf8("élan ÉPÉE"), ecTitleCase), QString::fromUtf8("Élan Épée"));
  EXPECT_EQ(caseCommandText(QString::fromUtf8("straße"), ecUpperCaseBlock), QString::fromUtf8("STRASSE"));
  EXPECT_EQ(caseCommandText("", ecTitleCase), "");
}

} // namespace
