// The English language file against the code: every key the code looks up has a text, and
// every formatted text takes the arguments its callers pass. The source tree is scanned, so
// keys added by later code are checked too.
#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One formatted key with sample arguments of the kinds its real callers pass; the argument count
// is also what the source scan expects at each call of that key.
struct tKnownCall {
  const char *key;
  std::vector<tFmtArg> args;
};

// The formatted messages and the arguments their callers pass, kind for kind.
const std::vector<tKnownCall> &knownCalls()
{
  // Built once, on first call. The source-scan test folds these keys to lower case, so a call that
  // spells a key in another case is still matched.
  static const std::vector<tKnownCall> calls = {
      {"Ask_SavingVKB", {"MyMod"}},
      {"Ask_SaveDamagedVKB", {"mymod_english_french.vkb"}},
      {"Ask_DeleteVkb", {"mymod_part1"}},
      {"Ask_MergeReplacesVkb", {"mymod_part"}},
      {"Fbk_DeleteVkbError", {"mymod_part1"}},
      {"Fbk_DeleteVkbErrorWhy", {"/data/UserDictionary/mymod_english_french.vkb", "No space left on device"}},
      {"Fbk_TrashInfoNotSaved",
       {"/home/u/.local/share/Trash/info/mymod_english_french.vkb.trashinfo", "No space left on device"}},
      {"Fbk_MergeSourcesKept", {"mymod_english_french.vkb"}},
      {"ask_applyVkb", {"MyMod"}},
      {"ExportXMLRes", {"MyMod"}},
      {"FbK_CacheLoadError", {"skyrim_english_french.cache"}},
      {"FbK_cachecount", {123456}},
      {"FbK_LoadindAddonStr", {"/data/strings/mymod_english.strings"}},
      {"FbK_LoadingAddonMCM", {"mymod_english.txt"}},
      {"FbK_LoadingAddonMCMCompare", {"mymod_french.txt"}},
      {"Fbk_Codepage", {"1252"}},
      {"Fbk_CharsReplaced", {"/data/strings/mymod_russian.STRINGS", qint64(3), "1251"}},
      {"Fbk_Diff1", {"from a to b"}},
      {"Fbk_Diff2", {10}},
      {"Fbk_Diff3", {1}},
      {"Fbk_Diff4", {2}},
      {"Fbk_Diff5", {3}},
      {"Fbk_FinalizeConfirm", {"mymod_french", "backup note"}},
      {"Fbk_FinalizeWarn", {"MyMod.esp", "english", "french"}},
      {"Fbk_LDLaunch", {".strings"}},
      {"Fbk_LDResult", {3, 10, 30.0}},
      {"Fbk_LoadEspOrphean", {3}},
      {"Fbk_LoadEspResult", {10, 25}},
      {"Fbk_LoadEspShareID", {2, 4}},
      {"Fbk_Loadesp", {"/data/MyMod.esp"}},
      {"Fbk_LoadPex", {"/data/scripts/a.pex"}},
      {"Fbk_MissingVocabStr", {"skyrim"}},
      {"Fbk_NOVKBfound", {"mymod"}},
      {"Fbk_PrefsWriteError", {"/opt/lexmora/prefs.ini"}},
      {"Fbk_PrefsWriteErrorWhy", {"/opt/lexmora/prefs.ini", "Is a directory"}},
      {"Fbk_FolderError", {"/opt/lexmora/Cache/"}},
      {"Fbk_FolderInUse", {"/opt/lexmora/", "/opt/lexmora/lexmora.lock", "4242", "other-host"}},
      {"FbK_menuFail", {"/data/MyMod.esp"}},
      {"Fbk_SetPartlyReplaced", {"/data/strings/mymod_french.STRINGS"}},
      {"Fbk_RecOrphean", {quint32(0x1234), "EDID [Null]"}},
      {"Fbk_Saved", {"/data/MyMod.esp"}},
      {"Fbk_SavedError", {"/data/MyMod.esp"}},
      {"Fbk_SavedErrorWhy", {"/data/UserDictionary/mymod_english_french.vkb", "Is a directory"}},
      {"Fbk_RenameErrorWhy", {"/data/MyMod.esp", "Destination file exists"}},
      {"Fbk_NameTaken", {"/data/MyMod.esp.2026_03_01_10_20_30"}},
      {"Fbk_FolderNotMade", {"/data/Backups"}},
      {"Fbk_FolderNotMadeWhy", {"/opt/lexmora/UserDictionary", "Read-only file system"}},
      {"Fbk_FolderNotWritable", {"/data", "Permission denied"}},
      {"Fbk_FileReadOnly", {"/data/MyMod.esp"}},
      {"Fbk_NotOwnerInSharedFolder", {"/data/MyMod.esp", "/data"}},
      {"Fbk_NotMoved", {"/data/Backups/MyMod.esp.2026_03_01_10_20_30"}},
      {"Fbk_Saving", {"/data/strings/mymod_french.strings"}},
      {"Fbk_StrOrphean2", {7, ""}},
      {"Fbk_TransResult", {".strings", 3, 10, 30.0}},
      {"Fbk_TransResultVKB", {".strings", 3}},
      {"fbk_FileGen", {"skyrim"}},
      {"fbk_NoFileGen", {"dawnguard"}},
      {"fbk_pexError", {"detail"}},
      {"ImportXMLRes", {"MyMod"}},
      {"XML_BadCharId", {"00011", ".strings", 7}},
      {"XML_BadCharSource", {"Steel Shield", ".strings", 0xFFFE}},
      {"XML_BadCharParams", {7}},
      {"XML_ReadError", {"/data/mymod.xml", "Permission denied"}},
      {"XML_ParseError", {"/data/mymod.xml", qint64(3), "Premature end of document."}},
      {"XML_WriteError", {"/data/mymod.xml", "No such file or directory"}},
      {"Log_Count", {120}},
      {"Log_Size", {4096}},
      {"Log_codepage", {"1252"}},
      {"Log_TableRepaired", {"mymod_english.dlstrings", 3}},
      {"MCMnotFoundinBSA", {"mymod_english"}},
      {"Menu_preset", {"english", "french"}},
  };
  return calls;
}

class ResKeysTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    resetUiTexts();
    // Reads the English file from the source tree, so the tests check the file as it is edited,
    // and puts its lines in place for every lookup below.
    lines = loadTextList(sourceDir() + QStringLiteral("/res/english/Res.ini"), false, true);
    resList().setLines(lines);
  }
  void TearDown() override { resetUiTexts(); }

  // A member, so it is constructed and installed before SetUp runs and goes away only after
  // TearDown.
  tFakeHost fake;
  QStringList lines;
};

QString displayKey(const char *k) { return QString::fromLatin1(k); }

// Arguments of the kinds a text asks for; nothing when it is malformed.
std::optional<std::vector<tFmtArg>> argsFor(const QString &text, int count)
{
  // No slots means a malformed text, and the whole call gives nothing.
  const std::optional<QList<tFmtSlot>> fmtSlots = formatSlots(text);
  if (!fmtSlots)
    return std::nullopt;
  std::vector<tFmtArg> args;
  // Every argument starts as the string "x", and the slots then change the kinds they ask for; one
  // no slot names stays a string. Example: count 2 with slots asking for a string at 0 and an
  // integer at 1 gives {"x", 1}.
  for (int i = 0; i < count; ++i)
    args.push_back(tFmtArg(QStringLiteral("x")));
  for (const tFmtSlot &s : *fmtSlots) {
    // A slot past the caller's count means the text wants more arguments than the caller writes.
    if (s.argIndex >= count)
      return std::nullopt;
    switch (s.need) {
    case tFmtNeed::integer:
      args[s.argIndex] = tFmtArg(1);
      break;
    case tFmtNeed::floating:
      args[s.argIndex] = tFmtArg(1.5);
      break;
    case tFmtNeed::string:
      break;
    case tFmtNeed::pointer:
      args[s.argIndex] = tFmtArg(nullptr);
      break;
    }
  }
  return args;
}

struct tCodeUse {
  QString key;
  QString where;
  int argCount; // -1: getRes, or arguments not written as a braced list
  // True for getResFmt only; eUiTextError and ePexError matches count as plain lookups.
  bool formatted;
};

// Splits the text of a braced argument list at its top-level commas.
int countArgs(const QString &inner)
{
  // Blank means no arguments; otherwise there is one more argument than top-level commas.
  if (inner.trimmed().isEmpty())
    return 0;
  int depth = 0, n = 1;
  bool inString = false;
  QChar quote;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const QChar c = inner[i];
    // Inside a quote a backslash skips the next character, so an escaped quote does not end the
    // string, and commas in "a,b" or ',' are not counted.
    if (inString) {
      if (c == u'\\')
        ++i;
      else if (c == quote)
        inString = false;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      inString = true;
      quote = c;
    } else if (c == u'(' || c == u'{' || c == u'[') {
      // Any bracket kind raises the depth, so commas in f({1, 2}) or ratio(n, count) belong to an
      // inner list; the samples in the scan test give 3 and 4.
      ++depth;
    } else if (c == u')' || c == u'}' || c == u']') {
      --depth;
    } else if (c == u',' && depth == 0) {
      ++n;
    }
  }
  return n;
}

// The braced list that starts at open (an "{"), without the braces; empty on no match.
QString bracedList(const QString &src, qsizetype open)
{
  // Counts braces from open and returns the text between that brace and the one that brings the
  // depth back to zero; braces inside strings are counted too, and a list that never closes gives
  // an empty result.
  int depth = 0;
  for (qsizetype i = open; i < src.size(); ++i) {
    if (src[i] == u'{')
      ++depth;
    else if (src[i] == u'}' && --depth == 0)
      return src.mid(open + 1, i - open - 1);
  }
  return QString();
}

QList<tCodeUse> scanSourceTree(const QString &root)
{
  QList<tCodeUse> uses;
  // getRes("Key"), getRes(QStringLiteral("Key")), getResFmt(u"Key"_s, {...}) and the like; also
  // the errors that carry a key their catcher looks up (eUiTextError, ePexError's detail).
  static const QRegularExpression call(QStringLiteral(
      R"re(\b(getResFmt|getRes|eUiTextError|ePexError)\s*\(\s*(?:(?:QStringLiteral|QLatin1StringView|QLatin1String|QString::fromLatin1|)re"
      R"re(QString::fromUtf8)\s*\(\s*)?u?"([^"\\]+)"\s*(?:_s|_L1)?\s*\)?\s*(,\s*\{)?)re"));
  // Capture 1 is the function, 2 the quoted key, which may not be empty or hold a quote or
  // backslash, and 3 a comma and opening brace, present only when a braced list follows. Only
  // these six folders under root are scanned.
  for (const char *dir : {"core", "gamedata", "dictionary", "papyrus", "mainwindow", "editor"}) {
    QDirIterator it(root + u'/' + QLatin1StringView(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.contains(QLatin1StringView("Lexm_resText.")))
        continue; // the lookup itself
      QFile f(path);
      // A file that cannot be opened is skipped without any failure.
      if (!f.open(QIODevice::ReadOnly))
        continue;
      const QString src = QString::fromUtf8(f.readAll());
      for (auto m = call.globalMatch(src); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        tCodeUse use;
        // Only getResFmt counts as formatted; every other match is a plain lookup.
        use.formatted = hit.captured(1) == QLatin1StringView("getResFmt");
        use.key = hit.captured(2);
        // The path below root and a 1-based line: newlines before the match start, plus one.
        use.where = QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(src.left(hit.capturedStart()).count(u'\n') + 1);
        use.argCount = -1;
        if (use.formatted && hit.capturedLength(3) > 0)
          use.argCount = countArgs(bracedList(src, hit.capturedEnd(3) - 1));
        uses << use;
      }
    }
  }
  return uses;
}

} // namespace

TEST_F(ResKeysTest, EveryLineIsAUsableKeyOnce)
{
  // Stops at once on a file that failed to load, which would otherwise pass every check below with
  // no lines at all.
  ASSERT_GT(lines.size(), 200) << "res/english/Res.ini is missing or nearly empty";
  QHash<QString, QString> seen;
  for (const QString &line : lines) {
    // A line without "=" gives eq -1; left(-1) and mid(0) then both return the whole line.
    const qsizetype eq = line.indexOf(u'=');
    const QString key = line.left(eq);
    const QString text = line.mid(eq + 1);
    EXPECT_FALSE(key.trimmed().isEmpty()) << line.toStdString();
    EXPECT_EQ(key, key.trimmed()) << "blank around the key of: " << line.toStdString();
    EXPECT_FALSE(text.isEmpty()) << "no text for " << key.toStdString();
    // Keys are compared folded to lower case, so Save and save count as one key and the second
    // line is reported.
    const QString folded = key.toLower();
    EXPECT_FALSE(seen.contains(folded)) << key.toStdString() << " repeats " << seen.value(folded).toStdString()
                                        << ": the later line is never used";
    seen.insert(folded, key);
    // A "%" that is no placeholder would break the text the day a caller formats it.
    if (text.contains(u'%'))
      EXPECT_TRUE(formatSlots(text).has_value()) << key.toStdString() << ": malformed placeholder";
  }
}

TEST_F(ResKeysTest, KnownFormattedMessagesTakeTheirArguments)
{
  for (const tKnownCall &c : knownCalls()) {
    const QString key = displayKey(c.key);
    ASSERT_FALSE(resList().text(key).isEmpty()) << c.key << " has no English text";
    // A text that cannot take these arguments comes back starting with "Args_Error in: ".
    const QString out = getResFmt(key, std::span<const tFmtArg>(c.args.data(), c.args.size()));
    EXPECT_FALSE(out.startsWith(QStringLiteral("Args_Error in: "))) << c.key;
    // Every argument shows up: a message that drops one hides what the caller reports.
    QSet<int> used;
    // A malformed text gives no slots here, so each of its arguments is reported as unused.
    for (const tFmtSlot &s : formatSlots(resList().text(key)).value_or(QList<tFmtSlot>()))
      used.insert(s.argIndex);
    for (int i = 0; i < int(c.args.size()); ++i)
      EXPECT_TRUE(used.contains(i)) << c.key << " does not show argument " << i;
  }
  // The job's timing line appends its own " %.2fs" to this text.
  const std::optional<QString> total = formatText(getRes(QStringLiteral("FbK_Total")) + QStringLiteral(" %.2fs"), {1.234});
  ASSERT_TRUE(total.has_value());
  EXPECT_TRUE(total->endsWith(QStringLiteral(" 1.23s")));
}

TEST_F(ResKeysTest, GlobalTextsAllHaveTexts)
{
  // tGlobalTexts holds keys, not texts; each is looked up in the English file.
  const tGlobalTexts keys;
  QStringList all = {keys.txtFilterEsp,  keys.txtFiltertxt, keys.txtFilterpex,  keys.txtFilterStr,
                     keys.txtDocsMissing, keys.txtUpdateSimilarStrings, keys.txtReadError,
                     keys.txtTESLocalized2, keys.txtTotal, keys.txtLogCount, keys.txtLogSize,
                     keys.txtLogCodepage, keys.txtFileGen, keys.txtNoFileGen, keys.txtDetails,
                     keys.txtCacheinfo, keys.txtNullTag[1]};
  // Two-entry arrays; both entries are keys.
  for (const auto *arr : {&keys.txtDiffStr, &keys.txtGenYesNo})
    all << (*arr)[0] << (*arr)[1];
  for (const QString &k : keys.txtFoundState)
    all << k;
  // Four entries of each export menu table are checked.
  for (int i = 0; i < 4; ++i)
    all << exportMenuKeys[i] << exportAsMenuKeys[i];
  for (const QString &k : all)
    EXPECT_FALSE(resList().text(k).isEmpty()) << k.toStdString();
  // Entry 0 of txtNullTag is empty and is not looked up; only entry 1 is.
  EXPECT_TRUE(keys.txtNullTag[0].isEmpty());
}

TEST_F(ResKeysTest, EveryKeyTheCodeLooksUpHasAFittingText)
{
  // Scans the real source tree, so a key added anywhere in the scanned folders is checked without
  // changing this test.
  const QList<tCodeUse> uses = scanSourceTree(sourceDir());
  QHash<QString, int> knownArgs;
  for (const tKnownCall &c : knownCalls())
    knownArgs.insert(QString::fromLatin1(c.key).toLower(), int(c.args.size()));
  for (const tCodeUse &u : uses) {
    const QString text = resList().text(u.key);
    EXPECT_FALSE(text.isEmpty()) << u.where.toStdString() << ": no English text for " << u.key.toStdString();
    // Plain lookups only need a text; the checks below are for getResFmt calls.
    if (text.isEmpty() || !u.formatted)
      continue;
    // The count written at the call must match the count the known-call table gives for that key.
    if (knownArgs.contains(u.key.toLower()) && u.argCount >= 0)
      EXPECT_EQ(u.argCount, knownArgs.value(u.key.toLower()))
          << u.where.toStdString() << ": " << u.key.toStdString() << " is called with another number of arguments";
    // A call passing a named list has no count to check the text against.
    if (u.argCount < 0)
      continue;
    const std::optional<std::vector<tFmtArg>> args = argsFor(text, u.argCount);
    // ASSERT stops the test at the first call whose text asks for more arguments than the call
    // writes.
    ASSERT_TRUE(args.has_value()) << u.where.toStdString() << ": " << u.key.toStdString() << " needs more than "
                                  << u.argCount << " arguments";
    // Arguments of the kinds the text asks for, so a failure here lies in the text's placeholders,
    // not in the sample values.
    const QString out = getResFmt(u.key, std::span<const tFmtArg>(args->data(), args->size()));
    EXPECT_FALSE(out.startsWith(QStringLiteral("Args_Error in: "))) << u.where.toStdString();
  }
}

TEST(ResKeysScan, FindsTheUsualSpellingsOfALookUp)
{
  // The scanner must see what the code writes, or the check above proves nothing.
  EXPECT_EQ(countArgs(QStringLiteral(R"(".strings", n, count, ratio(n, count) * 100.0)")), 4);
  // Commas inside the quoted "a,b", inside f({1, 2}) and the quoted ',' do not count, leaving 3.
  EXPECT_EQ(countArgs(QStringLiteral(R"(QStringLiteral("a,b"), f({1, 2}), ',')")), 3);
  EXPECT_EQ(countArgs(QString()), 0);

  QTemporaryDir root;
  QDir().mkpath(root.filePath("editor/view"));
  QFile f(root.filePath("editor/view/Lexm_sample.cpp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Raw text in the shapes callers write: a plain key, a wrapped key, braced lists on one line and
  // across two, a named list and a thrown error.
  f.write(R"(
    addLog(getRes("Fbk_Plain"));
    s = getRes(QStringLiteral("Fbk_Wrapped"));
    beginJob(getResFmt(QStringLiteral("Fbk_Two"), {path, n}));
    addLog(getResFmt("Fbk_Three",
                     {ext, n, ratio(n, c) * 100.0}), true, mbOk);
    QString t = getResFmt("Fbk_Span", args);
    throw eUiTextError(QStringLiteral("Fbk_Thrown"));
  )");
  f.close();
  QStringList found;
  for (const tCodeUse &u : scanSourceTree(root.path()))
    found << QStringLiteral("%1 %2 %3").arg(u.key).arg(u.formatted ? "fmt" : "res").arg(u.argCount);
  // Matches come out in file order; Fbk_Span is formatted but keeps -1 because its arguments are
  // no braced list, and Fbk_Thrown counts as a plain lookup.
  EXPECT_EQ(found, QStringList({QStringLiteral("Fbk_Plain res -1"), QStringLiteral("Fbk_Wrapped res -1"),
                                QStringLiteral("Fbk_Two fmt 2"), QStringLiteral("Fbk_Three fmt 3"),
                                QStringLiteral("Fbk_Span fmt -1"), QStringLiteral("Fbk_Thrown res -1")}));
}
