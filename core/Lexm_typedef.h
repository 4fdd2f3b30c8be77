#pragma once
// The string entry and the small records that travel with it.
#include "core/Lexm_enumSet.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

class trecord;
class tField;

// A row of a tree view (string list, vocabulary tree, plugin tree), opaque to the logic layer;
// each view maps it to its own model row.
using tTreeNode = void *;

// Status given by the translator; one byte in user dictionaries, so the ordinals are fixed.
enum class sStrParam : quint8 {
  translated = 0,
  sstrparam2 = 1,
  incompleteTrans = 2,
  validated = 3,
  deprecatedParam1 = 4,
  sstrparam3 = 5,
  sstrparam4 = 6,
  sstrparam5 = 7,
};
using sStrParams = tEnumSet<sStrParam, quint8>;

// Analysis and loader flags; never stored.
enum class sStrInternalParam : quint8 {
  matchedIDfound = 0,
  isDeleted,
  isOneWord,
  Warning,
  bigWarning,
  nTrans,
  nTransUser,
  isCache,
  bAssignedtoVocab,
  toLocalizedEsp,
  toLocalizedSharedID,
  isSourceInitialized,
  isTransInitialized,
  aliasError,
  aliasOneWordError,
  isOrphean,
  unAuthLineBreak,
  stringSizeError,
  stringCRError,
  altColor,
  pexNoTrans,
  pexWarn, // bit 21
};
using sStrInternalParams = tEnumSet<sStrInternalParam, quint32>;

// Word hashes of a source, kept inline: the heuristic compares them against tens of
// thousands of entries and must not touch the heap for it.
class tWordHashes {
public:
  static constexpr int capacity = 31;

  int size() const { return n; }
  int count() const { return n; }
  bool isEmpty() const { return n == 0; }
  bool isFull() const { return n >= capacity; }
  void clear() { n = 0; }
  // Beyond the capacity a hash is dropped; the word splitter never gets that far.
  void append(quint32 h) {
    if (n < capacity)
      v[n++] = h;
  }
  bool contains(quint32 h) const {
    for (int i = 0; i < n; ++i)
      if (v[i] == h)
        return true;
    return false;
  }
  quint32 operator[](int i) const { return v[i]; }
  const quint32 *begin() const { return v.data(); }
  const quint32 *end() const { return v.data() + n; }

private:
  std::array<quint32, capacity> v{};
  quint8 n = 0;
};

// The plugin record and field an entry came from; both empty for every other origin.
struct rEspPointer {
  trecord *rec = nullptr;
  tField *field = nullptr;
};

class tSkyStr {
public:
  // Full construction (initStr) analyses both texts; a light one only stores and hashes them.
  tSkyStr(const QString &sourceStr, const QString &destStr, int l, quint32 id, int ld, sStrParams sp,
          sStrInternalParams spi, tTreeNode node, bool initStr);
  static std::unique_ptr<tSkyStr> init(const QString &sourceStr, const QString &destStr, int l, quint32 id,
                                       int ld, sStrParams sp, sStrInternalParams spi, tTreeNode node,
                                       bool initStr) {
    return std::make_unique<tSkyStr>(sourceStr, destStr, l, id, ld, sp, spi, node, initStr);
  }

  QString gS;
  QString gTrans;
  quint32 id = 0;
  quint8 listIndex = 0;
  quint8 sTagCount = 0;
  float LDResult = 0;
  quint32 hash = 0;
  quint32 hashTrans = 0;
  qint32 SearchLDResult = 0;
  qint32 LDFound = 0;
  quint32 sTagHash = 0;
  tWordHashes aWords;
  tTreeNode pNode = nullptr;
  rEspPointer esp;
  sStrParams sparams;
  sStrInternalParams sInternalparams;
  QString sLD;

  void setSourceLite(const QString &str);
  void setTransLite(const QString &s);
  void setSource(const QString &str);
  void setTrans(const QString &s);
  void initStrings();
  void initSource();
  void initTrans();
  void checkAliases();
  void checkStringIntegrity();
  void resetStatus(sStrParams v1, sStrParams v2);
  void resetTrans();

  bool isEspAssigned() const { return esp.rec && esp.field; }
  QString getEspRef() const;
  QString getEdidName() const;

  bool has(sStrInternalParam p) const { return sInternalparams.contains(p); }
  bool has(sStrParam p) const { return sparams.contains(p); }
};

using tSkyStrList = std::vector<std::unique_ptr<tSkyStr>>;
using tSkyStrRefs = std::vector<tSkyStr *>;

enum class sFdrParam : quint8 { fdrUser = 0, fdrLoaded, fdrEmpty, fdrLocked };
using sFdrParams = tEnumSet<sFdrParam, quint8>;

// One dictionary file in the vocabulary tree.
class tSkyFolder {
public:
  tSkyFolder(const QString &s, sFdrParams fp); // the name is stored lower-cased

  QString s;
  qint32 id = 0;
  qint32 count = 0;
  sFdrParams fparams;

  QString getAuthName() const;
};

// Payload of a string-list row; the row does not own the entry.
struct TNodeData {
  explicit TNodeData(tSkyStr *pS) : s(pS) {}
  tSkyStr *s = nullptr;
};

// Payload of a vocabulary-tree row; the row owns its folder record.
struct TNodeDataFdr {
  explicit TNodeDataFdr(std::unique_ptr<tSkyFolder> pS) : s(std::move(pS)) {}
  std::unique_ptr<tSkyFolder> s;
};

// The string-table writer's note of a text already written.
struct tStringExport {
  tStringExport(qint32 i, qint32 p, tSkyStr *s) : id(i), pos(p), sk(s) {}
  qint32 id = 0;
  qint32 pos = 0;
  tSkyStr *sk = nullptr;
};

// Result of parseTags.
struct rParse {
  QString sLD;
  QString sTag;
  quint32 sTagHash = 0;
  quint8 sTagCount = 0;
  bool sIsOneWord = false;
  QString sOneWord;
};

// One word of the word statistics.
struct rStrSearch {
  bool banned = false;
  QString s;
  qint32 nb = 0;
};

// The last search-and-replace parameters.
struct rSearchData {
  QString s1;
  QString s2;
  qint32 mode1 = 0;
  qint32 mode2 = 0;
  bool caseSensitive = false;
};

// The string being edited, the one whose candidates are listed, and the plugin-tree row being edited.
struct rfocusedNode {
  tSkyStr *fstring = nullptr;
  tSkyStr *LDfstring = nullptr;
  QString bestLDString;
  tTreeNode editedEspNode = nullptr;
};

struct rwindowpos {
  qint32 width = 800;
  qint32 height = 600;
  qint32 top = 50;
  qint32 left = 50;
  qint32 Control1 = 300;
};
