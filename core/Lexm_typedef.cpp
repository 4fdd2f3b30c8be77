#include "core/Lexm_typedef.h"

#include "core/Lexm_espOrigin.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_slabPool.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_transScan.h"

#include <QSet>

#include <algorithm>

namespace {
// Never destroyed: entries in program-wide lists are freed during exit, in an order between
// files that nothing fixes.
constinit tSlabPool entrySlabPool(sizeof(tSkyStr));
// Trivially destructible as well: entries freed by a thread's exit handlers still find it.
constinit thread_local tSlabPool::tThreadCache entryCache;

tSkyStr::tTagScan scanTags(const QString &s) {
  return s.contains(QLatin1Char('<')) ? tSkyStr::tTagScan::some : tSkyStr::tTagScan::none;
}

QString withoutTrailingNuls(const QString &s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).unicode() == 0)
    --n;
  return n == s.size() ? s : s.left(n);
}

} // namespace

void *tSkyStr::operator new(std::size_t size) {
  if (LEXM_USE_SLABS && size == sizeof(tSkyStr))
    return entrySlabPool.allocate(entryCache);
  return ::operator new(size);
}

void tSkyStr::operator delete(void *p, std::size_t size) noexcept {
  if (LEXM_USE_SLABS && size == sizeof(tSkyStr))
    entrySlabPool.deallocate(entryCache, p);
  else
    ::operator delete(p);
}

std::size_t tSkyStr::liveEntries() {
  return entrySlabPool.liveCount();
}

void trimEntrySlabs() {
  entrySlabPool.trim();
  tSourceAnalysis::trim();
}

std::size_t tSkyStr::entrySlabs() {
  return entrySlabPool.slabCount() + tSourceAnalysis::slabCount();
}

tSkyStr::tSkyStr(const QString &sourceStr, const QString &destStr, int l, quint32 id, int ld, sStrParams sp,
                 sStrInternalParams spi, tTreeNode node, bool initStr)
    : sInternalparams(spi), id(id), LDResult(float(ld)),
      sparams(sp - sStrParams{sStrParam::deprecatedParam1}), listIndex(quint8(l)), pNode(node) {
  if (initStr) {
    setSource(sourceStr);
    setTrans(destStr);
  } else {
    setSourceLite(sourceStr);
    setTransLite(destStr);
  }
}

tSkyStr::tSkyStr(rHashedText source, rHashedText trans, int l, quint32 id, int ld, sStrParams sp,
                 sStrInternalParams spi, tTreeNode node)
    : gS(std::move(source.s)), gTrans(std::move(trans.s)), hash(source.hash), hashTrans(trans.hash),
      sInternalparams(spi), id(id), LDResult(float(ld)),
      sparams(sp - sStrParams{sStrParam::deprecatedParam1}), listIndex(quint8(l)),
      transTags(scanTags(gTrans)), pNode(node) {
  Q_ASSERT(hash == strHash(gS) && hashTrans == strHash(gTrans));
  // Read-only checks: the non-const back() would detach the text the caller shares.
  Q_ASSERT(!gS.endsWith(QChar(0)));
  Q_ASSERT(!gTrans.endsWith(QChar(0)));
}

void tSkyStr::setSourceLite(const QString &str) {
  gS = withoutTrailingNuls(str);
  hash = strHash(gS);
}

void tSkyStr::setTransLite(const QString &s) {
  gTrans = withoutTrailingNuls(s);
  hashTrans = strHash(gTrans);
  transTags = scanTags(gTrans);
}

void tSkyStr::setSource(const QString &str) {
  setSourceLite(str);
  initSource();
}

void tSkyStr::setTrans(const QString &s) {
  setTransLite(s);
  initTrans();
}

void tSkyStr::setTransHashed(const QString &s, quint32 sHash) {
  Q_ASSERT(sHash == strHash(s) && !s.endsWith(QChar(0)));
  gTrans = s;
  hashTrans = sHash;
  transTags = tTagScan::unknown;
  initTrans();
}

void tSkyStr::setTransOf(const tSkyStr &other) {
  gTrans = other.gTrans;
  hashTrans = other.hashTrans;
  transTags = other.transTags;
  initTrans();
}

void tSkyStr::setTransToSource() {
  gTrans = gS;
  hashTrans = hash;
  transTags = tTagScan::unknown;
  sInternalparams -= {sStrInternalParam::aliasError, sStrInternalParam::aliasOneWordError};
  sInternalparams.include(sStrInternalParam::isTransInitialized);
  checkStringIntegrity();
}

void tSkyStr::initStrings() {
  if (has(sStrInternalParam::isSourceInitialized) && has(sStrInternalParam::isTransInitialized))
    return;
  initSource();
  initTrans();
}

void tSkyStr::initSource() {
  // A source analysed again (an edited dictionary source) must not keep the words of its
  // earlier text.
  sInternalparams.exclude(sStrInternalParam::isOneWord);

  rParse r;
  parseTags(gS, nullptr, r);
  QString ld = std::move(r.sLD); // the source itself when it holds no tag
  if (r.sIsOneWord)
    sInternalparams.include(sStrInternalParam::isOneWord);
  sTagCount = r.sTagCount;
  sTagHash = r.sTagHash;

  const int table = listIndex < ldMaxLength.size() ? listIndex : 0;
  if (listIndex == 1) {
    for (QLatin1StringView brk : ldIgnoredBreaks)
      ld.remove(brk);
  }

  quint32 words[tWordHashes::capacity];
  int wordCount = 0;
  if (r.sIsOneWord)
    words[wordCount++] = strHash(r.sOneWord);
  else
    wordCount = splitWords(ld, words, 0);

  // Cut and lowered in a buffer kept for the next source, then stored in the entry's block.
  thread_local QString lowered;
  const qsizetype n = std::min<qsizetype>(ld.size(), ldMaxLength[table]);
  lowered.resize(n);
  std::copy_n(ld.constData(), n, lowered.data());
  ansiLowerInPlace(lowered);
  analysis.assign(lowered, words, wordCount);
  sInternalparams.include(sStrInternalParam::isSourceInitialized);
}

void tSkyStr::initTrans() {
  sInternalparams -= {sStrInternalParam::aliasError, sStrInternalParam::aliasOneWordError};
  if (transTags == tTagScan::unknown)
    transTags = scanTags(gTrans);
  Q_ASSERT(transTags == scanTags(gTrans));
  if (transTags == tTagScan::some) {
    rParse r;
    parseTags(gTrans, nullptr, r);
    if (r.sTagHash != sTagHash)
      checkAliases();
  }
  sInternalparams.include(sStrInternalParam::isTransInitialized);
  checkStringIntegrity();
}

void tSkyStr::checkAliases() {
  QStringList sourceTags;
  QStringList transTags;
  rParse r;
  parseTags(gS, &sourceTags, r);
  parseTags(gTrans, &transTags, r);

  // A translation tag matches a source tag of the same length whose ANSI lowering is equal.
  // The source's tags are folded once into a set: comparing every tag of the translation with
  // every tag of the source made a text of a few thousand tags take seconds. The lowering keeps
  // the length, so equal folded texts are exactly those pairs.
  QSet<QString> folded;
  folded.reserve(sourceTags.size());
  for (const QString &s : sourceTags)
    folded.insert(ansiLowerCase(s));
  for (const QString &t : transTags) {
    if (!folded.contains(ansiLowerCase(t))) {
      sInternalparams.include(sStrInternalParam::aliasError);
      break;
    }
  }
  if (has(sStrInternalParam::aliasError) && sourceTags.size() == 1 && transTags.size() == 1)
    sInternalparams.include(sStrInternalParam::aliasOneWordError);
}

void tSkyStr::checkStringIntegrity() {
  checkTransIntegrity(*this, nullptr);
}

void tSkyStr::resetStatus(sStrParams v1, sStrParams v2) {
  sparams = (sparams + v1) - v2 - sStrParams{sStrParam::translated};
  LDResult = 0;
  LDFound = 0;
  if (!sparams.contains(sStrParam::incompleteTrans))
    sInternalparams -= {sStrInternalParam::Warning, sStrInternalParam::bigWarning, sStrInternalParam::nTrans,
                        sStrInternalParam::nTransUser};
}

void tSkyStr::resetTrans() {
  LDResult = 99.0f;
  LDFound = 0;
  sparams.clear();
  setTrans(gS);
  sInternalparams -= {sStrInternalParam::Warning, sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
}

QString tSkyStr::getEspRef() const {
  if (!isEspAssigned())
    return QStringLiteral("EDID [Null]");
  return QStringLiteral("EDID [%1] %2 [Field: %3]")
      .arg(espRecordEdid(*esp.rec), espRecordName(*esp.rec), sigToString(espFieldSig(*esp.field)));
}

QString tSkyStr::getEdidName() const {
  return esp.rec ? espRecordEdid(*esp.rec) : QString();
}

void tWordHashes::assign(const quint32 *h, int n) {
  n = std::min(n, capacity);
  if (n <= 0) {
    release();
    return;
  }
  if (size() != n) {
    // h may point into the block being replaced.
    quint32 *fresh = new quint32[size_t(n) + 1];
    std::copy(h, h + n, fresh + 1);
    fresh[0] = quint32(n);
    release();
    block = fresh;
    return;
  }
  if (h != block + 1)
    std::copy(h, h + n, block + 1);
}

void tWordHashes::append(quint32 h) {
  const int n = size();
  if (n >= capacity)
    return;
  quint32 all[capacity];
  std::copy(begin(), end(), all);
  all[n] = h;
  assign(all, n + 1);
}

tSkyFolder::tSkyFolder(const QString &name, sFdrParams fp) : s(ansiLowerCase(name)), fparams(fp) {}

QString tSkyFolder::getAuthName() const {
  return fparams.contains(sFdrParam::fdrUser) ? authPrefixes[1] + s : s;
}
