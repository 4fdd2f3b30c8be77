// The length the editor shows whole: up to a million characters a text is shown whole and
// editable and a commit takes what was typed; one character more and it is shown cut there,
// read-only, the log says so, and a commit keeps the string's whole text.
#include "Lexm_editorFixture.h"

#include <QTabWidget>

namespace {

class EditorLongText : public EditorTest {};

TEST_F(EditorLongText, ShownWholeUpToAMillionCharactersAndCutPastThem) {
  const qsizetype million = 1000 * 1000;
  const struct {
    qsizetype length;
    bool cut;
  } cases[] = {{million, false}, {million + 1, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    // One line, as a flood comes: a word every few characters would be kinder to the memo.
    const QString text(c.length, u'a');
    tSkyStr *sk = add(0, text, text);
    host.logLines.clear();
    open(sk);
    EXPECT_EQ(form->Memo2->isReadOnly(), c.cut);
    EXPECT_EQ(translationShown().size(), c.cut ? million : c.length);
    EXPECT_EQ(form->Memo1->text().size(), c.cut ? million : c.length);
    EXPECT_EQ(host.logged(getResFmt(QStringLiteral("Fbk_EditorTextCut"), {c.length, million})), c.cut);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_X);
    // Committed as validated with Ctrl+Enter: the typed key when it could be typed, the whole
    // stored text when the memo showed it cut.
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(sk->has(sStrParam::validated));
    EXPECT_EQ(sk->gS.size(), c.length);
    EXPECT_TRUE(sk->gTrans == (c.cut ? text : text + QLatin1Char('x')));
  }
}

} // namespace
