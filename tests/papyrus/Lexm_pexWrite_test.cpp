// The script writer: the 16-bit length cut on a whole character, which texts an entry writes
// (its source, its translation with LF line breaks, or the bytes it was read with), and the
// file: head and tail as read, a cut logged by index, failures reported.
#include "Lexm_pexTestSupport.h"

#include "papyrus/Lexm_pexEntries.h"
#include "papyrus/Lexm_pexWrite.h"
#include "support/Lexm_testFiles.h"

#include <QTemporaryDir>

namespace {

using V = tPexValueDef;
using PexWrite = PexTest;

TEST_F(PexWrite, LengthIsCutBeforeTheFirstCharacterThatDoesNotFit) {
  struct rCase {
    const char *what;
    QString text;
    QByteArray length;
    qsizetype kept;
    bool cut;
  };
  const QString ascii70k(70000, u'a');
  const QString ascii65534(65534, u'b');
  const std::vector<rCase> cases = {
      {"empty", QString(), QByteArray("\x00\x00", 2), 0, false},
      {"exactly the limit", QString(65535, u'c'), QByteArray("\xFF\xFF", 2), 65535, false},
      {"70,000 ASCII bytes", ascii70k, QByteArray("\xFF\xFF", 2), 65535, true},
      {"65,534 ASCII bytes and a two-byte character", ascii65534 + QStringLiteral("é"),
       QByteArray("\xFF\xFE", 2), 65534, true},
      {"a four-byte character over the limit", QString(65533, u'd') + QStringLiteral("😀"),
       QByteArray("\xFF\xFD", 2), 65533, true},
  };
  for (const rCase &c : cases) {
    QByteArray out("head");
    EXPECT_EQ(pexWriteString(c.text, out), c.cut) << c.what;
    ASSERT_EQ(out.size(), 4 + 2 + c.kept) << c.what;
    EXPECT_EQ(out.mid(4, 2), c.length) << c.what;
    EXPECT_EQ(out.mid(6), c.text.toUtf8().left(c.kept)) << c.what;
  }
}

TEST_F(PexWrite, EachEntryWritesSourceTranslationOrItsBytes) {
  tSkyStrList entries;
  auto add = [&](const QString &source, const QString &trans, bool kept) {
    auto sk = tSkyStr::init(source, source, 0, quint32(entries.size()), 99, {}, {}, nullptr, true);
    if (trans != source)
      sk->setTrans(trans);
    if (kept)
      sk->sInternalparams += {sStrInternalParam::pexNoTrans};
    entries.push_back(std::move(sk));
  };
  add(QStringLiteral("Name"), QStringLiteral("Nom"), true);                   // kept: its bytes
  add(QStringLiteral("Hello"), QStringLiteral("Hello"), false);               // untranslated: its bytes
  add(QStringLiteral("Hello"), QStringLiteral("Bonjour\r\nà\rtous"), false);  // line breaks made LF
  add(QStringLiteral("Two\r\nlines"), QStringLiteral("Two\r\nlines"), false); // untranslated, LF
  const tPexTexts texts = pexTextsToWrite(entries);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_FALSE(texts[0]);
  EXPECT_FALSE(texts[1]);
  EXPECT_EQ(texts[2].value_or(QString()), QStringLiteral("Bonjour\nà\ntous"));
  EXPECT_EQ(texts[3].value_or(QString()), QStringLiteral("Two\nlines"));
}

TEST_F(PexWrite, KeptStringsKeepTrailingNulsAndInvalidBytes) {
  // The entry's text loses its trailing NULs and bad bytes decode to U+FFFD: writing the text
  // would change the script, so the bytes as read are written.
  tPexBuilder b;
  b.addString(QByteArray("Pad\0\0", 5));
  b.addString(QByteArray("bad \xFF byte"));
  b.addString("Hello");
  const QByteArray bytes = b.build();
  ASSERT_TRUE(parse(bytes));
  tSkyStrList entries;
  buildPexEntries(sc, true, entries);
  EXPECT_EQ(entries[0]->gS, QStringLiteral("Pad"));
  EXPECT_EQ(pexBuildFile(sc, pexTextsToWrite(entries), nullptr), bytes);

  entries[2]->setTrans(QStringLiteral("Salut"));
  const QByteArray written = pexBuildFile(sc, pexTextsToWrite(entries), nullptr);
  tPexScript back;
  ASSERT_TRUE(pexParse(back, written, {}));
  EXPECT_EQ(back.pexStringTable[0].raw, QByteArray("Pad\0\0", 5));
  EXPECT_EQ(back.pexStringTable[1].raw, QByteArray("bad \xFF byte"));
  EXPECT_EQ(back.pexStringTable[2].s, QStringLiteral("Salut"));
  EXPECT_EQ(back.pexTail, sc.pexTail);
}

TEST_F(PexWrite, SaveLogsACutByIndexAndReportsFailures) {
  tPexBuilder b = scriptWith({});
  b.addString("short");
  ASSERT_TRUE(parse(b.build()));
  QTemporaryDir dir;
  tPexTexts texts(sc.pexStringTable.size());
  texts[0] = QString(70000, u'x');
  const QString target = dir.filePath(QStringLiteral("out.pex"));
  ASSERT_TRUE(pexSaveFile(sc, texts, target));
  EXPECT_TRUE(host.logged(QStringLiteral("String 0 cut at 65535 bytes")));
  EXPECT_TRUE(host.dialogs.isEmpty());
  tPexScript back;
  ASSERT_TRUE(pexParse(back, readTestFile(target), {}));
  EXPECT_EQ(back.pexStringTable[0].raw.size(), 65535);

  // A missing folder: logged with the dialog, nothing written.
  EXPECT_FALSE(pexSaveFile(sc, texts, dir.filePath(QStringLiteral("missing/out.pex"))));
  EXPECT_EQ(host.dialogs.size(), 1);
  // With why, the system's cause comes back for the caller's one message.
  QString why;
  EXPECT_FALSE(pexSaveFile(sc, texts, dir.filePath(QStringLiteral("missing/out.pex")), &why));
  EXPECT_EQ(host.dialogs.size(), 1);
  EXPECT_FALSE(why.isEmpty());
  // One text too few: the string count in the head would lie.
  texts.pop_back();
  const QString other = dir.filePath(QStringLiteral("other.pex"));
  EXPECT_FALSE(pexSaveFile(sc, texts, other));
  EXPECT_FALSE(QFileInfo::exists(other));
  EXPECT_EQ(host.dialogs.size(), 2);
}

TEST_F(PexWrite, EntriesFollowTheRuleAndTheLock) {
  tPexFuncDef f;
  f.name = "F";
  f.locals = {{"::temp0", "Bool"}};
  f.code = {{15, {V::id("::temp0"), V::id("::temp0"), V::str("Compared")}},
            {15, {V::id("::temp0"), V::id("::temp0"), V::str("$Key")}},
            {26, {V::str("$Other")}}};
  tPexBuilder b = scriptWith({f});
  ASSERT_TRUE(parse(b.build()));
  for (const bool locked : {true, false}) {
    tSkyStrList entries;
    buildPexEntries(sc, locked, entries);
    ASSERT_EQ(entries.size(), sc.pexStringTable.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const tSkyStr &sk = *entries[i];
      EXPECT_EQ(sk.id, quint32(i));
      EXPECT_EQ(sk.gTrans, sk.gS);
      const bool dollar = sk.gS.startsWith(u'$');
      const bool kept = !sc.pexStringTable[i].auth || (locked && dollar);
      EXPECT_EQ(sk.has(sStrInternalParam::pexNoTrans), kept) << sk.gS.toStdString() << locked;
      EXPECT_EQ(sk.has(sStrInternalParam::pexWarn), !kept && sc.pexStringTable[i].warn)
          << sk.gS.toStdString() << locked;
      if (kept) {
        EXPECT_TRUE(sk.has(sStrParam::incompleteTrans)) << sk.gS.toStdString();
        EXPECT_EQ(sk.LDResult, 0) << sk.gS.toStdString();
      } else {
        EXPECT_EQ(sk.LDResult, 99) << sk.gS.toStdString();
      }
    }
  }
}

} // namespace
