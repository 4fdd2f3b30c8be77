// The XML exchange file: the export of a small add-on against a hand-written document, texts
// the format cannot carry, reading documents of every shape into entries, applying them to a
// loaded file, and the fuzz target's seeds.
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_sortedLists.h"
#include "support/Lexm_testPaths.h"

#include <QSaveFile>

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

class tSortHooks : public tDictJobHooks {
public:
  QList<int> sorted;
  void tableTranslated(int t) override { sorted << t; }
};

class XmlTest : public DictTest {
protected:
  void SetUp() override {
    DictTest::SetUp();
    resList().setLines({
        "XML_ERROR=XML error",
        "Fbk_TransResultVKB=%s: %d not found",
    });
    currentAddon = QStringLiteral("Tiny.esp");
  }

  // A loaded string of table t; the list is kept sorted as a load leaves it.
  tSkyStr *load(int t, const QString &source, const QString &trans, sStrParams status = {},
                sStrInternalParams internal = {}, quint32 id = 0) {
    stringLists[size_t(t)].push_back(
        tSkyStr::init(source, trans, t, id, status.empty() ? 99 : 0, status, internal, nullptr, true));
    return stringLists[size_t(t)].back().get();
  }
  // A loaded dictionary's entry of table t.
  void vocab(int t, const QString &source, const QString &trans) {
    vocabLists[size_t(t)].push_back(
        tSkyStr::init(source, trans, t, 1, 0, {sp::translated}, {}, nullptr, false));
    sortList(vocabLists[size_t(t)], cmpStringFull);
  }
  QString xmlPath(const char *name) const { return tmp.filePath(QLatin1String(name)); }
  QByteArray exported() {
    EXPECT_TRUE(exportXml(xmlPath("out.xml")));
    return readFile(xmlPath("out.xml"));
  }
  bool xmlErrorShown() const {
    return fakeHost.dialogs.size() == 1 && fakeHost.dialogs[0].text == QStringLiteral("XML error") &&
           fakeHost.dialogs[0].flags == mbOk;
  }
};

// source, translation, status of the entries read from a document, per table.
using tReadTable = std::array<QStringList, 3>;
tReadTable describe(const tSkyStrLists &lists) {
  tReadTable out;
  for (int t = 0; t < 3; ++t)
    for (const auto &e : lists[size_t(t)])
      out[size_t(t)] << QStringLiteral("%1|%2|%3%4")
                            .arg(e->gS, e->gTrans, e->has(sp::translated) ? "T" : "",
                                 e->has(sp::incompleteTrans) ? "P" : "");
  return out;
}

QByteArray document(const QByteArray &strings) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VKBXMLRessources><Content>" + strings +
         "</Content></VKBXMLRessources>";
}

} // namespace

// ---- export ------------------------------------------------------------------------------

TEST_F(XmlTest, ExportOfATinyAddonMatchesTheHandWrittenDocument) {
  load(0, QStringLiteral("Iron Sword"), QStringLiteral("Épée en fer"), {sp::validated});
  load(0, QStringLiteral("Door"), QStringLiteral("Porte"), {sp::incompleteTrans});
  load(0, QStringLiteral("Untranslated"), QStringLiteral("Untranslated"));
  load(0, QStringLiteral("Warned"), QStringLiteral("Averti"), {sp::translated}, {si::Warning});
  load(0, QStringLiteral("Deleted"), QStringLiteral("Effacé"), {sp::translated}, {si::isDeleted});
  load(0, QStringLiteral("Ambiguous"), QStringLiteral("Ambigu"), {sp::translated}, {si::nTrans});
  // Blanks at the ends, a whitespace-only text, markup characters and a line break survive.
  load(1, QStringLiteral("  <b>A & B</b> "), QStringLiteral("   "), {sp::translated});
  load(1, QStringLiteral("Line one\r\nLine two"), QStringLiteral("Ligne \"un\"\r\nLigne deux"),
       {sp::translated});
  // A script string not offered for translation is still the translator's work.
  load(2, QStringLiteral("Hello"), QStringLiteral("Bonjour"), {sp::translated}, {si::pexNoTrans});
  // An ambiguous user-dictionary source: the dictionaries' translations first, the string's own
  // (equal to one of them) written once, from the dictionary entry without "Partial".
  tSkyStr *shield = load(2, QStringLiteral("Shield"), QStringLiteral("Écu"), {sp::incompleteTrans},
                         {si::nTransUser, si::nTrans});
  vocab(2, QStringLiteral("Shield"), QStringLiteral("Bouclier"));
  vocab(2, QStringLiteral("Shield"), QStringLiteral("Écu"));

  // Within a table the entries follow cmpStringFull: source hash first, so "Door" comes before
  // "Iron Sword" and the shield's translations are ordered by their hashes. A CR is written as
  // it stands ({CR} below).
  QByteArray expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<VKBXMLRessources>
  <Params>
    <Addon>Tiny.esp</Addon>
    <Source>english</Source>
    <Dest>french</Dest>
  </Params>
  <Content>
    <String List="0" Partial="1">
      <Source>Door</Source>
      <Dest>Porte</Dest>
    </String>
    <String List="0">
      <Source>Iron Sword</Source>
      <Dest>Épée en fer</Dest>
    </String>
    <String List="1">
      <Source>  &lt;b&gt;A &amp; B&lt;/b&gt; </Source>
      <Dest>   </Dest>
    </String>
    <String List="1">
      <Source>Line one{CR}
Line two</Source>
      <Dest>Ligne &quot;un&quot;{CR}
Ligne deux</Dest>
    </String>
    <String List="2">
      <Source>Shield</Source>
      <Dest>Écu</Dest>
    </String>
    <String List="2">
      <Source>Shield</Source>
      <Dest>Bouclier</Dest>
    </String>
    <String List="2">
      <Source>Hello</Source>
      <Dest>Bonjour</Dest>
    </String>
  </Content>
</VKBXMLRessources>
)";
  expected.replace("{CR}", "\r");
  EXPECT_EQ(exported(), expected);
  EXPECT_FALSE(shield->has(si::nTrans)) << "the export clears nTrans of an nTransUser string";
  for (const auto &e : vocabLists[2])
    EXPECT_TRUE(e->sparams.empty()) << "dictionary alternatives are exported with their status emptied";
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  EXPECT_EQ(fakeHost.progressMax, 7);
}
