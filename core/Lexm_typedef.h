#pragma once
// The string entry and the small records that travel with it.
#include "core/Lexm_enumSet.h"
#include "core/Lexm_sourceAnalysis.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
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

// A list of word hashes of its own (the word splitter's, for callers outside an entry; an
// entry keeps its hashes in its tSourceAnalysis), in one block of exactly its size.
class tWordHashes {
public:
  static constexpr int capacity = 31;

  tWordHashes() = default;
  tWordHashes(const tWordHashes &o) { assign(o.begin(), o.size()); }
  tWordHashes(tWordHashes &&o) noexcept : block(o.block) { o.block = nullptr; }
  tWordHashes &operator=(const tWordHashes &o) {
    if (this != &o)
      assign(o.begin(), o.size());
    return *this;
  }
  tWordHashes &operator=(tWordHashes &&o) noexcept {
    if (this != &o) {
      release();
      block = o.block;
      o.block = nullptr;
    }
    return *this;
  }
  ~tWordHashes() { release(); }

  int size() const { return block ? int(block[0]) : 0; }
  int count() const { return size(); }
  bool isEmpty() const { return !block; }
  bool isFull() const { return size() >= capacity; }
  void clear() { release(); }
  // Beyond the capacity a hash is dropped; the word splitter never gets that far. Each call
  // allocates: whole lists are given at once through assign.
  void append(quint32 h);
  // The list becomes the first min(n, capacity) hashes of h.
  void assign(const quint32 *h, int n);
  bool contains(quint32 h) const { return tWordSpan(begin(), size()).contains(h); }
  quint32 operator[](int i) const { return block[i + 1]; }
  const quint32 *begin() const { return block ? block + 1 : nullptr; }
  const quint32 *end() const { return block ? block + 1 + block[0] : nullptr; }

private:
  void release() {
    delete[] block;
    block = nullptr;
  }
  quint32 *block = nullptr; // the count, then the hashes; null while empty
};

// The plugin record and field an entry came from; both empty for every other origin.
struct rEspPointer {
  trecord *rec = nullptr;
  tField *field = nullptr;
};

// A text as the entry's setters keep it (no trailing NUL) with its strHash, for readers that
// cut and hash many texts at once.
struct rHashedText {
  QString s;
  quint32 hash = 0;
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
  // Entries are carved from slabs (core/Lexm_slabPool.h); unique_ptr frees them as usual.
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size) noexcept;
  // Entries now held, and the slabs that hold them and their source analyses.
  static std::size_t liveEntries();
  static std::size_t entrySlabs();

  // The light construction from texts already cut and hashed.
  tSkyStr(rHashedText source, rHashedText trans, int l, quint32 id, int ld, sStrParams sp,
          sStrInternalParams spi, tTreeNode node);

  // The fields that look-ups and a new translation read come first, within the entry's first
  // two cache lines; the analysis of the source comes last.
  QString gS;
  QString gTrans;
  quint32 hash = 0;
  quint32 hashTrans = 0;
  sStrInternalParams sInternalparams;
  quint32 id = 0;
  float LDResult = 0;
  qint32 LDFound = 0;
  quint32 sTagHash = 0;
  sStrParams sparams;
  quint8 listIndex = 0;
  quint8 sTagCount = 0;
  // Whether gTrans holds a '<' (then its tags are compared with the source's), as far as known:
  // every setter of gTrans keeps it, so that a translation taken from another entry is not
  // scanned again; a string given its own source leaves it open until it is needed.
  enum class tTagScan : quint8 { unknown, none, some };
  tTagScan transTags = tTagScan::unknown;
  rEspPointer esp;
  tTreeNode pNode = nullptr;
  // The comparison text (sLD) and the word hashes of the source (aWords): empty until
  // initSource runs (or a reader copies them from an entry of the same source).
  tSourceAnalysis analysis;
  // Never set by any operation; as a constant it costs no room in entries held by the
  // hundred thousand.
  static constexpr qint32 SearchLDResult = 0;

  void setSourceLite(const QString &str);
  void setTransLite(const QString &s);
  void setSource(const QString &str);
  void setTrans(const QString &s);
  // setTrans of a text that is already as the setters keep it, with its strHash (the
  // translation or source of another entry): nothing is cut or hashed again.
  void setTransHashed(const QString &s, quint32 sHash);
  // setTransHashed with the translation of another entry, whose tag scan is known too.
  void setTransOf(const tSkyStr &other);
  // The translation becomes the source itself: its tags are the source's, so nothing is
  // compared and no alias error can arise.
  void setTransToSource();
  void initStrings();
  void initSource();
  void initTrans();
  void checkAliases();
  void checkStringIntegrity();
  void resetStatus(sStrParams v1, sStrParams v2);
  void resetTrans();

  // Valid until the source is analysed again or the entry goes.
  QStringView sLD() const { return analysis.text(); }
  tWordSpan aWords() const { return analysis.words(); }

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
