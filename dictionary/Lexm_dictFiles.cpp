#include "dictionary/Lexm_dictFiles.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_textChunks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <new>

eDictWriteError::eDictWriteError(const QString &fileName, const QString &reason)
    : std::runtime_error((fileName + QStringLiteral(": ") + reason).toStdString()), why(reason) {}

namespace {

bool lessFull(const tSkyStr *a, const tSkyStr *b) {
  return cmpStringFull(a, b) < 0;
}

QString withoutFolder(const QString &fileName) {
  const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
  return fileName.mid(cut + 1);
}

int clampToInt(qsizetype v) {
  return v > INT_MAX ? INT_MAX : int(v);
}

struct rSortKey {
  quint32 hash;
  quint32 index;
};

// Stable sort of the keys by hash: three passes of 11 bits over a flat array, a few
// milliseconds for a whole cache where a comparison sort takes several times that.
void radixSortByHash(std::vector<rSortKey> &keys) {
  std::vector<rSortKey> tmp(keys.size());
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<size_t, 2049> pos{};
    for (const rSortKey &k : keys)
      ++pos[((k.hash >> shift) & 0x7FF) + 1];
    for (size_t d = 1; d < pos.size(); ++d)
      pos[d] += pos[d - 1];
    for (const rSortKey &k : keys)
      tmp[pos[(k.hash >> shift) & 0x7FF]++] = k;
    keys.swap(tmp);
  }
}

// Puts list into cmpStringFull order, stably. The source hash decides almost every
// comparison, so the keys are sorted by hash alone first and only the runs of equal hashes
// are ordered through the entries. Returns the hashes in the new order.
std::vector<quint32> sortFullStable(tSkyStrList &list) {
  std::vector<rSortKey> keys(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    keys[i] = {list[i]->hash, quint32(i)};
  radixSortByHash(keys);
  for (size_t a = 0; a < keys.size();) {
    size_t b = a + 1;
    while (b < keys.size() && keys[b].hash == keys[a].hash)
      ++b;
    if (b - a > 1)
      std::stable_sort(keys.begin() + qsizetype(a), keys.begin() + qsizetype(b),
                       [&](const rSortKey &x, const rSortKey &y) {
                         return cmpStringFull(list[x.index].get(), list[y.index].get()) < 0;
                       });
    a = b;
  }
  tSkyStrList sorted;
  sorted.reserve(list.size());
  std::vector<quint32> hashes;
  hashes.reserve(list.size());
  for (const rSortKey &k : keys) {
    sorted.push_back(std::move(list[k.index]));
    hashes.push_back(k.hash);
  }
  list.swap(sorted);
  return hashes;
}

std::vector<quint32> hashesOf(const tSkyStrList &list) {
  std::vector<quint32> h(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    h[i] = list[i]->hash;
  return h;
}

bool isSortedFull(const tSkyStrList &list, const std::vector<quint32> &h) {
  for (size_t i = 1; i < list.size(); ++i)
    if (h[i - 1] > h[i] || (h[i - 1] == h[i] && cmpStringFull(list[i - 1].get(), list[i].get()) > 0))
      return false;
  return true;
}

// Joins the entries just read to a list sorted by cmpStringFull. Sorting the new ones and
// merging keeps the load at n log n: inserting them one by one into the sorted vector would
// move the whole list for every record. The merge takes a list entry before an equal new
// one, and the stable sort keeps file order among new ones, so the entry that was there
// first (or read first) is the one that stays.
void mergeRead(tSkyStrList &list, tSkyStrList &fresh, bool promoteTranslated) {
  if (fresh.empty())
    return;
  std::vector<quint32> oldHash = hashesOf(list);
  if (!isSortedFull(list, oldHash))
    oldHash = sortFullStable(list);
  const std::vector<quint32> newHash = sortFullStable(fresh);

  tSkyStrList merged;
  merged.reserve(list.size() + fresh.size());
  quint32 lastHash = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < list.size() || j < fresh.size()) {
    bool takeOld = j == fresh.size();
    if (!takeOld && i < list.size())
      takeOld = oldHash[i] != newHash[j] ? oldHash[i] < newHash[j]
                                         : cmpStringFull(list[i].get(), fresh[j].get()) <= 0;
    if (takeOld) {
      lastHash = oldHash[i];
      merged.push_back(std::move(list[i++]));
      continue;
    }
    std::unique_ptr<tSkyStr> &sk = fresh[j];
    const quint32 h = newHash[j++];
    tSkyStr *kept = merged.empty() ? nullptr : merged.back().get();
    if (kept && lastHash == h && cmpStringFull(kept, sk.get()) == 0) {
      if (promoteTranslated && sk->has(sStrParam::translated)) {
        kept->sparams.include(sStrParam::translated);
        kept->sparams.exclude(sStrParam::incompleteTrans);
      }
      sk.reset();
      continue;
    }
    lastHash = h;
    merged.push_back(std::move(sk));
  }
  list.swap(merged);
  fresh.clear();
}

void mergeAll(tSkyStrLists &lists, std::array<tSkyStrList, 3> &fresh, bool promoteTranslated) {
  for (int t = 0; t < 3; ++t)
    mergeRead(lists[size_t(t)], fresh[size_t(t)], promoteTranslated);
}

// A record read, waiting in a batch to be hashed and made an entry.
struct rPendingEntry {
  QString source;
  QString trans;
  sStrParams status;
  quint8 listIndex = 0;
};

// The texts keep no trailing NULs, as the entry's setters would cut them.
void cutTrailingNuls(QString &s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).unicode() == 0)
    --n;
  // Cut by sharing: truncating a text that shares its block would copy it. The unit after
  // the cut is one of the NULs, so the text stays NUL-ended.
  if (n == 0)
    s.truncate(0);
  else if (n != s.size())
    s = sliceOfText(s, s.constData(), n);
}

// Records become entries a batch at a time: the hashes of a batch's texts are taken side by
// side (strHashes) while the texts just read are still in the processor's cache.
class tEntryBatch {
public:
  tEntryBatch(const rDictReadPlan &plan, std::array<tSkyStrList, 3> &fresh)
      : plan(plan), fresh(fresh),
        internal(plan.isCache ? sStrInternalParams{sStrInternalParam::isCache} : sStrInternalParams{}) {}

  void add(rDictRecord &rec, sStrParams status) {
    rPendingEntry &e = batch[n++];
    e.source = std::move(rec.source);
    e.trans = std::move(rec.trans);
    cutTrailingNuls(e.source);
    cutTrailingNuls(e.trans);
    e.status = status;
    e.listIndex = rec.listIndex;
    if (n == size)
      flush();
  }

  void flush() {
    std::array<QStringView, 2 * size> texts;
    std::array<quint32, 2 * size> hashes;
    for (size_t k = 0; k < n; ++k) {
      texts[2 * k] = batch[k].source;
      texts[2 * k + 1] = batch[k].trans;
    }
    strHashes(texts.data(), hashes.data(), qsizetype(2 * n));
    for (size_t k = 0; k < n; ++k) {
      rPendingEntry &e = batch[k];
      auto sk = std::make_unique<tSkyStr>(rHashedText{std::move(e.source), hashes[2 * k]},
                                          rHashedText{std::move(e.trans), hashes[2 * k + 1]}, e.listIndex,
                                          plan.id, 0, e.status, internal, plan.node);
      if (plan.initStrings) {
        sk->initSource();
        sk->initTrans();
      }
      fresh[e.listIndex].push_back(std::move(sk));
    }
    n = 0;
  }

private:
  static constexpr size_t size = 64;
  const rDictReadPlan &plan;
  std::array<tSkyStrList, 3> &fresh;
  const sStrInternalParams internal;
  std::array<rPendingEntry, size> batch;
  size_t n = 0;
};

// Reads the records into fresh; throws on damage, keeping what was read before.
void readRecords(tByteReader &reader, const rDictReadPlan &plan, std::array<tSkyStrList, 3> &fresh,
                 qint32 &count) {
  const bool user = plan.kind == tDictKind::user;
  const int progressStep = user ? 50 : 100;
  tEntryBatch entries(plan, fresh);
  tTextChunks chunks;
  tDictRecordReader records(reader, plan.kind, &chunks);
  rDictRecord rec;
  int progress = 0;
  try {
    while (records.next(rec)) {
      if (isOneCharEmpty(rec.source, rec.trans))
        continue;
      sStrParams status = sStrParams::fromBits(rec.status);
      if (user && !plan.includePartial && status.contains(sStrParam::incompleteTrans)) {
        if (++progress % progressStep == 0)
          host().setProgressPos(clampToInt(records.pos()));
        continue;
      }
      ++count;
      if ((status * plan.maskFlags).empty())
        status += plan.orFlags;
      entries.add(rec, status);
      if (++progress % progressStep == 0)
        host().setProgressPos(clampToInt(records.pos()));
    }
  } catch (...) {
    entries.flush();
    throw;
  }
  entries.flush();
}

// The file's bytes, or false when it does not exist. A file that exists but cannot be read
// throws, like the damage of its contents.
bool readWholeFile(const QString &fileName, QByteArray &bytes) {
  const QString path = resolvePathNoCase(fileName);
  if (!QFileInfo::exists(path))
    return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || QFileInfo(path).isDir())
    throw eDictWriteError(fileName, file.errorString());
  bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw eDictWriteError(fileName, file.errorString());
  return true;
}

void reportDictDamageOnce(const QString &fileName, const QString &text) {
  const QFileInfo info(resolvePathNoCase(fileName));
  // One arg() call: a name holding "%1" would take the numbers chained calls fill in.
  const QString stamp =
      QStringLiteral("%1|%2|%3")
          .arg(info.absoluteFilePath(), QString::number(info.size()),
               QString::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0));
  if (reportedDictDamage.contains(stamp))
    return;
  reportedDictDamage.append(stamp);
  addLog(text, true, mbOk);
}

// What is wrong with a user dictionary whose bytes did not read to their end.
QString userDictDamage(const QByteArray &bytes, tDictReadResult result) {
  if (result == tDictReadResult::damaged)
    return getRes(QStringLiteral("Fbk_VkbCut"));
  if (bytes.isEmpty())
    return getRes(QStringLiteral("Fbk_VkbEmpty"));
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; }))
    return getRes(QStringLiteral("Fbk_VkbZeros"));
  return getRes(QStringLiteral("Fbk_VkbNotVkb"));
}

// The readers' frame: a missing file is silent, and so is a cache that is not one (it is built
// again); a damaged or unreadable cache shows failureText. A user dictionary, the translator's
// own work, is named with what is wrong (reportDictDamageOnce). The progress bar ends at the
// file's size in every case.
bool readDictionaryFile(const QString &fileName, const rDictReadPlan &plan, tSkyStrLists &lists,
                        qint32 &count, const QString &failureText) {
  QByteArray bytes;
  tDictReadResult result = tDictReadResult::damaged;
  QString unreadable; // why the file itself could not be read
  try {
    if (!readWholeFile(fileName, bytes))
      return false;
    result = readDictionaryBytes(bytes, plan, lists, count);
  } catch (const eDictWriteError &e) {
    unreadable = openFailureCause(fileName, e.reason());
  } catch (const std::bad_alloc &) {
    unreadable = getRes(QStringLiteral("Fbk_EspNoMemory"));
  } catch (...) {
    result = tDictReadResult::damaged;
  }
  host().setProgressPos(clampToInt(bytes.size()));
  const bool ok = unreadable.isEmpty() && result == tDictReadResult::ok;
  if (plan.kind != tDictKind::user) {
    if (!ok && result != tDictReadResult::badMagic)
      addLog(failureText, true, mbOk);
    return ok;
  }
  if (result == tDictReadResult::noMemory)
    unreadable = getRes(QStringLiteral("Fbk_EspNoMemory"));
  if (!unreadable.isEmpty())
    reportDictDamageOnce(fileName, readFailureText(fileName, unreadable));
  else if (!ok)
    reportDictDamageOnce(fileName,
                         getResFmt(QStringLiteral("Fbk_VkbDamaged"), {fileName, userDictDamage(bytes, result)}));
  return ok;
}

void saveBytes(const QString &fileName, const QByteArray &bytes) {
  QString reason;
  if (!saveBytesAtomic(resolvePathNoCase(fileName), bytes, &reason))
    throw eDictWriteError(fileName, reason);
}

void appendVkbRecord(QByteArray &out, const tSkyStr *sk) {
  const sStrParams stored = sk->sparams - sStrParams{sStrParam::validated};
  appendDictRecord(out, tDictKind::user, sk->listIndex, stored.bits(), sk->gS, sk->gTrans);
}

} // namespace

// ---- names -----------------------------------------------------------------------------

QString dictionaryFileName(const QString &name, const QString &extension) {
  return QStringLiteral("%1_%2_%3.%4").arg(stripExtension(name), sourceLang, destLang, extension);
}

QString cacheFileName(const QString &name) {
  return joinFolder(cacheFolder, QStringLiteral("%1_%2_%3.cache").arg(name, sourceLang, destLang));
}

// ---- reading ---------------------------------------------------------------------------

void forgetDictDamageReports() {
  reportedDictDamage.clear();
}

tDictReadResult readDictionaryBytes(QByteArrayView bytes, const rDictReadPlan &plan, tSkyStrLists &lists,
                                    qint32 &count) {
  tByteReader reader(bytes.data(), bytes.size());
  if (bytes.size() < 4 || reader.u32() != dictMagicValue(plan.kind))
    return tDictReadResult::badMagic;
  host().setProgressMax(clampToInt(bytes.size()));

  std::array<tSkyStrList, 3> fresh;
  tDictReadResult result = tDictReadResult::ok;
  try {
    readRecords(reader, plan, fresh, count);
  } catch (const std::bad_alloc &) {
    result = tDictReadResult::noMemory; // the records read before stay
  } catch (...) {
    result = tDictReadResult::damaged; // a record that does not fit; the records before stay
  }
  try {
    mergeAll(lists, fresh, plan.promoteTranslated);
  } catch (const std::bad_alloc &) {
    result = tDictReadResult::noMemory;
  }
  return result;
}

bool loadCacheFile(const QString &fileName, tTreeNode node, quint32 id, qint32 &count) {
  rDictReadPlan plan;
  plan.kind = tDictKind::cache;
  plan.node = node;
  plan.id = id;
  return readDictionaryFile(fileName, plan, vocabLists, count,
                            getResFmt(QStringLiteral("FbK_CacheLoadError"), {withoutFolder(fileName)}));
}

bool loadVkbFile(tSkyStrLists &lists, const QString &fileName, tTreeNode node, quint32 id, qint32 &count,
                 sStrParams maskFlags, sStrParams orFlags, bool includePartial) {
  rDictReadPlan plan;
  plan.kind = tDictKind::user;
  plan.node = node;
  plan.id = id;
  plan.maskFlags = maskFlags;
  plan.orFlags = orFlags;
  plan.includePartial = includePartial;
  return readDictionaryFile(fileName, plan, lists, count, QString());
}

bool readVkbFile(tSkyStrLists &lists, const QString &fileName, quint32 id, qint32 &count,
                 sStrParams maskFlags, sStrParams orFlags, bool initStrings) {
  rDictReadPlan plan;
  plan.kind = tDictKind::user;
  plan.id = id;
  plan.maskFlags = maskFlags;
  plan.orFlags = orFlags;
  plan.isCache = false;
  plan.initStrings = initStrings;
  plan.promoteTranslated = true;
  return readDictionaryFile(fileName, plan, lists, count, QString());
}

// ---- writing ---------------------------------------------------------------------------

QByteArray buildCacheBytes(const tSkyStrLists &lists) {
  QByteArray out = dictMagicBytes(tDictKind::cache);
  for (const tSkyStrList &list : lists) {
    // The first entry of each cmpStringFull key, in list order: a stable sort of the
    // positions finds them without inserting into a scratch list one by one.
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lessFull(list[a].get(), list[b].get()); });
    std::vector<bool> first(list.size(), false);
    for (size_t k = 0; k < order.size(); ++k)
      if (k == 0 || cmpStringFull(list[order[k - 1]].get(), list[order[k]].get()) != 0)
        first[order[k]] = true;
    for (size_t i = 0; i < list.size(); ++i)
      if (first[i])
        appendDictRecord(out, tDictKind::cache, list[i]->listIndex, 0, list[i]->gS, list[i]->gTrans);
  }
  return out;
}

void writeCacheFile(const QString &fileName) {
  saveBytes(fileName, buildCacheBytes(vocabLists));
}

QByteArray buildVkbBytes(const tSkyStrRefLists &lists) {
  QByteArray out = dictMagicBytes(tDictKind::user);
  for (const tSkyStrRefs &list : lists)
    for (const tSkyStr *sk : list)
      appendVkbRecord(out, sk);
  return out;
}

QByteArray buildVkbBytes(const tSkyStrLists &lists) {
  QByteArray out = dictMagicBytes(tDictKind::user);
  for (const tSkyStrList &list : lists)
    for (const std::unique_ptr<tSkyStr> &sk : list)
      appendVkbRecord(out, sk.get());
  return out;
}

namespace {

// The entries of a list sorted by source hash and text whose source is sk's.
template <typename F> void forEqualSources(const tSkyStrList &list, const tSkyStr *sk, F take) {
  qsizetype index = 0;
  if (!findSorted(list, cmpHashSource, sk, index, true))
    return;
  for (size_t i = size_t(index); i < list.size() && cmpHashSource(list[i].get(), sk) == 0; ++i)
    take(list[i].get());
}

} // namespace

void addUserAlternatives(tSkyStrRefLists &lists, tSkyStr *sk) {
  if (!sk->has(sStrInternalParam::nTransUser) || sk->listIndex > 2)
    return;
  forEqualSources(vocabLists[sk->listIndex], sk, [&](tSkyStr *e) {
    e->sparams = {};
    lists[sk->listIndex].push_back(e);
  });
}

void addOwnUserAlternatives(tSkyStrRefLists &lists, tSkyStr *sk) {
  if (!sk->has(sStrInternalParam::nTransUser) || sk->listIndex > 2)
    return;
  forEqualSources(userDictAlternatives[sk->listIndex], sk,
                  [&](tSkyStr *e) { lists[sk->listIndex].push_back(e); });
}

void collectVkbEntries(tSkyStrRefLists &lists, bool withAlternatives, bool forXml) {
  for (tSkyStrRefs &l : lists)
    l.clear();
  const sStrParams wanted{sStrParam::translated, sStrParam::incompleteTrans, sStrParam::validated};
  for (const tSkyStrList &table : stringLists) {
    for (const std::unique_ptr<tSkyStr> &p : table) {
      tSkyStr *sk = p.get();
      if (sk->has(sStrInternalParam::nTransUser))
        sk->sInternalparams.exclude(sStrInternalParam::nTrans);
      if (sk->has(sStrInternalParam::isDeleted) || sk->has(sStrInternalParam::Warning) ||
          sk->has(sStrInternalParam::nTrans) || (!forXml && sk->has(sStrInternalParam::pexNoTrans)))
        continue;
      if ((sk->sparams * wanted).empty() || sk->listIndex > 2)
        continue;
      if (withAlternatives) {
        addUserAlternatives(lists, sk);
        if (!forXml)
          addOwnUserAlternatives(lists, sk);
      }
      lists[sk->listIndex].push_back(sk);
    }
  }
  // Gathered in the order the sorted insertion would have met them.
  for (tSkyStrRefs &l : lists)
    sortKeepingFirst(l, cmpStringFull);
}

namespace {

// The caller that takes the cause reports the failure once, naming the file itself.
void reportWriteError(const QString &message, const QString &reason, QString *errorText) {
  if (errorText)
    *errorText = reason;
  else
    addLog(message, true, mbOk);
}

} // namespace

bool saveVkbFile(const QString &fileName, bool withAlternatives, QString *errorText) {
  try {
    tSkyStrRefLists lists;
    collectVkbEntries(lists, withAlternatives);
    saveBytes(fileName, buildVkbBytes(lists));
  } catch (const eDictWriteError &e) {
    reportWriteError(e.message(), e.reason(), errorText);
    return false;
  } catch (const std::exception &e) {
    reportWriteError(QString::fromUtf8(e.what()), QString::fromUtf8(e.what()), errorText);
    return false;
  }
  isModified = false;
  return true;
}

bool writeVkbFile(const QString &fileName, QString *errorText) {
  try {
    saveBytes(fileName, buildVkbBytes(tempLists));
  } catch (const eDictWriteError &e) {
    reportWriteError(e.message(), e.reason(), errorText);
    return false;
  } catch (const std::exception &e) {
    reportWriteError(QString::fromUtf8(e.what()), QString::fromUtf8(e.what()), errorText);
    return false;
  }
  return true;
}
