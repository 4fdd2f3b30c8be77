/*
 * Tests for the BSA archive reader, paired with the test builder tBsaBuilder that writes archives
 * for most of them. A reader is made from a device, a display name and a folder. A non-empty
 * folder gives folder mode: that one folder is found by name hash when the reader is made, and
 * getFile then looks entries up by hash inside it. An empty folder gives directory mode, which
 * reads the name blocks and matches folder, name and extension without regard to case. getBsaFile
 * is the callers' entry point: it opens the archive into the caller's pointer on first use and
 * reuses it afterwards. It reports every failure as false with an emptied buffer, while the reader
 * itself throws eReadError for damaged input. The tests cover pinned hashes, real archives,
 * hand-written bytes, builder round trips, look-up rules, and damaged or truncated input, and the
 * last one writes seed files for the fuzz target.
 */
#include "core/Lexm_byteReader.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_bsa.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_testFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Paths of the real sample archives, under the test data directory.
QString bsaData(const QString &rel) {
  return testDataDir() + QStringLiteral("/bsa/") + rel;
}

// The bytes are wrapped in a read-only buffer that the reader takes over. The folder argument
// chooses folder mode, or directory mode when it is empty.
std::unique_ptr<TbxBSAFile> openBytes(const QByteArray &bytes, const QString &folder) {
  auto buf = std::make_unique<QBuffer>();
  buf->setData(bytes);
  buf->open(QIODevice::ReadOnly);
  return std::make_unique<TbxBSAFile>(std::move(buf), QStringLiteral("test.bsa"), folder);
}

// One look-up through the callers' entry point on a fresh archive object.
bool lookUp(const QString &path, const QString &folder, const QString &name, const QString &ext,
            QByteArray &out) {
  // The pointer starts out null, so every call opens the archive afresh; true asks for the entry's
  // bytes.
  std::unique_ptr<TbxBSAFile> bsa;
  return getBsaFile(bsa, out, path, folder, name, ext, true);
}

// Writes archive bytes into a temporary directory that is removed together with the object, and
// returns the file's path.
class tTempArchive {
public:
  QString write(const QByteArray &bytes, const QString &name = QStringLiteral("a.bsa")) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};

// A xorshift generator (shifts 13, 17, 5) from a fixed start plus seed, so the same n and seed
// always give the same bytes. Tests can therefore rebuild the expected data instead of storing it.
QByteArray patternBytes(int n, int seed) {
  QByteArray b(n, '\0');
  quint32 x = 2463534242u + quint32(seed);
  for (int i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // About six bytes in seven are one of the letters 'a' to 'e' and the rest come from the state,
    // so zlib shrinks the data but not to nothing.
    b[i] = char(x % 7 == 0 ? x >> 8 : 'a' + x % 5); // compressible but not trivial
  }
  return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Name hash

struct rHashCase {
  // Names and extensions are given as Latin-1 bytes, and each comes with its expected 64-bit hash.
  const char *name;
  const char *ext;
  quint64 hash;
};

// The first three are the values the callers' look-ups depend on; the next five are read out
// of real archives; the rest pin the extension marks, which must not carry into the next byte.
const rHashCase pinnedHashes[] = {
    {"strings", "", 0x4DA2984373076773ull},
    {"interface\\translations", "", 0x7C15D56969166E73ull},
    {"skyrim_english", ".strings", 0x195E35F8730E7368ull},
    {"license", "", 0x4670B6836C077365ull},
    {".", "", 0x2E01002Eull},
    {"misc1", "", 0x00691A4A6D056331ull},
    {"example1", ".txt", 0x43CEFD8265086531ull},
    {"hello", ".txt", 0x9635C00968056C6Full},
    {"", "", 0},
    {"a", ".kf", 0x1711E3E9610100E1ull},
    {"\xff", ".kf", 0x1711E3E9FF01007Full},
    {"body", ".nif", 0x92CD466C6204E479ull},
    {"skin", ".dds", 0x8DDBAA307304E9EEull},
    {"\xff\xff\xff", ".dds", 0x8DDBA9C5FF037F7Full},
    {"voice", ".wav", 0x97A2EB58F6056365ull},
    {"\xf0"
     "ab\xc0",
     ".wav", 0x9733CFFF700462C0ull},
};

// The reader's hash of each pinned pair, with the extension keeping its dot.
TEST(BsaHash, ReaderHashMatchesPinnedValues) {
  for (const rHashCase &c : pinnedHashes)
    EXPECT_EQ(hashBsaName(QString::fromLatin1(c.name), QString::fromLatin1(c.ext)), c.hash)
        << c.name << c.ext;
}

// The builder hashes the raw bytes with its own code. Matching the same pins keeps archives
// written by the builder findable by the reader.
TEST(BsaHash, BuilderCopyMatchesPinnedValues) {
  for (const rHashCase &c : pinnedHashes)
    EXPECT_EQ(tBsaBuilder::hash(QByteArray(c.name), QByteArray(c.ext)), c.hash) << c.name << c.ext;
}

// Case is not folded, so "Strings" and "strings" hash differently. Only the low byte of each
// UTF-16 unit counts, which makes U+0141 the same as 'A'.
TEST(BsaHash, CountsLowBytesAndFoldsNoCase) {
  EXPECT_NE(hashBsaName(QStringLiteral("Strings"), QString()),
            hashBsaName(QStringLiteral("strings"), QString()));
  // U+0141 counts as its low byte 0x41, like "A".
  EXPECT_EQ(hashBsaName(QString(QChar(0x141)) + QStringLiteral("bc"), QString()),
            hashBsaName(QStringLiteral("Abc"), QString()));
  EXPECT_EQ(hashBsaString(QString()), 0u);
  // Each character multiplies the hash so far by 0x1003F and then adds itself. For "ab" that is
  // 0x61 × 0x1003F + 0x62 = 97 × 65599 + 98 = 6363201, and an empty string stays 0.
  EXPECT_EQ(hashBsaString(QStringLiteral("ab")), 0x61u * 0x1003Fu + 0x62u);
}

// ---------------------------------------------------------------------------------------------
// Real archives

TEST(BsaRealArchives, CompressedEntriesWithEmbeddedNamesReadBackIdentical) {
  REQUIRE_TEST_DATA();
  const QString path = bsaData(QStringLiteral("tes4_compression_test/test_104.bsa"));
  std::unique_ptr<TbxBSAFile> bsa;
  QByteArray buf;
  // The folder "." names files at the archive's root. The first call opens the archive into bsa.
  ASSERT_TRUE(getBsaFile(bsa, buf, path, QStringLiteral("."), QStringLiteral("license"),
                         QStringLiteral(".txt"), true));
  EXPECT_EQ(buf, readTestFile(bsaData(QStringLiteral("tes4_compression_test/License.txt"))));
  // The same object serves the next look-up.
  ASSERT_TRUE(getBsaFile(bsa, buf, path, QStringLiteral("."), QStringLiteral("preview"),
                         QStringLiteral(".png"), true));
  EXPECT_EQ(buf, readTestFile(bsaData(QStringLiteral("tes4_compression_test/Preview.png"))));
  // A name the archive lacks gives false and empties the buffer that still held the preview.
  EXPECT_FALSE(getBsaFile(bsa, buf, path, QStringLiteral("."), QStringLiteral("missing"),
                          QStringLiteral(".png"), true));
  EXPECT_TRUE(buf.isEmpty());
}

TEST(BsaRealArchives, EntriesMarkedRawInACompressedArchiveReadAsStored) {
  REQUIRE_TEST_DATA();
  const QString path = bsaData(QStringLiteral("tes4_compression_mismatch_test/test.bsa"));
  QByteArray buf;
  // These entries are compressed or stored against the archive's default, and each must still read
  // back byte for byte.
  ASSERT_TRUE(lookUp(path, QStringLiteral("."), QStringLiteral("license"), QStringLiteral(".txt"), buf));
  EXPECT_EQ(buf, readTestFile(bsaData(QStringLiteral("tes4_compression_mismatch_test/License.txt"))));
  ASSERT_TRUE(lookUp(path, QStringLiteral("."), QStringLiteral("samplea"), QStringLiteral(".png"), buf));
  EXPECT_EQ(buf, readTestFile(bsaData(QStringLiteral("tes4_compression_mismatch_test/SampleA.png"))));
}

// Two records in two folders point at one block of data, and both must read "hello world!".
TEST(BsaRealArchives, TwoRecordsSharingOneEntryBothGiveTheOriginal) {
  REQUIRE_TEST_DATA();
  const QString path = bsaData(QStringLiteral("tes4_data_sharing_name_test/share.bsa"));
  const QByteArray original =
      readTestFile(bsaData(QStringLiteral("tes4_data_sharing_name_test/data/misc1/example1.txt")));
  ASSERT_EQ(original, QByteArray("hello world!"));
  QByteArray buf;
  ASSERT_TRUE(lookUp(path, QStringLiteral("misc1"), QStringLiteral("example1"), QStringLiteral(".txt"), buf));
  EXPECT_EQ(buf, original);
  ASSERT_TRUE(lookUp(path, QStringLiteral("misc2"), QStringLiteral("example2"), QStringLiteral(".txt"), buf));
  EXPECT_EQ(buf, original);

  // Directory mode finds them by name.
  TbxBSAFile dir(path, QString());
  ASSERT_TRUE(
      dir.getFile(QStringLiteral("misc2"), QStringLiteral("Example2"), QStringLiteral(".TXT"), true, buf));
  EXPECT_EQ(buf, original);
}

TEST(BsaRealArchives, Version103IgnoresTheEmbeddedNameFlag) {
  REQUIRE_TEST_DATA();
  // Flags 0x703: bit 0x100 means nothing in version 103, so the data starts at once.
  QByteArray buf;
  ASSERT_TRUE(lookUp(bsaData(QStringLiteral("common_guess_test/tes4.bsa")), QStringLiteral("misc"),
                     QStringLiteral("example"), QStringLiteral(".txt"), buf));
  EXPECT_EQ(buf, QByteArray("hello world!\r\n"));
}

// The sample license with LF turned into CRLF comes to 1101 bytes. An empty extension finds the
// entry named "license" with no extension.
TEST(BsaRealArchives, BlankArchiveHoldsTheLicenseWithCrLf) {
  REQUIRE_TEST_DATA();
  const QString dir = testDataDir() + QStringLiteral("/plugins/testing-plugins/");
  QByteArray expected = readTestFile(dir + QStringLiteral("LICENSE"));
  expected.replace("\n", "\r\n");
  ASSERT_EQ(expected.size(), 1101);
  QByteArray buf;
  ASSERT_TRUE(lookUp(dir + QStringLiteral("Blank.bsa"), QStringLiteral("."), QStringLiteral("license"),
                     QString(), buf));
  EXPECT_EQ(buf, expected);
}

TEST(BsaRealArchives, BigEndianHashesOfTheXboxArchiveGiveNoEntry) {
  REQUIRE_TEST_DATA();
  const QString normal = bsaData(QStringLiteral("tes4_xbox_read_test/normal.bsa"));
  const QString xbox = bsaData(QStringLiteral("tes4_xbox_read_test/xbox.bsa"));
  TbxBSAFile dir(normal, QString());
  int files = 0;
  // Every entry of the normal archive is listed in directory mode. Each name is split at its last
  // dot, so the extension keeps the dot.
  for (const TbxBSAFolderRec &folder : dir.bfFolders) {
    for (const TbxBSAFileRec &file : folder.Files) {
      const qsizetype dot = file.Name.lastIndexOf(u'.');
      const QString name = file.Name.left(dot), ext = file.Name.mid(dot);
      QByteArray expected, buf;
      ASSERT_TRUE(dir.getFile(folder.Name, name, ext, true, expected));
      ASSERT_TRUE(lookUp(normal, folder.Name, name, ext, buf)) << folder.Name.toStdString();
      EXPECT_EQ(buf, expected);
      // The same names looked up by hash in the Xbox archive find nothing, and the buffer is
      // emptied each time.
      EXPECT_FALSE(lookUp(xbox, folder.Name, name, ext, buf));
      EXPECT_TRUE(buf.isEmpty());
      ++files;
    }
  }
  // Six entries pin the count, so an empty listing cannot pass the loop.
  EXPECT_EQ(files, 6);
}

TEST(BsaRealArchives, InvalidArchivesGiveNoEntryAndStayUnopened) {
  REQUIRE_TEST_DATA();
  // For a bad magic, size or version, getBsaFile returns false, leaves the pointer null so that
  // the next call tries again, and empties the buffer that held "stale".
  for (const char *name : {"invalid_magic.bsa", "invalid_size.bsa", "invalid_version.bsa"}) {
    std::unique_ptr<TbxBSAFile> bsa;
    QByteArray buf("stale");
    EXPECT_FALSE(getBsaFile(bsa, buf, bsaData(QStringLiteral("tes4_invalid_test/") + QLatin1String(name)),
                            QStringLiteral("misc"), QStringLiteral("hello"), QStringLiteral(".txt"), true))
        << name;
    EXPECT_EQ(bsa, nullptr) << name;
    EXPECT_TRUE(buf.isEmpty());
  }
  // The header is sound but the entry's offset lies far past the end: the record is there,
  // its bytes are not.
  const QString exhausted = bsaData(QStringLiteral("tes4_invalid_test/invalid_exhausted.bsa"));
  std::unique_ptr<TbxBSAFile> bsa;
  QByteArray buf;
  // Without bytes asked for, the record alone is enough, so the answer is true. Asking for the
  // bytes fails, because the offset lies past the end.
  EXPECT_TRUE(getBsaFile(bsa, buf, exhausted, QStringLiteral("misc"), QStringLiteral("hello"),
                         QStringLiteral(".txt"), false));
  EXPECT_FALSE(getBsaFile(bsa, buf, exhausted, QStringLiteral("misc"), QStringLiteral("hello"),
                          QStringLiteral(".txt"), true));
  EXPECT_TRUE(buf.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Hand-written archives: no builder involved.

// Version 104, flags 3, folder "strings" with "skyrim_english.strings" holding "Hi" raw.
const char *const handRaw = "42534100 68000000 24000000 03000000 01000000 01000000 08000000 17000000 00000000"
                            "73670773 4398a24d 01000000 4b000000"
                            "08 73747269 6e677300"
                            "68730e73 f8355e19 02000000 64000000"
                            "736b7972 696d5f65 6e676c69 73682e73 7472696e 677300"
                            "4869";

// The same with flags 0x107: compressed, with the embedded path "s\x" in front of the
// original size 2 and the zlib stream of "Hi"; stored size 4 + 4 + 10 = 18.
const char *const handPacked =
    "42534100 68000000 24000000 07010000 01000000 01000000 08000000 17000000 00000000"
    "73670773 4398a24d 01000000 4b000000"
    "08 73747269 6e677300"
    "68730e73 f8355e19 12000000 64000000"
    "736b7972 696d5f65 6e676c69 73682e73 7472696e 677300"
    "03735c78 02000000 789cf3c8 040000fb 00b2";

// Each archive is read in folder mode, where the folder argument is empty and the folder was
// chosen at construction, and in directory mode by names.
TEST(BsaHandWritten, RawAndCompressedEntriesInBothModes) {
  for (const char *hex : {handRaw, handPacked}) {
    const QByteArray bytes = tBsaBuilder::fromHex(hex);
    QByteArray buf;
    auto byHash = openBytes(bytes, QStringLiteral("strings"));
    ASSERT_TRUE(
        byHash->getFile(QString(), QStringLiteral("skyrim_english"), QStringLiteral(".strings"), true, buf));
    EXPECT_EQ(buf, QByteArray("Hi"));
    auto byName = openBytes(bytes, QString());
    ASSERT_TRUE(byName->getFile(QStringLiteral("strings"), QStringLiteral("skyrim_english"),
                                QStringLiteral(".strings"), true, buf));
    EXPECT_EQ(buf, QByteArray("Hi"));
  }
}

// The builder must write exactly these bytes, so the hand-written hex pins the builder's layout
// independently of its code.
TEST(BsaHandWritten, BuilderWritesTheSameBytes) {
  tBsaBuilder raw(104, 0x3);
  raw.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_english.strings"), "Hi");
  EXPECT_EQ(raw.build().toHex(), tBsaBuilder::fromHex(handRaw).toHex());
  tBsaBuilder packed(104, 0x107);
  const int f = packed.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_english.strings"), "Hi");
  packed.setEmbeddedName(f, "s\\x");
  EXPECT_EQ(packed.build().toHex(), tBsaBuilder::fromHex(handPacked).toHex());
}

// ---------------------------------------------------------------------------------------------
// Builder archives

struct rLayoutCase {
  quint32 version;
  quint32 flags;
};

// Runs the round trip once per version and flags pair listed below.
class BsaRoundTrip : public ::testing::TestWithParam<rLayoutCase> {};

TEST_P(BsaRoundTrip, EveryFileReadsBackInBothModes) {
  const rLayoutCase c = GetParam();
  struct rF {
    QString folder, name;
    QByteArray data;
    bool toggle;
  };
  // The files span two folders and include an empty file, a one-byte file and two with the fourth
  // addFile argument set.
  const QList<rF> input = {
      {"strings", "mymod_english.strings", patternBytes(3000, 1), false},
      {"strings", "mymod_english.dlstrings", patternBytes(70, 2), true},
      {"strings", "mymod_english.ilstrings", QByteArray(), false},
      {"interface\\translations", "mymod_english.txt", patternBytes(5000, 3), true},
      {"interface\\translations", "mymod_french.txt", QByteArray("x"), false},
  };
  tBsaBuilder b(c.version, c.flags);
  for (const rF &f : input)
    b.addFile(f.folder, f.name, f.data, f.toggle);
  const QByteArray bytes = b.build();

  auto dir = openBytes(bytes, QString());
  std::map<QString, std::unique_ptr<TbxBSAFile>> byFolder;
  for (const rF &f : input) {
    const qsizetype dot = f.name.lastIndexOf(u'.');
    const QString name = f.name.left(dot), ext = f.name.mid(dot);
    // One folder-mode reader per folder is made on first use and kept for that folder's other
    // files.
    auto &hashed = byFolder[f.folder];
    if (!hashed)
      hashed = openBytes(bytes, f.folder);
    // The buffer starts as "stale" so each check shows that it was overwritten or emptied.
    QByteArray buf("stale");
    ASSERT_TRUE(hashed->getFile(f.folder, name, ext, true, buf)) << f.name.toStdString();
    EXPECT_EQ(buf, f.data) << f.name.toStdString();
    buf = "stale";
    // Without the file-name flag, directory mode must fail every look-up and empty the buffer.
    if (!(c.flags & tBsaBuilder::fileNames)) {
      // Without its name block an archive can be searched by hash only.
      EXPECT_FALSE(dir->getFile(f.folder, name, ext, true, buf));
      EXPECT_TRUE(buf.isEmpty());
      continue;
    }
    ASSERT_TRUE(dir->getFile(f.folder, name, ext, true, buf)) << f.name.toStdString();
    EXPECT_EQ(buf, f.data) << f.name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BsaRoundTrip,
                         ::testing::Values(rLayoutCase{103, 0x3}, rLayoutCase{103, 0x7},
                                           rLayoutCase{104, 0x3}, rLayoutCase{104, 0x7},
                                           rLayoutCase{104, 0x103}, rLayoutCase{104, 0x107},
                                           // version 103 with bit 0x100: written and read without names
                                           rLayoutCase{103, 0x107},
                                           // no folder names in the blocks, no file-name block
                                           rLayoutCase{104, 0x4}));

// The reader was made for "strings". The folder argument is ignored, so "other"/a finds a in
// strings, and b in "other" is never seen.
TEST(BsaLookUp, FolderModeSearchesOnlyTheFolderChosenAtCreation) {
  tBsaBuilder b(104, 0x7);
  b.addFile(QStringLiteral("strings"), QStringLiteral("a.strings"), "in strings");
  b.addFile(QStringLiteral("other"), QStringLiteral("b.strings"), "in other");
  const QByteArray bytes = b.build();
  QByteArray buf;

  auto bsa = openBytes(bytes, QStringLiteral("strings"));
  ASSERT_TRUE(
      bsa->getFile(QStringLiteral("other"), QStringLiteral("a"), QStringLiteral(".strings"), true, buf));
  EXPECT_EQ(buf, QByteArray("in strings"));
  EXPECT_FALSE(
      bsa->getFile(QStringLiteral("other"), QStringLiteral("b"), QStringLiteral(".strings"), true, buf));
  // Names are hashed as given: upper case is another name.
  EXPECT_FALSE(bsa->getFile(QString(), QStringLiteral("A"), QStringLiteral(".strings"), true, buf));
  // Found without its bytes when they are not wanted.
  EXPECT_TRUE(bsa->getFile(QString(), QStringLiteral("a"), QStringLiteral(".strings"), false, buf));
  EXPECT_TRUE(buf.isEmpty());

  // No folder with that hash exists, so bfHashFolder stays null and every look-up fails.
  auto none = openBytes(bytes, QStringLiteral("interface\\translations"));
  EXPECT_EQ(none->bfHashFolder, nullptr);
  EXPECT_FALSE(none->getFile(QString(), QStringLiteral("a"), QStringLiteral(".strings"), true, buf));
}

// Two records share one name and so one hash; the reader returns the one added later.
TEST(BsaLookUp, TwoRecordsWithOneHashGiveTheLaterBytes) {
  tBsaBuilder b(104, 0x3);
  b.addFile(QStringLiteral("strings"), QStringLiteral("x.strings"), "first");
  b.addFile(QStringLiteral("strings"), QStringLiteral("x.strings"), "second");
  QByteArray buf;
  ASSERT_TRUE(openBytes(b.build(), QStringLiteral("strings"))
                  ->getFile(QString(), QStringLiteral("x"), QStringLiteral(".strings"), true, buf));
  EXPECT_EQ(buf, QByteArray("second"));
}

TEST(BsaLookUp, DirectoryModeIgnoresCaseAndReadsNamesFromTheirBlock) {
  // Several folders, so that names read from the wrong place could not line up by chance.
  tBsaBuilder b(104, 0x3);
  b.addFile(QStringLiteral("Interface\\Translations"), QStringLiteral("MyMod_English.txt"), "en");
  b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.strings"), "st");
  b.addFile(QStringLiteral("Interface\\Translations"), QStringLiteral("MyMod_French.txt"), "fr");
  auto dir = openBytes(b.build(), QString());
  // Folder names are stored in lower case, but file names keep the case they were added with.
  ASSERT_EQ(dir->bfFolders.size(), 2);
  EXPECT_EQ(dir->bfFolders[0].Name, QStringLiteral("interface\\translations"));
  EXPECT_EQ(dir->bfFolders[0].Files[1].Name, QStringLiteral("MyMod_French.txt"));
  QByteArray buf;
  ASSERT_TRUE(dir->getFile(QStringLiteral("INTERFACE\\translations"), QStringLiteral("mymod_french"),
                           QStringLiteral(".txt"), true, buf));
  EXPECT_EQ(buf, QByteArray("fr"));
  ASSERT_TRUE(dir->getFile(QStringLiteral("strings"), QStringLiteral("MYMOD_ENGLISH"),
                           QStringLiteral(".strings"), true, buf));
  EXPECT_EQ(buf, QByteArray("st"));
  // A known name with the wrong extension still fails, because the extension is part of the match.
  EXPECT_FALSE(dir->getFile(QStringLiteral("strings"), QStringLiteral("mymod_english"),
                            QStringLiteral(".txt"), true, buf));
}

// The first call finds no file and leaves the pointer null. After the file is written, the same
// call with the same pointer opens it and succeeds.
TEST(BsaLookUp, AFailedOpenIsTriedAgainOnTheNextCall) {
  tTempArchive tmp;
  const QString path = tmp.dir.filePath(QStringLiteral("late.bsa"));
  std::unique_ptr<TbxBSAFile> bsa;
  QByteArray buf;
  EXPECT_FALSE(getBsaFile(bsa, buf, path, QStringLiteral("strings"), QStringLiteral("a"),
                          QStringLiteral(".strings"), true));
  EXPECT_EQ(bsa, nullptr);
  tBsaBuilder b;
  b.addFile(QStringLiteral("strings"), QStringLiteral("a.strings"), "now");
  tmp.write(b.build(), QStringLiteral("late.bsa"));
  ASSERT_TRUE(getBsaFile(bsa, buf, path, QStringLiteral("strings"), QStringLiteral("a"),
                         QStringLiteral(".strings"), true));
  EXPECT_EQ(buf, QByteArray("now"));
  EXPECT_NE(bsa, nullptr);
}

TEST(BsaLookUp, TheArchiveIsFoundInAnyLetterCase) {
  tTempArchive tmp;
  ASSERT_TRUE(QDir(tmp.dir.path()).mkdir(QStringLiteral("Data")));
  tBsaBuilder b;
  b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.strings"), "found");
  tmp.write(b.build(), QStringLiteral("Data/MyMod.BSA"));
  QByteArray buf;
  // The file on disk is Data/MyMod.BSA, and the lower-case path must still find it on a
  // case-sensitive file system.
  ASSERT_TRUE(lookUp(tmp.dir.filePath(QStringLiteral("data/mymod.bsa")), QStringLiteral("strings"),
                     QStringLiteral("mymod_english"), QStringLiteral(".strings"), buf));
  EXPECT_EQ(buf, QByteArray("found"));
}

// Counts what is read, to show that an entry comes straight from the file.
class tCountingBuffer : public QBuffer {
public:
  // Total of bytes handed out by reads; error returns are not counted.
  qint64 bytesRead = 0;

protected:
  qint64 readData(char *data, qint64 len) override {
    const qint64 n = QBuffer::readData(data, len);
    if (n > 0)
      bytesRead += n;
    return n;
  }
};

// Eight compressed entries of 200,000 bytes sit beside one small entry. Opening in folder mode
// must read under 200 bytes, and the look-up only the small entry's stored bytes plus 16.
TEST(BsaLookUp, OpeningReadsTheDirectoryAndALookUpOnlyItsEntry) {
  tBsaBuilder b(104, 0x7);
  for (int i = 0; i < 8; ++i)
    b.addFile(QStringLiteral("meshes"), QStringLiteral("big%1.nif").arg(i), patternBytes(200000, i), true);
  b.addFile(QStringLiteral("strings"), QStringLiteral("small.strings"), patternBytes(4000, 9));
  const QByteArray bytes = b.build();
  auto dev = std::make_unique<tCountingBuffer>();
  tCountingBuffer *counter = dev.get();
  dev->setData(bytes);
  // Unbuffered stops QIODevice reading ahead, so the count is what the reader asked for.
  dev->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  TbxBSAFile bsa(std::move(dev), QStringLiteral("t.bsa"), QStringLiteral("strings"));
  EXPECT_LT(counter->bytesRead, 200);
  QByteArray buf;
  ASSERT_TRUE(bsa.getFile(QString(), QStringLiteral("small"), QStringLiteral(".strings"), true, buf));
  EXPECT_EQ(buf, patternBytes(4000, 9));
  // files[8] is small.strings, the ninth file added.
  EXPECT_LT(counter->bytesRead, 200 + qint64(b.files[8].storedSize) + 16);
}

// ---------------------------------------------------------------------------------------------
// Damaged archives: each gives no entry, and each count or size is refused before anything
// of that size is allocated (the refusal is the read error, not a failed allocation or inflate).

struct rDamage {
  const char *what;
  std::function<void(QByteArray &, const tBsaBuilder &)> damage;
  // True when the reader's constructor must throw; false when it opens and getFile throws.
  bool failsAtOpen; // else the archive opens and the entry fails
};

TEST(BsaDamage, CountsOffsetsAndSizesAreCheckedBeforeUse) {
  // In these mutations, a folder record's +8 is its file count and +12 its block offset. A file
  // record's +8 is its stored size and +12 its data offset, and data + 6 is this entry's original
  // size.
  const QList<rDamage> cases = {
      {"folder count beyond the file",
       [](QByteArray &a, const tBsaBuilder &) {
         // folderCountPos is the header field the builder exposes; 0x7FFFFFFF records could never
         // fit in the file.
         tBsaBuilder::put32(a, tBsaBuilder::folderCountPos, 0x7FFFFFFF);
       },
       true},
      {"file count beyond the file",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.folderRecords[0] + 8, 0x10000000); },
       true},
      {"folder offset below the name length",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.folderRecords[0] + 12, 3); }, true},
      {"folder offset past the end",
       [](QByteArray &a, const tBsaBuilder &b) {
         tBsaBuilder::put32(a, b.folderRecords[0] + 12, 0xFFFFFFF0);
       },
       true},
      {"entry offset past the end",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.files[0].record + 12, 0xFFFFFF00); },
       false},
      {"entry size past the end",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.files[0].record + 8, 0x3FFFFFFF); },
       false},
      {"original size beyond any zlib ratio",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.files[0].data + 6, 0xFFFFFFF0); },
       false},
      {"stored size 4 with a non-zero original size",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.files[0].record + 8, 6 + 4); },
       false},
      {"compressed entry shorter than its original-size field",
       [](QByteArray &a, const tBsaBuilder &b) { tBsaBuilder::put32(a, b.files[0].record + 8, 6 + 2); },
       false},
      {"embedded name longer than the entry",
       [](QByteArray &a, const tBsaBuilder &b) { a[b.files[0].data] = char(0xFF); }, false},
  };
  // Each case starts from a fresh, sound, compressed archive with an embedded name and damages one
  // field.
  for (const rDamage &c : cases) {
    tBsaBuilder b(104, 0x107);
    const int f = b.addFile(QStringLiteral("strings"), QStringLiteral("a.strings"), patternBytes(200, 4));
    b.setEmbeddedName(f, "s\\a.s"); // 1 + 5 bytes in front of the original size
    QByteArray bytes = b.build();
    c.damage(bytes, b);
    SCOPED_TRACE(c.what);
    if (c.failsAtOpen) {
      EXPECT_THROW(openBytes(bytes, QStringLiteral("strings")), eReadError);
    } else {
      auto bsa = openBytes(bytes, QStringLiteral("strings"));
      QByteArray buf;
      EXPECT_THROW(bsa->getFile(QString(), QStringLiteral("a"), QStringLiteral(".strings"), true, buf),
                   eReadError);
    }
    // The same bytes read through getBsaFile from a file must give false and an empty buffer
    // instead of the exception.
    tTempArchive tmp;
    QByteArray buf;
    EXPECT_FALSE(lookUp(tmp.write(bytes), QStringLiteral("strings"), QStringLiteral("a"),
                        QStringLiteral(".strings"), buf));
    EXPECT_TRUE(buf.isEmpty());
  }
}

TEST(BsaDamage, OddEntriesAreHandledSoundly) {
  tBsaBuilder b(104, 0x7);
  // The entries are empty, short (claims 1001 bytes, its stream gives 1000), corrupt, and long
  // (claims 999, its stream gives 1000).
  const int empty = b.addFile(QStringLiteral("strings"), QStringLiteral("empty.strings"), QByteArray());
  const int shortOne =
      b.addFile(QStringLiteral("strings"), QStringLiteral("short.strings"), patternBytes(1000, 5));
  const int corrupt =
      b.addFile(QStringLiteral("strings"), QStringLiteral("corrupt.strings"), patternBytes(1000, 6));
  const int longOne =
      b.addFile(QStringLiteral("strings"), QStringLiteral("long.strings"), patternBytes(1000, 7));
  b.setOriginalSize(shortOne, 1001); // the stream ends before the claimed size
  b.setOriginalSize(longOne, 999);   // the stream holds more than the claimed size
  QByteArray bytes = b.build();
  // One byte, 10 bytes into the zlib stream (after the 4-byte size), is flipped with 0x55 to break
  // the stream.
  bytes[b.files[corrupt].data + 4 + 10] = char(bytes[b.files[corrupt].data + 4 + 10] ^ 0x55);
  // An empty entry: stored size 4 + the stream of nothing; then stored size 4 exactly.
  auto bsa = openBytes(bytes, QStringLiteral("strings"));
  QByteArray buf("stale");
  EXPECT_TRUE(bsa->getFile(QString(), QStringLiteral("empty"), QStringLiteral(".strings"), true, buf));
  EXPECT_TRUE(buf.isEmpty());
  // A stored size of 4 covers only the original-size field, which must still read as empty.
  tBsaBuilder::put32(bytes, b.files[empty].record + 8, 4);
  bsa = openBytes(bytes, QStringLiteral("strings"));
  EXPECT_TRUE(bsa->getFile(QString(), QStringLiteral("empty"), QStringLiteral(".strings"), true, buf));
  EXPECT_TRUE(buf.isEmpty());

  tTempArchive tmp;
  const QString path = tmp.write(bytes);
  // Short, corrupt and long entries all fail the same way, giving false and an empty buffer.
  for (const char *name : {"short", "corrupt", "long"}) {
    buf = "stale";
    EXPECT_FALSE(
        lookUp(path, QStringLiteral("strings"), QLatin1String(name), QStringLiteral(".strings"), buf))
        << name;
    EXPECT_TRUE(buf.isEmpty());
  }
}

TEST(BsaDamage, DirectoryModeChecksTheNameBlockAndTheTotalOfRecords) {
  tBsaBuilder b(104, 0x3);
  b.addFile(QStringLiteral("a"), QStringLiteral("x.txt"), "1");
  b.addFile(QStringLiteral("b"), QStringLiteral("y.txt"), "2");
  const QByteArray good = b.build();
  EXPECT_NO_THROW(openBytes(good, QString()));

  QByteArray hugeNames = good;
  // A name-block length of 0x7FFFFF00 is refused when the archive is opened in directory mode.
  tBsaBuilder::put32(hugeNames, tBsaBuilder::fileNameLengthPos, 0x7FFFFF00);
  EXPECT_THROW(openBytes(hugeNames, QString()), eReadError);

  // Names without their closing NUL inside the block.
  QByteArray unterminated = good;
  // "x.txt" and "y.txt" each take 6 bytes with their NUL, so offsets 5 and 11 are the two NULs;
  // replacing them leaves names with no end inside the block.
  unterminated[b.nameBlock + 5] = 'z';
  unterminated[b.nameBlock + 11] = 'z';
  EXPECT_THROW(openBytes(unterminated, QString()), eReadError);

  // Many folder records pointing at one block: each fits in the file on its own, together
  // they claim more file records than the file could hold. No file-name block, so that only
  // the total can refuse it.
  tBsaBuilder many(104, 0x1);
  for (int i = 0; i < 40; ++i)
    many.addFile(QStringLiteral("f%1").arg(i), QStringLiteral("n.txt"), "x");
  QByteArray repeated = many.build();
  // Each folder is given as many 16-byte file records as fit from the first folder's block (after
  // 8 bytes) to the end of the file.
  const quint32 perFolder = quint32((repeated.size() - many.folderBlocks[0] - 8) / 16);
  for (int i = 0; i < 40; ++i) {
    tBsaBuilder::put32(repeated, many.folderRecords[i] + 8, perFolder);
    tBsaBuilder::put32(repeated, many.folderRecords[i] + 12, quint32(many.folderBlocks[0]));
  }
  // One folder alone passes in folder mode. Directory mode adds up all 40 claims and must refuse
  // the total.
  EXPECT_NO_THROW(openBytes(repeated, QStringLiteral("f7"))); // one folder alone is readable
  EXPECT_THROW(openBytes(repeated, QString()), eReadError);
}

TEST(BsaDamage, EveryTruncationGivesNoEntryOrTheTrueBytes) {
  tBsaBuilder b(104, 0x107);
  b.addFile(QStringLiteral("strings"), QStringLiteral("a.strings"), patternBytes(300, 8));
  b.addFile(QStringLiteral("strings"), QStringLiteral("b.strings"), patternBytes(50, 9), true);
  const QByteArray full = b.build();
  // Every prefix, from empty to one byte short, in both modes: the reader may throw either error
  // or return false, but a true must come with exactly the 50 original bytes.
  for (qsizetype n = 0; n < full.size(); ++n) {
    const QByteArray cut = full.left(n);
    for (const QString &folder : {QStringLiteral("strings"), QString()}) {
      try {
        auto bsa = openBytes(cut, folder);
        QByteArray buf;
        if (bsa->getFile(QStringLiteral("strings"), QStringLiteral("b"), QStringLiteral(".strings"), true,
                         buf)) {
          EXPECT_EQ(buf, patternBytes(50, 9)) << n;
        }
      } catch (const eReadError &) {
      } catch (const eBsaError &) {
      }
    }
  }
}

namespace {

// Entries the archive lists whose bytes cannot serve: a compressed entry declaring 4 GB (over a
// stream of 2,000 bytes' worth), one whose zlib stream is broken, and two that fit.
struct rBadEntries {
  tBsaBuilder b{104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed};
  QByteArray bytes;
  // Entry 1 declares 0xFFFFFFFF bytes over 2000 'x's. Entry 2 has the first 4 bytes of its zlib
  // stream overwritten. Entries 0 and 3 are sound, at 5000 and 64 bytes.
  rBadEntries() {
    b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.strings"), patternBytes(5000, 1));
    b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.dlstrings"), QByteArray(2000, 'x'));
    b.setOriginalSize(1, 0xFFFFFFFFu);
    b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.ilstrings"), patternBytes(300, 2));
    b.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.txt"), patternBytes(64, 3), true);
    bytes = b.build();
    tBsaBuilder::put32(bytes, b.files[2].data + 4, 0xFFFFFFFFu); // the zlib header, after the size
  }
};

} // namespace

// An entry is bounded by what its reader can use before anything of its declared size is
// allocated; an entry that is beyond that, or damaged, is named in the archive's message for
// the caller to show. A missing entry has no message: the caller says what it lacks.
TEST(BsaDamage, AnEntryBeyondItsBoundOrDamagedIsNamedBeforeItIsInflated) {
  // These two texts build the messages: the size message gets the entry's path and its sizes, and
  // the read error is followed by the path.
  resList().setLines({"Fbk_ReadError=Read error.", "Fbk_FileTooLarge=%s holds %d bytes, at most %d."});
  tTempArchive tmp;
  rBadEntries bad;
  const QString path = tmp.write(bad.bytes);
  // The message names an entry by the archive's path, the folder and the name, joined with
  // backslashes, plus the extension.
  const QString entry = path + QStringLiteral("\\strings\\mymod_english");
  struct rCase {
    const char *ext;
    qint64 bound;
    QString message; // empty: read, or not in the archive
  };
  // A bound equal to the size reads, and one byte less gives the size message. The 4 GB claim
  // meets bsaEntryMaxBytes (67108864), the broken stream gives the read error, and the absent .esp
  // gives false with no message.
  const rCase cases[] = {
      {".strings", 5000, QString()},
      {".strings", 4999, entry + QStringLiteral(".strings holds 5000 bytes, at most 4999.")},
      {".dlstrings", bsaEntryMaxBytes,
       entry + QStringLiteral(".dlstrings holds 4294967295 bytes, at most 67108864.")},
      {".ilstrings", bsaEntryMaxBytes, QStringLiteral("Read error. ") + entry + QStringLiteral(".ilstrings")},
      {".txt", 64, QString()},
      {".txt", 63, entry + QStringLiteral(".txt holds 64 bytes, at most 63.")},
      {".esp", bsaEntryMaxBytes, QString()},
  };
  for (const rCase &c : cases) {
    const std::string what = std::string(c.ext) + " " + std::to_string(c.bound);
    std::unique_ptr<TbxBSAFile> bsa;
    QByteArray buf("stale");
    QString error("stale");
    const bool read = getBsaFile(bsa, buf, path, QStringLiteral("strings"), QStringLiteral("mymod_english"),
                                 QLatin1String(c.ext), true, &error, c.bound);
    EXPECT_EQ(error, c.message) << what;
    // A read succeeds only when no message is expected and the entry exists.
    EXPECT_EQ(read, c.message.isEmpty() && QLatin1String(c.ext) != QLatin1String(".esp")) << what;
    if (!read)
      EXPECT_TRUE(buf.isEmpty()) << what;
    // Asking whether the archive holds it reads nothing, so nothing can fail.
    EXPECT_EQ(getBsaFile(bsa, buf, path, QStringLiteral("strings"), QStringLiteral("mymod_english"),
                         QLatin1String(c.ext), false, &error, c.bound),
              QLatin1String(c.ext) != QLatin1String(".esp"))
        << what;
    EXPECT_TRUE(error.isEmpty()) << what;
  }
  // Puts back the UI texts replaced above so later tests see their usual strings.
  resetUiTexts();
}

// ---------------------------------------------------------------------------------------------
// Seeds of the archive fuzz target, written where scripts/fuzz looks for them.

TEST(FuzzSeeds, WriteArchiveSeeds) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_bsa");
  ASSERT_TRUE(QDir().mkpath(dir));
  QList<QByteArray> seeds;
  // Four flag sets times two versions give eight archives of three files each, with the second
  // file passed true.
  for (quint32 flags : {0x3u, 0x7u, 0x107u, 0x4u}) {
    for (quint32 version : {103u, 104u}) {
      tBsaBuilder b(version, flags);
      b.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_english.strings"), patternBytes(120, 1));
      b.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_english.dlstrings"), patternBytes(40, 2),
                true);
      b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("skyrim_english.txt"), "$a\tb\r\n");
      seeds << b.build();
    }
  }
  // The two hand-written archives follow as seeds 8 and 9.
  seeds << tBsaBuilder::fromHex(handRaw) << tBsaBuilder::fromHex(handPacked);
  {
    // An entry at the inflate ratio's bound: a few kilobytes stored, a thousand times that read.
    tBsaBuilder b(104, 0x7);
    // 32 MiB of zeros must compress to under 64 KiB, a ratio above 512.
    b.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_english.strings"),
              QByteArray(32 << 20, '\0'));
    seeds << b.build();
    EXPECT_LT(seeds.last().size(), 64 * 1024);
  }
  // Entries declaring 4 GB, with a broken stream, and an MCM text of more "$" lines than any
  // menu in a kilobyte.
  seeds << rBadEntries().bytes;
  {
    tBsaBuilder b(104, 0x7);
    QByteArray lines;
    // 270,000 lines of "$\t\n" make 810,000 bytes, which must compress to under 8 KiB.
    for (int i = 0; i < 270000; ++i)
      lines += "$\t\n";
    b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("skyrim_english.txt"), lines);
    seeds << b.build();
    EXPECT_LT(seeds.last().size(), 8 * 1024);
  }
  // Real archives join the seeds where the real files are there.
  if (testDataPresent())
    for (const char *real : {"tes4_data_sharing_name_test/share.bsa", "common_guess_test/tes4.bsa",
                             "tes4_invalid_test/invalid_exhausted.bsa"})
      seeds << readTestFile(bsaData(QLatin1String(real)));
  for (int i = 0; i < seeds.size(); ++i) {
    ASSERT_FALSE(seeds[i].isEmpty());
    // Seeds are named seed00, seed01 and so on. QSaveFile writes to a temporary file and replaces
    // the target only on commit, so no half-written seed is left behind.
    QSaveFile f(dir + QStringLiteral("/seed%1.bsa").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(seeds[i]);
    ASSERT_TRUE(f.commit());
  }
}
