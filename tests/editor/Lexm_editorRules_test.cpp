// The editor's text rules on their own: the commit's trim, the line breaks a memo is read
// with, whether a commit has anything to do, and the case commands.
#include "core/Lexm_globals.h"
#include "editor/Lexm_editorPlacement.h"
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

TEST(EditorRules, MemoDiffersBeyondTheKindOfLineBreaks) {
  EXPECT_FALSE(memoDiffers("a\r\nb", "a\nb"));
  EXPECT_FALSE(memoDiffers("a\rb", "a\nb"));
  EXPECT_TRUE(memoDiffers("a\n\nb", "a\nb"));
  EXPECT_TRUE(memoDiffers("a b", "a b "));
}

TEST(EditorRules, FirstPlaceBesideTheRow) {
  const QRect screen(0, 0, 1600, 1000);
  const QSize wanted(800, 600);
  const QSize minimum(600, 480);
  struct {
    const char *name;
    QRect row;
    QRect out;
  } cases[] = {
      {"room below", QRect(10, 100, 900, 20), QRect(10, 120, 800, 600)},
      {"room above", QRect(10, 900, 900, 20), QRect(10, 300, 800, 600)},
      {"the larger side, shortened", QRect(10, 450, 900, 20), QRect(10, 470, 800, 530)},
      {"kept on the screen", QRect(1200, 100, 300, 20), QRect(800, 120, 800, 600)},
  };
  for (const auto &c : cases) {
    const QRect r = editorRectBesideRow(screen, c.row, wanted, minimum);
    EXPECT_EQ(r, c.out) << c.name;
    EXPECT_FALSE(r.intersects(c.row)) << c.name;
    EXPECT_TRUE(screen.contains(r)) << c.name;
  }
  // A low screen: beside the beginning of the row.
  const QRect low(0, 0, 1600, 700);
  const QRect row(0, 300, 1600, 20);
  const QRect r = editorRectBesideRow(low, row, wanted, minimum);
  EXPECT_TRUE(low.contains(r));
  EXPECT_GE(r.left(), 300);
  EXPECT_EQ(r.size(), QSize(800, 600));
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
