// The XML menu through the real window: an add-on's translations exported, the add-on closed
// and opened again, some strings validated anew, and the file imported over them. Besides: the
// dialogs' proposals, a cancelled dialog, a missing file and an export that cannot be written.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "dictionary/Lexm_dictFormat.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

struct tRow {
  quint32 id;
  const char *text;
};
const QList<tRow> stringsRows = {{0x10, "Iron Sword"}, {0x11, "Steel Shield"}, {0x12, "Leather Boots"}};
const QList<tRow> dlRows = {{0x100, "A very old book."}};
const QList<tRow> ilRows = {{0x200, "Where is it?"}};
const QList<tRow> *const tableRows[3] = {&stringsRows, &dlRows, &ilRows};
const char *const tableFiles[3] = {"MyMod_English.STRINGS", "MyMod_English.DLSTRINGS",
                                   "MyMod_English.ILSTRINGS"};

const QString swordFr = QStringLiteral("Épée en fer");
const QString shieldFr = QStringLiteral("Bouclier d'acier");
const QString bootsFr = QStringLiteral("Bottes de cuir");
const QString bookFr = QStringLiteral("Un livre très ancien.");

QByteArray tableBytes(int t) {
  tStringTableBuilder b(t);
  for (const tRow &r : *tableRows[t])
    b.add(r.id, QByteArray(r.text));
  return b.build();
}

// The game's cache for the pair knows only the sword.
QByteArray cacheBytes() {
  QByteArray out = dictMagicBytes(tDictKind::cache);
  appendDictRecord(out, tDictKind::cache, 0, 0, QStringLiteral("Iron Sword"), swordFr);
  return out;
}

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class XmlRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("");
    program.write(QStringLiteral("Cache/skyrim_english_french.cache"), cacheBytes());
    for (int t = 0; t < 3; ++t)
      writeTestFile(addonFile(tableFiles[t]), tableBytes(t));
    startWatchdog(50);
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    form->setEditor(&editor);
    questions = std::make_unique<tFakeHost>();
    setFileDialogHook([this](const tFileDialogRequest &r) {
      requests << r;
      return answer;
    });
  }
  void closeWindows() override {
    setFileDialogHook({});
    questions.reset();
    if (form) {
      isModified = false;
      form->FormClose();
      form->setEditor(nullptr);
    }
    form.reset();
  }

  void openAddon() {
    form->loadStringsFile(addonFile(tableFiles[0]), true);
    ASSERT_EQ(currentMode, modeStrings);
    ASSERT_TRUE(isIdle);
  }
  void run(const char *command) {
    form->action(QLatin1String(command))->trigger();
    EXPECT_TRUE(isIdle);
  }
  tSkyStr *sk(int t, quint32 id) {
    tSkyStr *s = loadedEntry(t, id);
    EXPECT_NE(s, nullptr);
    return s;
  }
  void give(tSkyStr *s, const QString &text, sStrParams status) {
    s->setTrans(text);
    s->resetStatus(status, sStrParams{sStrParam::incompleteTrans, sStrParam::validated} - status);
  }

  tRecordingEditor editor;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<tFakeHost> questions;
  QList<tFileDialogRequest> requests;
  QString answer; // what the file dialogs answer; empty is a cancel
};

} // namespace

TEST_F(XmlRoad, ExportCloseReopenValidateAndImport) {
  openAddon();
  EXPECT_EQ(sk(0, 0x10)->gTrans, swordFr);
  give(sk(0, 0x11), shieldFr, {sStrParam::validated});
  give(sk(0, 0x12), bootsFr, {sStrParam::incompleteTrans});
  give(sk(1, 0x100), bookFr, {sStrParam::validated});

  answer = program.file(QStringLiteral("exchange/MyMod.xml"));
  QDir().mkpath(program.file(QStringLiteral("exchange")));
  run("xmlSave1");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].kind, tFileDialogRequest::save);
  EXPECT_EQ(requests[0].title, getRes(QStringLiteral("SaveCurrentXML")));
  EXPECT_NE(requests[0].title, QStringLiteral("SaveCurrentXML")) << "a text, not its key";
  EXPECT_EQ(requests[0].fileName, QStringLiteral("MyMod_english_french.xml"));
  EXPECT_EQ(requests[0].filter, getRes(QStringLiteral("FilterXML")));
  EXPECT_EQ(requests[0].initialDir, program.path() + u'/');
  EXPECT_EQ(xmlFolder, program.file(QStringLiteral("exchange/")));
  EXPECT_GT(editor.closed + editor.commits, 0) << "the editor's pending text is committed first";
  EXPECT_TRUE(questions->logged(textOf("ExportXMLRes") + QStringLiteral("MyMod")));
  EXPECT_TRUE(questions->dialogs.isEmpty());
  const QByteArray xml = fileBytes(answer);
  // The untranslated string (its own source, no status) is not in the file.
  EXPECT_FALSE(xml.contains("Where is it?"));
  EXPECT_TRUE(xml.contains("<Dest>" + bootsFr.toUtf8() + "</Dest>"));

  // Closed and opened again: only the cache's translation is back.
  run("MenuCloseALL1");
  EXPECT_EQ(currentMode, modeNone);
  openAddon();
  EXPECT_EQ(sk(0, 0x11)->gTrans, QStringLiteral("Steel Shield"));
  give(sk(0, 0x10), QStringLiteral("Mon épée"), {sStrParam::validated});
  give(sk(1, 0x100), QStringLiteral("Un vieux livre."), {sStrParam::validated});

  requests.clear();
  questions->logLines.clear();
  run("LoadCurrentXML1");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].kind, tFileDialogRequest::open);
  EXPECT_EQ(requests[0].title, getRes(QStringLiteral("LoadCurrentXML")));
  EXPECT_NE(requests[0].title, QStringLiteral("LoadCurrentXML")) << "a text, not its key";
  EXPECT_EQ(requests[0].initialDir, program.file(QStringLiteral("exchange/")));
  EXPECT_EQ(requests[0].fileName, QStringLiteral("MyMod_english_french.xml"));
  EXPECT_TRUE(questions->logged(textOf("ImportXMLRes") + QStringLiteral("MyMod")));
  EXPECT_TRUE(questions->dialogs.isEmpty());

  // Validated anew: kept. Untranslated: the file's. Partial: partial again.
  EXPECT_EQ(sk(0, 0x10)->gTrans, QStringLiteral("Mon épée"));
  EXPECT_EQ(sk(1, 0x100)->gTrans, QStringLiteral("Un vieux livre."));
  EXPECT_EQ(sk(0, 0x11)->gTrans, shieldFr);
  EXPECT_TRUE(sk(0, 0x11)->has(sStrParam::translated));
  EXPECT_EQ(sk(0, 0x12)->gTrans, bootsFr);
  EXPECT_TRUE(sk(0, 0x12)->has(sStrParam::incompleteTrans));
  EXPECT_EQ(sk(2, 0x200)->gTrans, QStringLiteral("Where is it?"));
  EXPECT_FALSE(isModified) << "an import is not the translator's own change";
}

TEST_F(XmlRoad, CancelledDialogsMissingFileAndAFailedExport) {
  openAddon();
  questions->logLines.clear();

  // Cancelled: no job, nothing written.
  answer.clear();
  run("xmlSave1");
  run("LoadCurrentXML1");
  EXPECT_EQ(requests.size(), 2);
  EXPECT_FALSE(questions->logged(textOf("ExportXMLRes")));
  EXPECT_FALSE(questions->logged(textOf("ImportXMLRes")));
  EXPECT_EQ(xmlFolder, program.path() + u'/');

  // A file that is not there: said before any job starts, the folder not taken.
  answer = program.file(QStringLiteral("gone/none.xml"));
  run("LoadCurrentXML1");
  ASSERT_EQ(questions->dialogs.size(), 1);
  EXPECT_EQ(questions->dialogs[0].text, getRes(QStringLiteral("FileNotFound")));
  EXPECT_FALSE(questions->logged(textOf("ImportXMLRes")));
  EXPECT_EQ(xmlFolder, program.path() + u'/');

  // A text the format cannot carry: the string named with the dialog, the earlier file
  // untouched, the job closed normally.
  give(sk(0, 0x11), QStringLiteral("Bell\x07"), {sStrParam::validated});
  answer = program.file(QStringLiteral("old.xml"));
  program.write(QStringLiteral("old.xml"), "earlier");
  questions->dialogs.clear();
  run("xmlSave1");
  ASSERT_EQ(questions->dialogs.size(), 1);
  EXPECT_EQ(questions->dialogs[0].text, getResFmt(QStringLiteral("XML_BadCharId"), {"00011", ".strings", 7}));
  EXPECT_TRUE(questions->dialogs[0].text.contains(QStringLiteral("00011"))) << "not the bare key";
  EXPECT_EQ(program.read(QStringLiteral("old.xml")), "earlier");
  EXPECT_TRUE(questions->logged(textOf("FbK_Total")));

  // A file that is not XML: the error, no string changed.
  program.write(QStringLiteral("bad.xml"), "<VKBXMLRessources><Content><String List=\"0\">");
  answer = program.file(QStringLiteral("bad.xml"));
  const QString before = sk(0, 0x12)->gTrans;
  questions->dialogs.clear();
  run("LoadCurrentXML1");
  ASSERT_EQ(questions->dialogs.size(), 1);
  EXPECT_TRUE(questions->dialogs[0].text.startsWith(
      getResFmt(QStringLiteral("XML_ParseError"), {program.file(QStringLiteral("bad.xml")), 1, ""})))
      << questions->dialogs[0].text.toStdString();
  EXPECT_EQ(sk(0, 0x12)->gTrans, before);
}
