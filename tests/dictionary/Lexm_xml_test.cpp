// The XML exchange file: the export of a small add-on against a hand-written document, texts
// the format cannot carry, reading documents of every shape into entries, applying them to a
// loaded file, and the fuzz target's seeds.
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_testPaths.h"

#include <QSaveFile>
#include <QStringConverter>

#include <cstring>
#include <functional>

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
        "XML_ReadError=read %s: %s",
        "XML_ParseError=parse %s line %d: %s",
        "XML_WriteError=write %s: %s",
        "XML_BadCharParams=params U+%.4x",
        "XML_EntityDeclared=entity declared",
        "XML_TooDeep=too deep",
        "XML_LongTag=long tag",
        "XML_BadCharId=id %s list %s U+%.4x",
        "XML_BadCharSource=source %s list %s U+%.4x",
        "Fbk_TransResultVKB=%s: %d not found",
        "Fbk_TransTooMuchText=%s: too much, %d left",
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
  bool xmlErrorShown(const QString &text) const {
    return fakeHost.dialogs.size() == 1 && fakeHost.dialogs[0].text == text &&
           fakeHost.dialogs[0].flags == mbOk;
  }
  // The one dialog shown, for a failure message.
  std::string shown() const {
    return fakeHost.dialogs.isEmpty() ? "" : fakeHost.dialogs[0].text.toStdString();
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

// Shapes beyond the format's limits, for the tests and as fuzz seeds.
// Elements nested inside a Source: the parser read a text's children by recursion, one stack
// frame each.
QByteArray nestedInSource(int levels) {
  return document("<String List=\"0\"><Source>" + QByteArray("<b>").repeated(levels) + "x" +
                  QByteArray("</b>").repeated(levels) + "</Source><Dest>d</Dest></String>");
}
// Elements opened and never closed: the parser kept a stack entry for each.
QByteArray unclosed(int count) {
  return "<r>" + QByteArray("<a>").repeated(count);
}
// One String with count attributes: the parser checked each against every earlier one.
QByteArray manyAttributes(int count) {
  QByteArray tag = "<String List=\"0\"";
  for (int i = 0; i < count; ++i)
    tag += " a" + QByteArray::number(i) + "=''";
  return document(tag + "><Source>s</Source><Dest>d</Dest></String>");
}
// A Source of count distinct alias tags, its Dest repeating the last one: the alias check of
// the entries read compared every pair of tags.
QByteArray aliasFlood(int count) {
  QByteArray source, dest;
  for (int i = 0; i < count; ++i) {
    source += "&lt;Alias=Tag" + QByteArray::number(i) + "&gt;";
    dest += "&lt;Alias=Tag" + QByteArray::number(count - 1) + "&gt;";
  }
  return document("<String List=\"0\"><Source>" + source + "</Source><Dest>" + dest + "</Dest></String>");
}
// xml (without its declaration, which names UTF-8) as UTF-16 with a byte-order mark.
QByteArray utf16(const QByteArray &xml, QStringConverter::Encoding encoding) {
  const QByteArray body = xml.startsWith("<?xml") ? xml.mid(xml.indexOf('\n') + 1) : xml;
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder(QString::fromUtf8(body));
}

// Documents that grow when their entities expand; the fuzz target is seeded with them too.
// One Source refers to an entity of 4,000 characters all over 304 KB: 3 GB once expanded.
QByteArray oneEntityFlood(qsizetype size = 304 * 1024) {
  QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"" + QByteArray(4000, 'a') +
                   "\">]>\n<r><Content><String List=\"0\"><Source>";
  const QByteArray end = "</Source><Dest>d</Dest></String></Content></r>";
  while (xml.size() + end.size() < size)
    xml += "&a;";
  return xml + end;
}
// Entities made of entities: small ones multiply.
QByteArray nestedEntities() {
  return R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
         <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
         <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
         <r><Content><String List="0"><Source>&d;&d;&d;&d;&d;&d;&d;&d;</Source></String></Content></r>)";
}
// A parameter entity referred to all over the document type, which the parser expands before
// the document type ends.
QByteArray parameterEntityFlood(qsizetype size = 240 * 1024) {
  QByteArray xml =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % p \"<!-- " + QByteArray(4000, 'p') + " -->\">\n";
  while (xml.size() < size)
    xml += "%p;";
  return xml + "]><r><Content/></r>";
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

TEST_F(XmlTest, IsXmlTextRefusesWhatXml10CannotCarry) {
  const struct {
    QString text;
    bool ok;
  } cases[] = {
      {QString(), true},
      {QStringLiteral("tab\tLF\nCR\r end"), true},
      {QStringLiteral("emoji ") + QString::fromUcs4(U"\U0001F600"), true},
      {QStringLiteral("\uFFFD\uFFFC"), true},
      {QStringLiteral("nul ") + QChar(0), false},
      {QStringLiteral("bell \x07"), false},
      {QStringLiteral("escape \x1B"), false},
      {QString(QChar(0xFFFE)), false},
      {QString(QChar(0xFFFF)), false},
      {QStringLiteral("lone high ") + QChar(0xD83D), false},
      {QChar(0xD83D) + QStringLiteral("x"), false},
      {QStringLiteral("lone low ") + QChar(0xDE00), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isXmlText(c.text), c.ok) << c.text.toStdString();
}

// The writer drops such characters and carries on: the export would report success with a
// changed text. It fails instead, naming the string, and an earlier file stays as it was.
TEST_F(XmlTest, TextTheFormatCannotCarryFailsTheExportAndKeepsTheOldFile) {
  const struct {
    QString text;
    const char *code;
  } bad[] = {
      {QStringLiteral("a\x01"), "0001"}, {QString(QChar(0xFFFF)), "FFFF"}, {QString(QChar(0xDC00)), "DC00"}};
  for (const auto &b : bad) {
    for (bool inSource : {true, false}) {
      for (tSkyStrList &l : stringLists)
        l.clear();
      load(0, QStringLiteral("Fine"), QStringLiteral("Bien"), {sp::translated});
      load(1, inSource ? b.text : QStringLiteral("x"), inSource ? QStringLiteral("x") : b.text,
           {sp::translated}, {}, 0x2A);
      ASSERT_TRUE(writeFile(xmlPath("old.xml"), "earlier export"));
      fakeHost.dialogs.clear();
      EXPECT_FALSE(exportXml(xmlPath("old.xml")));
      EXPECT_TRUE(xmlErrorShown(QStringLiteral("id 0002A list .dlstrings U+") + QLatin1StringView(b.code)))
          << (fakeHost.dialogs.isEmpty() ? std::string() : fakeHost.dialogs[0].text.toStdString());
      EXPECT_EQ(readFile(xmlPath("old.xml")), "earlier export");
      EXPECT_FALSE(exportXml(xmlPath("new.xml")));
      EXPECT_FALSE(QFileInfo::exists(xmlPath("new.xml")));
    }
  }
  // The parameters are checked as well.
  for (tSkyStrList &l : stringLists)
    l.clear();
  currentAddon = QStringLiteral("bad\x02name");
  fakeHost.dialogs.clear();
  EXPECT_FALSE(exportXml(xmlPath("new.xml")));
  EXPECT_TRUE(xmlErrorShown(QStringLiteral("write %1: params U+0002").arg(xmlPath("new.xml")))) << shown();
}

// The translator must find the string to mend it: the first one the document would hold, by
// the ID its list shows, or by its source for a dictionary's translation, which has no ID here.
TEST_F(XmlTest, AFailedExportNamesTheFirstStringInWrittenOrder) {
  const QString tooLong = QStringLiteral("The shield of the one who came back from the north\r\nand more");
  const struct {
    const char *what;
    std::function<void()> load;
    QString message;
  } cases[] = {
      {"the first table first, the source before the translation",
       [&] {
         load(2, QStringLiteral("Later"), QStringLiteral("b\x05"), {sp::translated}, {}, 0x30);
         load(1, QStringLiteral("s\x02"), QStringLiteral("t\x03"), {sp::validated}, {}, 0x1234567);
       },
       QStringLiteral("id 1234567 list .dlstrings U+0002")},
      {"an interface file's key",
       [&] {
         currentMode = modeMCMTranslate;
         mcmKeys = {QStringLiteral("$first"), QStringLiteral("$second")};
         load(0, QStringLiteral("Text"), QString(QChar(0xFFFE)), {sp::translated}, {}, 1);
       },
       QStringLiteral("id $second list .strings U+FFFE")},
      {"a dictionary's alternative translation, by the start of its source",
       [&] {
         load(2, tooLong, QStringLiteral("Écu"), {sp::incompleteTrans}, {si::nTransUser});
         vocab(2, tooLong, QStringLiteral("Écu"));
         vocab(2, tooLong, QStringLiteral("Bou\x1F"));
       },
       QStringLiteral("source The shield of the one who came back from\u2026 list .ilstrings U+001F")},
      {"a string written from the dictionary's equal entry, its source starting badly",
       [&] {
         load(0, QStringLiteral("\x01x"), QStringLiteral("z"), {sp::translated}, {si::nTransUser});
         vocab(0, QStringLiteral("\x01x"), QStringLiteral("z"));
       },
       QStringLiteral("source \u2026 list .strings U+0001")},
  };
  for (const auto &c : cases) {
    for (tSkyStrList &l : stringLists)
      l.clear();
    for (tSkyStrList &l : vocabLists)
      l.clear();
    currentMode = modeStrings;
    c.load();
    fakeHost.dialogs.clear();
    EXPECT_FALSE(exportXml(xmlPath("named.xml"))) << c.what;
    EXPECT_TRUE(xmlErrorShown(c.message))
        << c.what << ": "
        << (fakeHost.dialogs.isEmpty() ? std::string() : fakeHost.dialogs[0].text.toStdString());
    EXPECT_FALSE(QFileInfo::exists(xmlPath("named.xml"))) << c.what;
  }
}

// The file and the system's reason, not one message for every failure.
TEST_F(XmlTest, ExportToAFolderThatCannotBeWrittenNamesTheFileAndTheReason) {
  load(0, QStringLiteral("Fine"), QStringLiteral("Bien"), {sp::translated});
  ASSERT_TRUE(writeFile(xmlPath("plain"), "a file where a folder should be"));
  for (const char *name : {"missing/folder/out.xml", "plain/out.xml"}) {
    fakeHost.dialogs.clear();
    EXPECT_FALSE(exportXml(xmlPath(name))) << name;
    const QString prefix = QStringLiteral("write %1: ").arg(xmlPath(name));
    ASSERT_EQ(fakeHost.dialogs.size(), 1) << name;
    EXPECT_TRUE(fakeHost.dialogs[0].text.startsWith(prefix)) << shown();
    EXPECT_GT(fakeHost.dialogs[0].text.size(), prefix.size() + 3) << "a reason follows: " << shown();
    EXPECT_FALSE(QFileInfo::exists(xmlPath(name))) << name;
  }
}

// A disk that takes no more (every write past a file-size limit fails, in a child process):
// an earlier export stays whole, the message names the file and the system's cause.
TEST_F(XmlTest, AnExportOnAFullDiskKeepsTheEarlierFileAndSaysWhy) {
  load(0, QStringLiteral("Fine"), QStringLiteral("Bien"), {sp::translated});
  ASSERT_TRUE(writeFile(xmlPath("old.xml"), "earlier export"));
  const rChildResult r = runInChild([&](int fd) {
    limitFileSize(16);
    const bool ok = exportXml(xmlPath("old.xml"));
    sendReport(fd, QByteArray(ok ? "1" : "0") + QByteArray(shown().c_str()));
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(
      QString::fromUtf8(r.report),
      QStringLiteral("0write %1: %2").arg(xmlPath("old.xml"), QString::fromLocal8Bit(::strerror(EFBIG))));
  EXPECT_EQ(readFile(xmlPath("old.xml")), "earlier export");
  EXPECT_EQ(QDir(QFileInfo(xmlPath("old.xml")).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"old.xml"});
}

// ---- reading -----------------------------------------------------------------------------

TEST_F(XmlTest, ReadingDocumentsOfEveryShape) {
  const struct {
    const char *what;
    QByteArray xml;
    tReadTable expected;
  } cases[] = {
      {"one of each table, partial only for exactly 1",
       document(R"(<String List="0"><Source>a</Source><Dest>A</Dest></String>
                   <String List="1" Partial="1"><Source>b</Source><Dest>B</Dest></String>
                   <String List="2" Partial="true"><Source>c</Source><Dest>C</Dest></String>
                   <String List="2" Partial="01"><Source>d</Source><Dest>D</Dest></String>)"),
       {QStringList{"a|A|T"}, {"b|B|TP"}, {"c|C|T", "d|D|T"}}},
      {"a table index outside 0 to 2, or none, drops the element",
       document(R"(<String List="3"><Source>a</Source><Dest>A</Dest></String>
                   <String List="-1"><Source>b</Source><Dest>B</Dest></String>
                   <String><Source>c</Source><Dest>C</Dest></String>
                   <String List="x"><Source>d</Source><Dest>D</Dest></String>
                   <String List=""><Source>e</Source><Dest>E</Dest></String>
                   <String list="0"><Source>f</Source><Dest>F</Dest></String>
                   <String List="1"><Source>g</Source><Dest>G</Dest></String>)"),
       {QStringList{}, {"g|G|T"}, {}}},
      {"missing texts are empty, later ones overwrite, other children are skipped",
       document(R"(<String List="0"><Source>only source</Source></String>
                   <String List="0"><Dest>only dest</Dest></String>
                   <String List="0"><Source>first</Source><Note>x</Note><Source>second</Source>
                     <Dest>one</Dest><Dest>two</Dest></String>
                   <Other List="0"><Source>skipped</Source><Dest>x</Dest></Other>
                   <string List="0"><Source>lower case</Source><Dest>x</Dest></string>)"),
       {QStringList{"|only dest|T", "only source||T", "second|two|T"}, {}, {}}},
      {"line breaks become CR LF, blanks and whitespace-only texts stay",
       document("<String List=\"0\"><Source>a\r\nb\nc\rd&#13;e&#13;&#10;f</Source><Dest>  </Dest></String>"
                "<String List=\"0\"><Source> x </Source><Dest>\n</Dest></String>"),
       {QStringList{"a\r\nb\r\nc\r\nd\r\ne\r\nf|  |T", " x |\r\n|T"}, {}, {}}},
      {"the root's name plays no part, every Content is read, Params and others are not",
       R"(<Other><Params><Addon>x</Addon></Params>
            <Content><String List="0"><Source>a</Source><Dest>A</Dest></String></Content>
            <Extra><String List="0"><Source>b</Source><Dest>B</Dest></String></Extra>
            <Content><String List="0"><Source>c</Source><Dest>C</Dest></String></Content>
            <Wrapper><Content><String List="0"/></Content></Wrapper>
          </Other>)",
       {QStringList{"a|A|T", "c|C|T"}, {}, {}}},
      {"exact duplicates are kept once, the first one winning",
       document(R"(<String List="0"><Source>a</Source><Dest>A</Dest></String>
                   <String List="0" Partial="1"><Source>a</Source><Dest>A</Dest></String>
                   <String List="1"><Source>a</Source><Dest>A</Dest></String>)"),
       {QStringList{"a|A|T"}, {"a|A|T"}, {}}},
      {"a text holds CDATA and references; comments and instructions inside it are dropped",
       document(
           R"(<String List="0"><Source>a<!-- x -->b<?pi y?>c</Source><Dest><![CDATA[<i>]]>&amp;</Dest></String>)"),
       {QStringList{"abc|<i>&|T"}, {}, {}}},
      {"markup characters where no tag opens, and a start tag just under the length limit",
       document("<!-- <a " + QByteArray(6000, 'c') + " -->" + "<?pi <a " + QByteArray(6000, 'p') + "?>" +
                "<String List=\"0\" Note=\"" + QByteArray(4000, 'n') + "\" Gt='>' Lt=\"&lt;\">" +
                "<Source><![CDATA[<a " + QByteArray(6000, 'd') + "]]></Source><Dest>x</Dest></String>"),
       {QStringList{"<a " + QString(6000, u'd') + "|x|T"}, {}, {}}},
      {"an empty document element", "<VKBXMLRessources/>", {}},
      {"UTF-16 either way round, an attribute value of a few thousand characters",
       utf16(document("<String List=\"1\" Note=\"" + QByteArray(4000, 'n') +
                      "\"><Source>É</Source><Dest>é</Dest></String>"),
             QStringConverter::Utf16BE),
       {QStringList{}, {"É|é|T"}, {}}},
      {"UTF-16 LE",
       utf16(document("<String List=\"2\"><Source>a</Source><Dest>b</Dest></String>"),
             QStringConverter::Utf16LE),
       {QStringList{}, {}, {"a|b|T"}}},
      {"a document type without entities; the predefined entities and character references",
       "<?xml version=\"1.0\"?><!DOCTYPE VKBXMLRessources [<!ELEMENT String ANY>]><VKBXMLRessources><Content>"
       "<String List=\"0\"><Source>&lt;&gt;&amp;&apos;&quot;</Source><Dest>&#65;&#x1F600;</Dest></String>"
       "</Content></VKBXMLRessources>",
       {QStringList{QStringLiteral("<>&'\"|A\U0001F600|T")}, {}, {}}},
  };
  for (const auto &c : cases) {
    tSkyStrLists lists;
    ASSERT_TRUE(readXmlEntries(c.xml, lists)) << c.what;
    tReadTable got = describe(lists);
    for (int t = 0; t < 3; ++t) {
      QStringList want = c.expected[size_t(t)];
      got[size_t(t)].sort();
      want.sort();
      EXPECT_EQ(got[size_t(t)].join(u';').toStdString(), want.join(u';').toStdString())
          << c.what << " table " << t;
    }
  }
}

TEST_F(XmlTest, ReadEntriesAreAnalysedSortedDictionaryEntries) {
  tSkyStrLists lists;
  ASSERT_TRUE(readXmlEntries(document(R"(<String List="0"><Source>Zeta word</Source><Dest>z</Dest></String>
                                         <String List="0"><Source>Alpha word</Source><Dest>a</Dest></String>
                                         <String List="0"><Source>Alpha word</Source><Dest>b</Dest></String>)"),
                             lists));
  ASSERT_EQ(lists[0].size(), 3u);
  for (size_t i = 0; i < lists[0].size(); ++i) {
    const tSkyStr *e = lists[0][i].get();
    EXPECT_EQ(e->id, 0u);
    EXPECT_EQ(e->LDResult, 0.0f);
    EXPECT_EQ(e->pNode, nullptr);
    EXPECT_FALSE(e->sLD().isEmpty()) << "fully analysed";
    if (i > 0)
      EXPECT_LT(cmpStringFull(lists[0][i - 1].get(), e), 0);
  }
}

TEST_F(XmlTest, DocumentsThatAreNotWellFormedGiveNoEntries) {
  const QByteArray bad[] = {
      "",
      "not XML at all",
      "\x00\x01\x02",
      // well-formed up to a damage near the end: nothing of the first part may be kept
      document(R"(<String List="0"><Source>a</Source><Dest>A</Dest></String><String List="0">)"),
      document(R"(<String List="0"><Source>a</Source><Dest>A</Dest></String>)") + "<trailing/>",
      document(R"(<String List="0" List="1"><Source>a</Source><Dest>A</Dest></String>)"),
      document(R"(<String List="0"><Source>&undefined;</Source><Dest>A</Dest></String>)"),
      document(R"(<String List="0"><Source>a</Source><Dest>&#1;</Dest></String>)"),
      nestedEntities(),
  };
  for (const QByteArray &b : bad) {
    tSkyStrLists lists;
    lists[1].push_back(entry(QStringLiteral("stale"), QStringLiteral("old")));
    EXPECT_FALSE(readXmlEntries(b, lists)) << b.left(200).toStdString();
    for (const tSkyStrList &l : lists)
      EXPECT_TRUE(l.empty());
  }
}

// A document nested deeper than the format's four levels, or with a start tag longer than any
// of its own, is refused before the parser works through it: texts read with their children
// overflowed the stack, unclosed elements took a gigabyte, attributes took quadratic time.
TEST_F(XmlTest, RefusedDocumentsSayWhereAndWhy) {
  const struct {
    const char *what;
    QByteArray xml;
    qint64 line;       // 0: not checked
    const char *cause; // null: the parser's own
  } cases[] = {
      {"an empty file", "", 0, nullptr},
      {"binary bytes", QByteArray("\x00\x01\x02\x03\x80\x90", 6), 0, nullptr},
      {"cut short", document("<String List=\"0\">\n<Source>a</Source>").chopped(5), 3, nullptr},
      {"an element inside a Source",
       document("<String List=\"0\">\n<Source>a<b>bold</b>c</Source><Dest>d</Dest></String>"), 3, "too deep"},
      {"60,000 elements nested inside a Source", nestedInSource(60000), 2, "too deep"},
      {"200,000 elements never closed", unclosed(200000), 1, "too deep"},
      {"a Content below the root's children",
       "<r>\n<Wrapper><Content><String "
       "List=\"0\"><Source>d</Source><Dest>D</Dest></String></Content></Wrapper></r>",
       2, "too deep"},
      {"30,000 attributes on one element", manyAttributes(30000), 2, "long tag"},
      {"1,000 attributes in UTF-16 LE", utf16(manyAttributes(1000), QStringConverter::Utf16LE), 1,
       "long tag"},
      {"1,000 attributes in UTF-16 BE", utf16(manyAttributes(1000), QStringConverter::Utf16BE), 1,
       "long tag"},
      {"a long tag past a long comment",
       "<r>\n<!-- <a\n " + QByteArray(5000, 'c') + " -->\n" + manyAttributes(800), 5, "long tag"},
      {"lines ended by a lone CR", "<r>\r<!-- x\r\n -->\r" + manyAttributes(800), 5, "long tag"},
  };
  for (const auto &c : cases) {
    tSkyStrLists lists;
    rXmlReadFault fault;
    EXPECT_FALSE(readXmlEntries(c.xml, lists, &fault)) << c.what;
    for (const tSkyStrList &l : lists)
      EXPECT_TRUE(l.empty()) << c.what;
    if (c.line > 0)
      EXPECT_EQ(fault.line, c.line) << c.what;
    if (c.cause) {
      EXPECT_EQ(fault.cause, QLatin1StringView(c.cause)) << c.what;
    } else {
      EXPECT_FALSE(fault.cause.isEmpty()) << c.what;
      for (const char *ours : {"too deep", "long tag", "entity declared"})
        EXPECT_NE(fault.cause, QLatin1StringView(ours)) << c.what;
    }
  }
}

// 20,000 distinct tags (749 KB) took eight seconds in the alias check of the entry read.
TEST_F(XmlTest, AnEntryOfManyDistinctTagsIsCheckedForAliases) {
  tSkyStrLists lists;
  ASSERT_TRUE(readXmlEntries(aliasFlood(20000), lists));
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_FALSE(lists[0][0]->has(si::aliasError));
  EXPECT_EQ(lists[0][0]->gTrans, QStringLiteral("<Alias=Tag19999>").repeated(20000));
}

TEST_F(XmlTest, ADocumentBeyondTheLimitsAppliesNothing) {
  tSkyStr *a = load(0, QStringLiteral("a"), QStringLiteral("a"));
  const std::pair<QByteArray, const char *> cases[] = {{nestedInSource(100), "too deep"},
                                                       {manyAttributes(1000), "long tag"}};
  for (const auto &[xml, cause] : cases) {
    ASSERT_TRUE(
        writeFile(xmlPath("beyond.xml"), xml.left(xml.indexOf("<String")) +
                                             "<String List=\"0\"><Source>a</Source><Dest>A</Dest></String>" +
                                             xml.mid(xml.indexOf("<String"))));
    fakeHost.dialogs.clear();
    tSortHooks hooks;
    EXPECT_FALSE(importXml(xmlPath("beyond.xml"), hooks));
    EXPECT_TRUE(xmlErrorShown(QStringLiteral("parse %1 line 2: %2").arg(xmlPath("beyond.xml"), cause)))
        << shown();
    EXPECT_TRUE(hooks.sorted.isEmpty());
    EXPECT_EQ(a->gTrans, QStringLiteral("a"));
    for (const tSkyStrList &l : tempLists)
      EXPECT_TRUE(l.empty());
  }
}

TEST_F(XmlTest, AnExternalEntityIsNeverFetched) {
  ASSERT_TRUE(writeFile(xmlPath("secret.txt"), "secret"));
  const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file://" +
                         xmlPath("secret.txt").toUtf8() +
                         "\">]><r><Content><String List=\"0\"><Source>s&e;</Source><Dest>d</Dest></String>"
                         "</Content></r>";
  tSkyStrLists lists;
  readXmlEntries(xml, lists);
  for (const tSkyStrList &l : lists)
    for (const auto &e : l)
      EXPECT_FALSE(e->gS.contains(QStringLiteral("secret")));
}

// The parser hands an entity's whole expansion over as one text: only refusing the declaration
// bounds what a small file can grow into.
TEST_F(XmlTest, ADocumentThatDeclaresAnEntityIsRefusedAndAppliesNothing) {
  tSkyStr *a = load(0, QStringLiteral("a"), QStringLiteral("a"));
  const struct {
    const char *what;
    QByteArray xml;
  } cases[] = {
      {"one 4,000-character entity referred to all over 304 KB", oneEntityFlood()},
      {"entities nested in entities", nestedEntities()},
      {"a parameter entity referred to all over the document type", parameterEntityFlood()},
      {"one small entity", R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY t "A">]>
         <r><Content><String List="0"><Source>a</Source><Dest>&t;</Dest></String></Content></r>)"},
      {"a predefined entity declared again", R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY lt "&#38;#60;">]>
         <r><Content><String List="0"><Source>a</Source><Dest>&lt;</Dest></String></Content></r>)"},
      {"an unused parameter entity", R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY % p "x">]>
         <r><Content><String List="0"><Source>a</Source><Dest>A</Dest></String></Content></r>)"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(writeFile(xmlPath("entities.xml"), c.xml)) << c.what;
    fakeHost.dialogs.clear();
    tSortHooks hooks;
    EXPECT_FALSE(importXml(xmlPath("entities.xml"), hooks)) << c.what;
    ASSERT_EQ(fakeHost.dialogs.size(), 1) << c.what;
    EXPECT_TRUE(
        fakeHost.dialogs[0].text.startsWith(QStringLiteral("parse %1 line ").arg(xmlPath("entities.xml"))))
        << shown();
    EXPECT_TRUE(hooks.sorted.isEmpty()) << c.what;
    EXPECT_EQ(a->gTrans, QStringLiteral("a")) << c.what;
    EXPECT_TRUE(a->sparams.empty()) << c.what;
    for (const tSkyStrList &l : tempLists)
      EXPECT_TRUE(l.empty());
  }
}

// ---- applying ----------------------------------------------------------------------------

TEST_F(XmlTest, ImportTranslatesLikeADictionaryAndKeepsTheTranslatorsWork) {
  tSkyStr *validated = load(0, QStringLiteral("Sword"), QStringLiteral("Mine"), {sp::validated});
  tSkyStr *translated = load(0, QStringLiteral("Axe"), QStringLiteral("Hache"), {sp::translated});
  tSkyStr *untranslated = load(0, QStringLiteral("Bow"), QStringLiteral("Bow"));
  tSkyStr *heuristic = load(0, QStringLiteral("Not in file"), QStringLiteral("Guess"));
  heuristic->LDResult = 3;
  tSkyStr *partial = load(1, QStringLiteral("Book"), QStringLiteral("Book"));
  tSkyStr *twice = load(2, QStringLiteral("Shield"), QStringLiteral("Shield"));
  tSkyStr *otherTable = load(2, QStringLiteral("Bow"), QStringLiteral("Bow"));
  ASSERT_TRUE(writeFile(xmlPath("in.xml"),
                        document(R"(<String List="0"><Source>Sword</Source><Dest>Épée</Dest></String>
                                    <String List="0"><Source>Axe</Source><Dest>Cognée</Dest></String>
                                    <String List="0"><Source>Bow</Source><Dest>Arc</Dest></String>
                                    <String List="1" Partial="1"><Source>Book</Source><Dest>Livre</Dest></String>
                                    <String List="2"><Source>Shield</Source><Dest>Bouclier</Dest></String>
                                    <String List="2"><Source>Shield</Source><Dest>Écu</Dest></String>)")));
  tSortHooks hooks;
  ASSERT_TRUE(importXml(xmlPath("in.xml"), hooks));

  EXPECT_EQ(validated->gTrans, QStringLiteral("Mine"));
  EXPECT_EQ(translated->gTrans, QStringLiteral("Hache"));
  EXPECT_EQ(untranslated->gTrans, QStringLiteral("Arc"));
  EXPECT_TRUE(untranslated->has(sp::translated));
  EXPECT_EQ(heuristic->gTrans, QStringLiteral("Not in file")) << "a string not found gets its source back";
  EXPECT_EQ(heuristic->LDResult, 99.0f);
  EXPECT_EQ(partial->gTrans, QStringLiteral("Livre"));
  EXPECT_TRUE(partial->has(sp::incompleteTrans));
  EXPECT_TRUE(twice->has(sp::incompleteTrans));
  EXPECT_TRUE(twice->has(si::nTransUser));
  // The first of the two in cmpStringFull order: the lower translation hash.
  const quint32 hB = strHash(QStringLiteral("Bouclier")), hE = strHash(QStringLiteral("Écu"));
  EXPECT_EQ(twice->gTrans, hB < hE ? QStringLiteral("Bouclier") : QStringLiteral("Écu"));
  EXPECT_EQ(otherTable->gTrans, QStringLiteral("Bow")) << "matched within its own table only";

  EXPECT_EQ(hooks.sorted, QList<int>({0, 1, 2}));
  EXPECT_TRUE(fakeHost.logged(QStringLiteral(".strings: 1 not found")));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  EXPECT_FALSE(isModified);
  for (const tSkyStrList &l : tempLists)
    EXPECT_TRUE(l.empty());
}

TEST_F(XmlTest, AFileThatCannotBeReadChangesNoString) {
  tSkyStr *a = load(0, QStringLiteral("Bow"), QStringLiteral("Bow"));
  tSkyStr *b = load(0, QStringLiteral("Guess"), QStringLiteral("Guessed"));
  b->LDResult = 5;
  ASSERT_TRUE(
      writeFile(xmlPath("damaged.xml"),
                document(R"(<String List="0"><Source>Bow</Source><Dest>Arc</Dest></String>)").chopped(5)));
  ASSERT_TRUE(QDir().mkpath(xmlPath("folder.xml")));
  const struct {
    const char *name;
    const char *shape; // of the message: read error, or parse error and its line
  } cases[] = {
      {"damaged.xml", "parse %1 line 2: "}, {"folder.xml", "read %1: "}, {"missing.xml", "read %1: "}};
  for (const auto &[name, shape] : cases) {
    fakeHost.dialogs.clear();
    tSortHooks hooks;
    EXPECT_FALSE(importXml(xmlPath(name), hooks)) << name;
    const QString prefix = QString::fromLatin1(shape).arg(xmlPath(name));
    ASSERT_EQ(fakeHost.dialogs.size(), 1) << name;
    EXPECT_TRUE(fakeHost.dialogs[0].text.startsWith(prefix)) << shown();
    EXPECT_GT(fakeHost.dialogs[0].text.size(), prefix.size() + 3) << "the cause follows: " << shown();
    EXPECT_TRUE(hooks.sorted.isEmpty());
    EXPECT_EQ(a->gTrans, QStringLiteral("Bow"));
    EXPECT_TRUE(a->sparams.empty());
    EXPECT_EQ(b->gTrans, QStringLiteral("Guessed"));
    EXPECT_EQ(b->LDResult, 5.0f);
    for (const tSkyStrList &l : tempLists)
      EXPECT_TRUE(l.empty());
  }
}

TEST_F(XmlTest, ExportThenImportOntoTheSameFileChangesNothingTranslated) {
  tSkyStr *v = load(0, QStringLiteral("Sword"), QStringLiteral("Épée"), {sp::validated});
  tSkyStr *p =
      load(1, QStringLiteral("Two\r\nlines"), QStringLiteral("Deux\r\nlignes"), {sp::incompleteTrans});
  tSkyStr *w = load(2, QStringLiteral(" edge "), QStringLiteral("  "), {sp::translated});
  ASSERT_TRUE(exportXml(xmlPath("round.xml")));
  for (tSkyStr *sk : {v, p, w})
    sk->resetStatus({}, {sp::translated, sp::incompleteTrans, sp::validated});
  v->setTrans(QStringLiteral("Sword"));
  tSortHooks hooks;
  ASSERT_TRUE(importXml(xmlPath("round.xml"), hooks));
  EXPECT_EQ(v->gTrans, QStringLiteral("Épée"));
  EXPECT_EQ(p->gTrans, QStringLiteral("Deux\r\nlignes"));
  EXPECT_TRUE(p->has(sp::incompleteTrans));
  EXPECT_EQ(w->gTrans, QStringLiteral("  "));
  EXPECT_TRUE(w->has(sp::translated));
}

// An XML file cannot keep the kind of a line break (its parser makes them all LF, the reader CR
// LF): the import meets a loaded source whatever its kind, and the translation taken gets the
// kind the string uses.
TEST_F(XmlTest, LfCrLfAndLoneCrSourcesRoundTripThroughExportAndImport) {
  const struct {
    const char *what;
    QString br;
  } kinds[] = {{"LF", QStringLiteral("\n")}, {"CR LF", QStringLiteral("\r\n")}, {"CR", QStringLiteral("\r")}};
  struct rSent {
    tSkyStr *sk;
    QString trans;
  };
  std::vector<rSent> sent;
  for (const auto &k : kinds) {
    const QString tag = QLatin1StringView(k.what);
    sent.push_back({load(0, "Sword" + k.br + tag, QString(), {sp::validated}), "Épée" + k.br + tag});
    sent.push_back({load(1, "Book" + k.br + tag, QString(), {sp::incompleteTrans}), "Livre" + k.br + tag});
  }
  for (rSent &s : sent)
    s.sk->setTrans(s.trans);
  ASSERT_TRUE(exportXml(xmlPath("breaks.xml")));

  // Untranslated again: the first table's strings hold their sources as translations (the
  // stored translation's kind decides), the second's a guess of one line (the source's decides).
  for (rSent &s : sent) {
    s.sk->resetStatus({}, {sp::translated, sp::incompleteTrans, sp::validated});
    s.sk->setTrans(s.sk->listIndex == 0 ? s.sk->gS : QStringLiteral("guess"));
  }
  tSortHooks hooks;
  ASSERT_TRUE(importXml(xmlPath("breaks.xml"), hooks));
  for (const rSent &s : sent) {
    EXPECT_EQ(s.sk->gTrans, s.trans) << s.sk->gS.toStdString();
    EXPECT_TRUE(s.sk->has(s.sk->listIndex == 0 ? sp::translated : sp::incompleteTrans))
        << s.sk->gS.toStdString();
    EXPECT_EQ(s.sk->LDResult, 0.0f);
  }
  EXPECT_TRUE(fakeHost.logged(QStringLiteral(".strings: 0 not found")));
  EXPECT_TRUE(fakeHost.logged(QStringLiteral(".dlstrings: 0 not found")));
}

// An exchange file of one String whose Dest is long, over a loaded file of 2,000 strings of its
// source: the strings that take it share one text for each kind of line break they use, and
// the import stops at what the file may make the strings stand for (4 Mi characters free, then
// 16 times the file's text), naming the file and the strings left out.
TEST_F(XmlTest, ALongDestGivenToManyStringsIsSharedPerKindOfBreakAndBoundedNamingTheFile) {
  std::vector<tSkyStr *> lf, crLf;
  for (int i = 0; i < 2000; ++i) {
    // The first few keep a translation with a lone LF: they take the Dest with LF breaks.
    if (i < 5)
      lf.push_back(load(0, QStringLiteral("a"), QStringLiteral("b\nc")));
    else
      crLf.push_back(load(0, QStringLiteral("a"), QStringLiteral("a")));
  }
  const QByteArray half(200'000, 'x');
  ASSERT_TRUE(writeFile(xmlPath("long.xml"), document("<String List=\"0\"><Source>a</Source><Dest>" + half +
                                                      "\n" + half + "</Dest></String>")));
  tSortHooks hooks;
  ASSERT_TRUE(importXml(xmlPath("long.xml"), hooks));

  const QString withLf = QString::fromLatin1(half + "\n" + half);
  const QString withCrLf = QString::fromLatin1(half + "\r\n" + half);
  const auto takers = [](const std::vector<tSkyStr *> &strings, const QString &text) {
    std::vector<tSkyStr *> out;
    for (tSkyStr *sk : strings)
      if (sk->has(sp::translated)) {
        EXPECT_EQ(sk->gTrans, text);
        out.push_back(sk);
      }
    return out;
  };
  const std::vector<tSkyStr *> tookLf = takers(lf, withLf), tookCrLf = takers(crLf, withCrLf);
  // In list order: the 5 LF strings (400,001 characters each) and 5 more fit in the free
  // 4,194,304; the file's text, 1 + 400,002 characters, allows 16 x 400,003 / 400,002 = 16 more.
  EXPECT_EQ(tookLf.size(), 5u);
  ASSERT_EQ(tookCrLf.size(), 5u + 16u);
  for (const tSkyStr *sk : tookLf)
    EXPECT_EQ(sk->gTrans.constData(), tookLf[0]->gTrans.constData());
  for (const tSkyStr *sk : tookCrLf)
    EXPECT_EQ(sk->gTrans.constData(), tookCrLf[0]->gTrans.constData());
  for (const tSkyStr *sk : crLf)
    if (!sk->has(sp::translated))
      EXPECT_EQ(sk->gTrans, QStringLiteral("a"));
  EXPECT_TRUE(fakeHost.logged(QStringLiteral(".strings: 1974 not found")));
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, xmlPath("long.xml") + QStringLiteral(": too much, 1974 left"));
}

// The same exchange file imported ten times gives its long Dest to no more strings than one
// import (10 within the free 4 Mi, 16 within sixteen times the file's text), and names the
// file once: the bound is over what the loaded file holds, not over one import.
TEST_F(XmlTest, RepeatedImportsGiveNoMoreThanOne) {
  for (int i = 0; i < 2000; ++i)
    load(0, QStringLiteral("a"), QStringLiteral("a"));
  ASSERT_TRUE(writeFile(xmlPath("long.xml"), document("<String List=\"0\"><Source>a</Source><Dest>" +
                                                      QByteArray(400'000, 'x') + "</Dest></String>")));
  for (int import = 1; import <= 10; ++import) {
    SCOPED_TRACE(import);
    tSortHooks hooks;
    ASSERT_TRUE(importXml(xmlPath("long.xml"), hooks));
    int took = 0;
    qint64 held = 0;
    for (const auto &sk : stringLists[0]) {
      took += sk->has(sp::translated);
      if (sk->gTrans != sk->gS)
        held += sk->gTrans.size();
    }
    EXPECT_EQ(took, 26);
    EXPECT_LE(held, tTakeBudget::floorChars + tTakeBudget::originRatio * (1 + 400'000));
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
  }
  EXPECT_EQ(fakeHost.dialogs[0].text, xmlPath("long.xml") + QStringLiteral(": too much, 1974 left"));
}

// Imported again into a file that already holds its translations, an exchange file refuses
// nothing: thirty strings of one source took its 200,000-character Dest (20 within the floor,
// 10 of the 16 its text allows past it), and ten of them were opened again keeping that text
// (as a string with a guess is). The second import gives them the same text again, which
// grows nothing, though the file's room past the floor is mostly taken.
TEST_F(XmlTest, ReimportingTranslationsTheFileHoldsRefusesNothing) {
  for (int i = 0; i < 30; ++i)
    load(0, QStringLiteral("a"), QStringLiteral("a"));
  ASSERT_TRUE(writeFile(xmlPath("same.xml"), document("<String List=\"0\"><Source>a</Source><Dest>" +
                                                      QByteArray(200'000, 'x') + "</Dest></String>")));
  for (int import = 1; import <= 2; ++import) {
    SCOPED_TRACE(import);
    tSortHooks hooks;
    ASSERT_TRUE(importXml(xmlPath("same.xml"), hooks));
    for (const auto &sk : stringLists[0]) {
      EXPECT_TRUE(sk->has(sp::translated));
      EXPECT_EQ(sk->gTrans.size(), 200'000);
    }
    EXPECT_TRUE(fakeHost.logged(QStringLiteral(".strings: 0 not found")));
    EXPECT_TRUE(fakeHost.dialogs.isEmpty());
    for (int i = 0; i < 10; ++i)
      stringLists[0][size_t(i)]->sparams = {};
  }
}

// Exact translation meets texts as they are; only the import's match looks past the kind of a
// break, on the binary search and on the indexed look-up alike.
TEST_F(XmlTest, OnlyTheImportsMatchLooksPastTheKindOfALineBreak) {
  for (const int padding : {0, 1100}) {
    tSkyStrList dictionary;
    for (int i = 0; i < padding; ++i)
      dictionary.push_back(entry(QStringLiteral("entry %1").arg(i), QStringLiteral("x")));
    dictionary.push_back(entry(QStringLiteral("a\r\nb"), QStringLiteral("x\r\ny"), 0, {sp::translated}));
    sortList(dictionary, cmpStringFull);
    tSkyStrList strings;
    for (int i = 0; i < padding / 10; ++i)
      strings.push_back(entry(QStringLiteral("string %1").arg(i), QStringLiteral("string %1").arg(i)));
    for (const char *source : {"a\nb", "a\r\nb", "a\rb", "a\n\rb"})
      strings.push_back(entry(QLatin1StringView(source), QLatin1StringView(source)));
    const auto translations = [&] {
      QStringList out;
      for (size_t i = strings.size() - 4; i < strings.size(); ++i)
        out << strings[i]->gTrans;
      return out;
    };
    const int others = padding / 10;
    EXPECT_EQ(exactTranslateList(dictionary, strings), others + 3) << padding;
    EXPECT_EQ(translations(), QStringList({"a\nb", "x\r\ny", "a\rb", "a\n\rb"})) << padding;
    for (auto &sk : strings)
      sk->resetStatus({}, {sp::translated});
    EXPECT_EQ(exactTranslateList(dictionary, strings, tSourceMatch::breaksAsCrLf), others + 1) << padding;
    EXPECT_EQ(translations(), QStringList({"x\ny", "x\r\ny", "x\ry", "a\n\rb"})) << padding;
  }
}

// ---- fuzz seeds --------------------------------------------------------------------------

TEST_F(XmlTest, WriteFuzzSeeds) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_xml");
  ASSERT_TRUE(QDir().mkpath(dir));
  load(0, QStringLiteral("Iron Sword"), QStringLiteral("Épée en fer"), {sp::validated});
  load(1, QStringLiteral("Two\r\nlines <&>"), QStringLiteral("  "), {sp::incompleteTrans});
  load(2, QStringLiteral("Hello"), QStringLiteral("Bonjour"), {sp::translated});
  const QList<QByteArray> files = {
      exported(),
      document(R"(<String List="0" Partial="1"><Source>a</Source><Note/><Dest>b</Dest><Dest>c</Dest></String>
                  <String List="7"><Source>x</Source></String><Other/>)"),
      R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "xx"><!ENTITY b "&a;&a;">]>
         <r><Content><String List="1"><Source>&b;</Source><Dest><![CDATA[<i>]]></Dest></String></Content></r>)",
      "<VKBXMLRessources><Content><String List=\"0\"><Source>a&#13;&#10;b</Source>",
      // The floods' shapes, small: the large ones are the tests' own.
      oneEntityFlood(6 * 1024),
      nestedEntities(),
      parameterEntityFlood(6 * 1024),
      // Small shapes beyond the limits: nesting, unclosed elements, a long start tag.
      nestedInSource(200),
      unclosed(1000),
      manyAttributes(600),
      utf16(manyAttributes(600), QStringConverter::Utf16LE),
      // Distinct tags in a source, the last one repeated in its translation: the alias check.
      aliasFlood(150),
  };
  int n = 0;
  for (const QByteArray &file : files) {
    QSaveFile f(dir + QStringLiteral("/seed%1.xml").arg(n++, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    ASSERT_TRUE(f.commit());
  }
}

TEST_F(XmlTest, ReadingMovesTheProgressBarWithinTheDocument) {
  QByteArray strings;
  for (int i = 0; i < 250; ++i)
    strings +=
        QStringLiteral("<String List=\"0\"><Source>s%1</Source><Dest>d</Dest></String>").arg(i).toUtf8();
  const QByteArray xml = document(strings);
  tSkyStrLists lists;
  ASSERT_TRUE(readXmlEntries(xml, lists));
  EXPECT_EQ(lists[0].size(), 250u);
  EXPECT_EQ(fakeHost.progressMax, xml.size());
  ASSERT_EQ(fakeHost.progressPositions.size(), 2);
  EXPECT_GT(fakeHost.progressPositions[0], 0);
  EXPECT_LT(fakeHost.progressPositions[0], fakeHost.progressPositions[1]);
  EXPECT_LE(fakeHost.progressPositions[1], xml.size());
}
