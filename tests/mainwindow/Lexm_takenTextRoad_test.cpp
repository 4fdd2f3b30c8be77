// What translations brought in may make the loaded file stand for, through the real window:
// the add-on's user dictionary, applied at load and then loaded among the dictionaries, and
// "Translate from dictionary" run again and again. Whatever the number of passes, a hostile
// dictionary gives its long translation to no more strings than one pass would, and is named
// once while the file stays loaded.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "dictionary/Lexm_dictFormat.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>

namespace {

const char *const tableFiles[3] = {"MyMod_English.STRINGS", "MyMod_English.DLSTRINGS",
                                   "MyMod_English.ILSTRINGS"};
const QString vkbName = QStringLiteral("mymod_english_french.vkb");
constexpr int strings = 2000;
constexpr qsizetype longDest = 400'000;

class TakenTextRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("");
    // 2,000 strings of "a", and the add-on's user dictionary translating "a" at length.
    tStringTableBuilder b(0);
    for (int i = 1; i <= strings; ++i)
      b.add(quint32(i), QByteArray("a"));
    writeTestFile(addonFile(tableFiles[0]), b.build());
    for (int t = 1; t < 3; ++t)
      writeTestFile(addonFile(tableFiles[t]), tStringTableBuilder(t).build());
    QByteArray dict = dictMagicBytes(tDictKind::user);
    appendDictRecord(dict, tDictKind::user, 0, 0, QStringLiteral("a"), QString(longDest, u'x'));
    program.write(QStringLiteral("UserDictionary/") + vkbName, dict);
    QByteArray cache = dictMagicBytes(tDictKind::cache);
    appendDictRecord(cache, tDictKind::cache, 0, 0, QStringLiteral("Iron Sword"),
                     QStringLiteral("Épée en fer"));
    program.write(QStringLiteral("Cache/skyrim_english_french.cache"), cache);
    startWatchdog(50);
    form = std::make_unique<TForm1>(program.path());
    form->setEditor(&editor);
    questions = std::make_unique<tFakeHost>();
    questions->answerAllWith(mrYes);
  }
  void closeWindows() override {
    questions.reset();
    if (form) {
      isModified = false;
      form->FormClose();
      form->setEditor(nullptr);
    }
    form.reset();
  }

  // The strings that hold the long translation, and the dialogs that name the dictionary.
  int took() const {
    int n = 0;
    for (const auto &sk : stringLists[0])
      n += sk->gTrans.size() == longDest;
    return n;
  }
  int namings() const {
    int n = 0;
    for (const tAskedQuestion &d : questions->dialogs)
      n += d.text.contains(vkbName);
    return n;
  }

  tRecordingEditor editor;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<tFakeHost> questions;
};

} // namespace

// At load the user dictionary is applied, then loaded among the dictionaries for the exact
// translation: one source, given once the floor's 10 strings and the 16 its text allows past
// it, and named in one dialog. "Translate from dictionary" run again gives nothing more and
// says nothing more; the next load of the add-on starts afresh.
TEST_F(TakenTextRoad, TheUserDictionaryIsChargedAndNamedOnceAcrossLoadAndRepeatedPasses) {
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    questions->dialogs.clear();
    form->loadStringsFile(addonFile(tableFiles[0]), true);
    ASSERT_EQ(currentMode, modeStrings);
    ASSERT_EQ(stringLists[0].size(), size_t(strings));
    EXPECT_EQ(took(), 26);
    EXPECT_EQ(namings(), 1);
    for (int pass = 1; pass <= 3; ++pass) {
      form->action(QStringLiteral("TranslateExactMenu1"))->trigger();
      EXPECT_TRUE(isIdle);
      EXPECT_EQ(took(), 26) << pass;
    }
    EXPECT_EQ(namings(), 1);
  }
}
