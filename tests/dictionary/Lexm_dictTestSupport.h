/*
 * Provides what every dictionary test builds on: helpers that read and write whole files, turn hex
 * text into bytes, make string entries and put together dictionary file images, plus the DictTest
 * fixture. SetUp fills the globals that the dictionary code reads: UI lines, folders, the language
 * pair and the codepages. cachePath and userPath depend on those folders, so they only work after
 * SetUp has run. TearDown resets everything again so that no test sees another test's state.
 */
#pragma once
// Shared frame of the dictionary tests: fresh globals, UI texts whose lines show their
// arguments, a recording host and a program folder of its own with "Cache/" and
// "UserDictionary/".
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "dictionary/Lexm_dictFormat.h"
#include "support/Lexm_fakeHost.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace dicttest {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to a test.
inline QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opens and every byte is written; a short write counts as a failure.
inline bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Bytes from a hex string, blanks ignored.
inline QByteArray hex(const char *text) {
  // Example: hex("0a ff") gives the two bytes 0x0A and 0xFF.
  return QByteArray::fromHex(QByteArray(text).replace(' ', QByteArray()));
}

// Here the id comes last and defaults to 0, but it is passed to tSkyStr::init before the fixed 99;
// the folder pointer is null.
inline std::unique_ptr<tSkyStr> entry(const QString &source, const QString &trans, int listIndex = 0,
                                      sStrParams status = {}, sStrInternalParams internal = {},
                                      quint32 id = 0) {
  return tSkyStr::init(source, trans, listIndex, id, 99, status, internal, nullptr, false);
}

struct rRec {
  quint8 listIndex;
  quint8 status;
  QString source;
  QString trans;
};

// Writes the kind's magic bytes first, then the records in the order given, so an empty list
// yields only the magic.
inline QByteArray dictBytes(tDictKind kind, std::initializer_list<rRec> records) {
  QByteArray out = dictMagicBytes(kind);
  for (const rRec &r : records)
    appendDictRecord(out, kind, r.listIndex, r.status, r.source, r.trans);
  return out;
}

class DictTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    // Each line keeps its printf-style placeholders, so a logged or shown message contains its
    // arguments, for example "All: 3 not found of 5 (60.0%)".
    resList().setLines({
        "FbK_CacheLoadError=Cache load error: %s",
        "FbK_VKBLoadError=User dictionary load error",
        "FbK_CacheLoad=Loading dictionaries",
        "FbK_cachecount=Entries loaded: %d",
        "FbK_Init=Preparing",
        "Fbk_DirectTrans=Exact translation",
        "Fbk_TransResult=%s: %d not found of %d (%.1f%%)",
        "All=All",
        "Build_Cache=Building caches",
        "Fbk_BuildingCache=Building",
        "Fbk_ReadFile=Reading file",
        "Fbk_ReadBsa=Reading archive",
        "Fbk_FileTooLarge=%s holds %d bytes, at most %d.",
        "Fbk_MissingVocabStr=Missing tables of %s",
        "Fbk_CacheStrNoMatch=Strings without translation dropped",
        "Log_Count=Count %d",
        "Log_Size=Size %d",
        "Log_codepage=Codepage %s",
        "Fbk_ReadError=Read error",
        "Fbk_ReadFailed=Could not read %s: %s",
        "Fbk_EspNoMemory=no memory",
        "Fbk_VkbDamaged=User dictionary %s: %s",
        "Fbk_VkbCut=cut",
        "Fbk_VkbEmpty=empty",
        "Fbk_VkbZeros=zeros",
        "Fbk_VkbNotVkb=not a user dictionary",
        "Fbk_TransTooMuchText=%s: too much, %d left",
    });
    ASSERT_TRUE(tmp.isValid());
    // The trailing slash is needed because sub-folders and file names are appended without a
    // separator.
    appFolder = tmp.path() + u'/';
    cacheFolder = appFolder + QStringLiteral("Cache/");
    userDictFolder = appFolder + QStringLiteral("UserDictionary/");
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    ASSERT_TRUE(QDir().mkpath(userDictFolder));
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    codepageList = QStringList{QStringLiteral("english=1252"), QStringLiteral("french=1252")};
  }
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }

  QString cachePath(const QString &name) const {
    // For example, cachePath("game") gives "<tmp>/Cache/game_english_french.cache", which matches
    // the languages set in SetUp.
    return cacheFolder + name + QStringLiteral("_english_french.cache");
  }
  QString userPath(const QString &name) const {
    return userDictFolder + name + QStringLiteral("_english_french.vkb");
  }

  tFakeHost fakeHost;
  // QTemporaryDir deletes the folder and all its files when the fixture is destroyed.
  QTemporaryDir tmp;
};

} // namespace dicttest
