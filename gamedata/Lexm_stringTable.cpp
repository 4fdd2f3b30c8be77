#include "gamedata/Lexm_stringTable.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_textChunks.h"
#include "gamedata/Lexm_espRecord.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const QString &dashLine() {
  static const QString line(41, u'-');
  return line;
}

quint32 le32At(const char *p) {
  return qFromLittleEndian<quint32>(p);
}

// The name without its folder; names from archives may still carry "\".
QString withoutFolder(const QString &name) {
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return name.mid(cut + 1);
}

// Entries of one table text hold one QString: comparing them needs no look at the characters.
bool sameText(const QString &a, const QString &b) {
  return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The analysis of a source another entry of the same table already made for the same text.
void copySourceAnalysis(tSkyStr &to, const tSkyStr &from) {
  to.analysis = from.analysis;
  to.sTagCount = from.sTagCount;
  to.sTagHash = from.sTagHash;
  to.sInternalparams.exclude(sStrInternalParam::isOneWord);
  if (from.has(sStrInternalParam::isOneWord))
    to.sInternalparams.include(sStrInternalParam::isOneWord);
  to.sInternalparams.include(sStrInternalParam::isSourceInitialized);
}

// Fully initialises e. analysed is the entry that last analysed e's table text, if any: its
// source analysis is copied instead of made again (a damaged table may point thousands of
// entries at one long text), and e becomes the one to copy from next. The analysis depends
// on the text and the table kind only; a holder whose text has changed since is passed by.
void initShared(tSkyStr &e, tSkyStr *&analysed) {
  if (analysed && analysed != &e && analysed->has(sStrInternalParam::isSourceInitialized) &&
      analysed->listIndex == e.listIndex && sameText(analysed->gS, e.gS)) {
    copySourceAnalysis(e, *analysed);
    e.initTrans();
  } else {
    e.initStrings();
  }
  analysed = &e;
}

// e takes the text of the table's entry; the plugin strings after it with the same ID give
// their fields to it. analysed as for initShared.
void takeText(tSkyStrList &list, size_t index, const tSkyStr &fromTable, tSkyStr *&analysed) {
  tSkyStr *e = list[index].get();
  // The entry may have been analysed for another text already (an ID given twice, an orphan
  // matched again): a changed text is analysed again. The table's text is cut and hashed
  // already, and shared with the other entries of its offset.
  if (!sameText(e->gS, fromTable.gS)) {
    e->gS = fromTable.gS;
    e->hash = fromTable.hash;
    e->sInternalparams -= {sStrInternalParam::isSourceInitialized, sStrInternalParam::isTransInitialized};
  }
  if (!e->has(sStrInternalParam::isSourceInitialized) || !e->has(sStrInternalParam::isTransInitialized))
    initShared(*e, analysed);
  e->sInternalparams.include(sStrInternalParam::toLocalizedEsp);
  for (size_t j = index + 1; j < list.size() && list[j]->id == e->id; ++j) {
    tSkyStr *other = list[j].get();
    other->sInternalparams.include(sStrInternalParam::isDeleted);
    if (other->esp.field)
      other->esp.field->sk = e;
    e->sInternalparams.include(sStrInternalParam::toLocalizedSharedID);
  }
}

void makeOrphan(tSkyStr &sk, tSkyStr *&analysed) {
  sk.sInternalparams.include(sStrInternalParam::isOrphean);
  initShared(sk, analysed);
}

// Sorts by unsigned ID and keeps the order of equal IDs. The keys are sorted apart from the
// entries: comparing through a large list of scattered entries costs a cache miss per look.
void sortById(tSkyStrList &list) {
  std::vector<std::pair<quint32, size_t>> keys(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    keys[i] = {list[i]->id, i};
  std::sort(keys.begin(), keys.end());
  tSkyStrList sorted;
  sorted.reserve(list.size());
  for (const auto &k : keys)
    sorted.push_back(std::move(list[k.second]));
  list.swap(sorted);
}

// matchStringById over a whole table. Orphans wait aside and join the list in one merge at
// the end: inserting each into a large sorted vector made a table of unknown IDs quadratic.
// Until then a later entry of the same ID finds its orphan, as it would in the list.
class tIdMatcher {
public:
  explicit tIdMatcher(tSkyStrList &list) : list(list) {}

  // analysed as for initShared.
  bool match(std::unique_ptr<tSkyStr> sk, tSkyStr *&analysed) {
    qsizetype index = 0;
    if (findSorted(list, cmpId, sk.get(), index, true)) {
      takeText(list, size_t(index), *sk, analysed);
      return true;
    }
    if (const auto waiting = orphanById.find(sk->id); waiting != orphanById.end()) {
      takeText(orphans, waiting->second, *sk, analysed);
      return true;
    }
    if (!keepOrphanStrings)
      return false;
    makeOrphan(*sk, analysed);
    orphanById.emplace(sk->id, orphans.size());
    orphans.push_back(std::move(sk));
    return false;
  }

  // Puts the orphans into the list at their sorted places.
  void finish() {
    if (orphans.empty())
      return;
    sortById(orphans);
    tSkyStrList merged;
    merged.reserve(list.size() + orphans.size());
    std::merge(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
               std::make_move_iterator(orphans.begin()), std::make_move_iterator(orphans.end()),
               std::back_inserter(merged), [](const auto &a, const auto &b) { return a->id < b->id; });
    list.swap(merged);
    orphans.clear();
    orphanById.clear();
  }

private:
  tSkyStrList &list;
  tSkyStrList orphans; // in table order; each ID once
  std::unordered_map<quint32, size_t> orphanById;
};

// analysed: the entry that last analysed sk's table text (see initShared).
int mergeEntry(std::unique_ptr<tSkyStr> sk, tSkyStrList &list, int mergeMode, tIdMatcher &matcher,
               tSkyStr *&analysed) {
  switch (mergeMode) {
  case mergeAdd:
    list.push_back(std::move(sk));
    return 0;
  case mergeInitAdd:
    initShared(*sk, analysed);
    list.push_back(std::move(sk));
    return 0;
  case mergeMatchById:
    return matcher.match(std::move(sk), analysed) ? 0 : 1;
  case mergeSetTrans:
    setTransById(std::move(sk), list);
    return 0;
  default:
    // No caller passes another mode; the entry joins nothing.
    return 0;
  }
}

// The texts of one table, each decoded and hashed once: directory entries that give one offset
// share its text (a written table shares equal texts; a damaged one may point thousands of
// entries at one long text). Texts are hashed a batch at a time (hashPending), from their
// stored bytes where the page is single-byte. In a single-byte page the whole data block is
// decoded once, at the first text, and each text is a slice of it: one allocation instead of
// one per text, and texts that overlap (a damaged directory) cost nothing more. The block
// lives while any entry holds one of its texts. Other pages decode text by text. Texts that
// may overlap one decoded before share a budget (stringTableOverlapBudget): decoding a
// multi-byte page's block once and slicing it would not do, as an offset inside a character
// decodes differently from the character.
class tTableTexts {
public:
  struct rText {
    qsizetype blockAt = -1; // where its slice starts in the block; else -1 - its index in owned
    qsizetype size = 0;
    quint32 hash = 0;
    bool repaired = false;       // cut or emptied by stringTableText or the overlap budget
    bool undecoded = false;      // its decode replaced bytes: they are in undecodedBytes
    tSkyStr *analysed = nullptr; // an entry that holds the text with its source analysed
  };

  tTableTexts(QByteArrayView table, qint64 dataStart, int listIndex, const rCodepage &codepage)
      : table(table), dataStart(dataStart), listIndex(listIndex), codepage(codepage), decoder(codepage),
        lowByte(decoder.hashBytes()), overlapLeft(stringTableOverlapBudget * (table.size() - dataStart)) {}

  // At most one text per directory entry.
  void reserve(quint32 count) {
    texts.reserve(count);
    rising.reserve(count);
  }

  // The index of the text at offset, decoded now when it is the first entry to give that
  // offset. Indexes stay valid while texts are added; references do not.
  quint32 at(quint32 offset) {
    if (rising.empty() || offset > rising.back().first) {
      decode(offset);
      rising.emplace_back(offset, quint32(texts.size() - 1));
      return rising.back().second;
    }
    const auto it = std::lower_bound(rising.begin(), rising.end(), std::pair(offset, quint32(0)));
    if (it != rising.end() && it->first == offset)
      return it->second;
    if (const auto other = others.find(offset); other != others.end())
      return other->second;
    decode(offset);
    others.emplace(offset, quint32(texts.size() - 1));
    return quint32(texts.size() - 1);
  }
  rText &operator[](quint32 index) { return texts[index]; }
  // The stored bytes of a text whose decode replaced some (one copy, shared by its entries).
  const QByteArray &undecodedBytes(quint32 index) const { return undecoded.at(index); }

  // Hands out the texts of one batch of entries: every entry of one offset gets the same data.
  class tBatch {
  public:
    tBatch(const tTableTexts &texts, qsizetype count) : texts(texts), slices(texts.block, count) {}
    rHashedText text(const rText &t) {
      if (t.blockAt < 0)
        return {texts.owned[size_t(-1 - t.blockAt)], t.hash};
      return {slices.take(texts.block.constData() + t.blockAt, t.size), t.hash};
    }

  private:
    const tTableTexts &texts;
    tSliceBatch slices;
  };

  // Hashes the texts decoded since the last call.
  void hashPending() {
    const size_t from = texts.size() - (lowByte ? pendingBytes.size() : pendingViews.size());
    if (lowByte) {
      hashes.resize(pendingBytes.size());
      strHashesOfBytes(pendingBytes.data(), lowByte, hashes.data(), qsizetype(pendingBytes.size()));
    } else {
      hashes.resize(pendingViews.size());
      strHashes(pendingViews.data(), hashes.data(), qsizetype(pendingViews.size()));
    }
    for (size_t i = 0; i < hashes.size(); ++i)
      texts[from + i].hash = hashes[i];
    pendingBytes.clear();
    pendingViews.clear();
  }

private:
  void decode(quint32 offset) {
    rText t;
    QByteArrayView bytes = stringTableText(table, dataStart, offset, listIndex, &t.repaired);
    // The entries keep no trailing NULs (a DLSTRINGS length may count more than one). A NUL
    // byte is U+0000 in every page and never part of another character, so cutting the bytes
    // cuts the same units as cutting the text.
    // A text cut by the overlap budget may end on NULs of its own middle: they go as well, or
    // the text would lose them at its next read.
    bytes = withoutTrailingNuls(withinBudget(offset, withoutTrailingNuls(bytes), t));
    t.size = bytes.size();
    // A text is kept only with its place in the pending hashes.
    roomForOne(texts);
    if (lowByte) {
      roomForOne(pendingBytes);
      if (!placeInBlock(bytes, t))
        own(decoder.decode(bytes.data(), bytes.size()), t);
      pendingBytes.push_back(bytes);
    } else {
      roomForOne(pendingViews);
      own(decoder.decode(bytes.data(), bytes.size()), t);
      pendingViews.push_back(owned.back());
    }
    noteUndecoded(bytes, t);
    texts.push_back(t);
  }

  static QByteArrayView withoutTrailingNuls(QByteArrayView bytes) {
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == 0)
      --n;
    return bytes.first(n);
  }

  // The text's bytes, cut to what is left of the budget when they start before the end of a
  // text decoded before. A text that starts past every text before it overlaps none of them,
  // and all such texts together fit in the data block: they cost the budget nothing.
  QByteArrayView withinBudget(quint32 offset, QByteArrayView bytes, rText &t) {
    if (qint64(offset) < decodedEnd && bytes.size() > overlapLeft) {
      bytes.truncate(overlapLeft);
      t.repaired = true;
    }
    if (qint64(offset) < decodedEnd)
      overlapLeft -= bytes.size();
    if (!bytes.isEmpty())
      decodedEnd = std::max<qint64>(decodedEnd, bytes.data() + bytes.size() - (table.data() + dataStart));
    return bytes;
  }

  // A block without U+FFFD has no slice that holds one: slices are not looked at again.
  void noteUndecoded(QByteArrayView bytes, rText &t) {
    if (t.blockAt >= 0 && !blockHasReplacement)
      return;
    const QStringView text = t.blockAt >= 0 ? QStringView(block).mid(t.blockAt, t.size)
                                            : QStringView(owned[size_t(-1 - t.blockAt)]);
    if (!decodeReplacedBytes(text, bytes, codepage))
      return;
    undecoded.emplace(quint32(texts.size()), bytes.toByteArray());
    t.undecoded = true;
  }

  // Room for one more element made ahead (growing as push_back would), so that the push
  // that follows cannot fail.
  template <typename T> static void roomForOne(std::vector<T> &v) {
    if (v.size() == v.capacity())
      v.reserve(std::max<size_t>(16, 2 * v.capacity()));
  }

  void own(QString text, rText &t) {
    t.blockAt = -1 - qsizetype(owned.size());
    owned.push_back(std::move(text));
  }

  // Where bytes (inside the data block) lie in the decoded block, decoded at the first text.
  // A QString's text is followed by a NUL unit (utf16() promises it): false for a text that
  // a damaged length prefix cuts before some other byte, which gets a decode of its own.
  bool placeInBlock(QByteArrayView bytes, rText &t) {
    if (bytes.isEmpty())
      return false;
    const char *blockBytes = table.data() + dataStart;
    if (block.isNull()) {
      const qsizetype n = table.size() - dataStart;
      QString decoded(n + 1, Qt::Uninitialized);
      char16_t *units = reinterpret_cast<char16_t *>(decoded.data());
      decoder.decodeSingleByteInto(blockBytes, n, units);
      units[n] = 0;
      blockHasReplacement = QStringView(units, n).contains(QChar(0xFFFD));
      block = std::move(decoded);
    }
    const char *end = bytes.data() + bytes.size();
    if (end != table.data() + table.size() && *end != 0)
      return false;
    t.blockAt = bytes.data() - blockBytes;
    return true;
  }

  QByteArrayView table;
  qint64 dataStart;
  int listIndex;
  rCodepage codepage;
  tTextDecoder decoder;
  const uchar *lowByte;
  qint64 overlapLeft;    // bytes that texts starting before decodedEnd may still take
  qint64 decodedEnd = 0; // in the data block, the end of the texts decoded so far
  QString block;         // single-byte pages: the data block decoded, and a NUL unit after it
  bool blockHasReplacement = false;
  std::unordered_map<quint32, QByteArray> undecoded; // by text index
  std::vector<QString> owned;                        // the texts that are not slices of the block
  std::vector<rText> texts;
  std::vector<std::pair<quint32, quint32>> rising; // offsets above all before: (offset, text)
  std::unordered_map<quint32, quint32> others;     // the other offsets met
  std::vector<QByteArrayView> pendingBytes;
  std::vector<QStringView> pendingViews;
  std::vector<quint32> hashes;
};

// The memory of a batch of entries, taken before the batch's texts are hashed and fetched
// into the cache meanwhile: the entries are written to memory nobody touched lately, and
// their stores stalled on it one cache line at a time. Memory that could not be had now is
// asked for again when its entry is made, so that a failure comes after the entries before
// it were merged. Slots not used are given back.
class tEntryMemory {
public:
  static constexpr quint32 capacity = 32;

  explicit tEntryMemory(quint32 n) {
    try {
      for (; taken < std::min(n, capacity); ++taken) {
        slot[taken] = tSkyStr::operator new(sizeof(tSkyStr));
        for (std::size_t line = 0; line < sizeof(tSkyStr); line += 64)
          __builtin_prefetch(static_cast<char *>(slot[taken]) + line, 1);
      }
    } catch (const std::bad_alloc &) {
    }
  }
  ~tEntryMemory() {
    for (quint32 k = used; k < taken; ++k)
      tSkyStr::operator delete(slot[k], sizeof(tSkyStr));
  }
  tEntryMemory(const tEntryMemory &) = delete;
  tEntryMemory &operator=(const tEntryMemory &) = delete;

  template <typename... Args> std::unique_ptr<tSkyStr> make(Args &&...args) {
    if (used == taken)
      return std::make_unique<tSkyStr>(std::forward<Args>(args)...);
    // The slot stays this batch's until the entry stands, so a throwing constructor leaks
    // nothing; the entry is freed through tSkyStr's own delete, which gives slab memory back.
    auto *e = ::new (slot[used]) tSkyStr(std::forward<Args>(args)...);
    ++used;
    return std::unique_ptr<tSkyStr>(e);
  }

private:
  void *slot[capacity] = {};
  quint32 taken = 0;
  quint32 used = 0;
};

struct rParseResult {
  int orphans = 0;
  int repaired = 0;
};

void parseEntries(QByteArrayView table, tSkyStrList &list, int mergeMode, quint32 idOffset, int listIndex,
                  int ld, const rCodepage &codepage, rParseResult &result) {
  tByteReader reader(table.data(), table.size());
  const quint32 count = reader.u32();
  const quint32 dataSize = reader.u32();
  addLog(getResFmt(QStringLiteral("Log_Count"), {count}));
  addLog(getResFmt(QStringLiteral("Log_Size"), {dataSize}));
  addLog(getResFmt(QStringLiteral("Log_codepage"), {codepage.s}));

  // The count is checked against the bytes present before anything is sized by it.
  const char *directory = reader.take(qsizetype(count) * stringTableDirEntrySize);
  const qint64 dataStart = reader.pos();

  host().setProgressMax(int(count));
  if (mergeMode == mergeAdd || mergeMode == mergeInitAdd)
    list.reserve(list.size() + count);
  tIdMatcher matcher(list);
  tTableTexts texts(table, dataStart, listIndex, codepage);
  texts.reserve(count);
  const quint32 noTransHash = strHash(QString());
  // The texts of a file to translate keep bytes their decode replaced, for the export; a
  // dictionary's texts and a table read as translations are never written back as sources.
  const bool keepUndecoded = ld != 0 && mergeMode != mergeSetTrans;
  // What the entries may still stand for (stringTableShareBudget), drawn in directory order.
  qint64 shareLeft = std::max(stringTableShareFloor, stringTableShareBudget * qint64(table.size()));
  tSkyStr *emptiedAnalysed = nullptr; // the entries past the bound share the empty text's analysis
  // Texts are decoded a batch ahead so that their hashes are taken side by side; the entries
  // are still made and merged one by one in table order. A failure while decoding a batch
  // (memory exhausted) comes after the texts decoded before it are merged, as without batches.
  constexpr quint32 batch = 32;
  std::array<quint32, batch> batchTexts{};
  try {
    for (quint32 first = 0; first < count; first += batch) {
      const quint32 n = std::min(batch, count - first);
      quint32 ready = 0;
      std::exception_ptr failure;
      try {
        for (; ready < n; ++ready)
          batchTexts[ready] =
              texts.at(le32At(directory + qsizetype(first + ready) * stringTableDirEntrySize + 4));
      } catch (...) {
        failure = std::current_exception();
      }
      tEntryMemory memory(ready);
      texts.hashPending();
      tTableTexts::tBatch batchOut(texts, ready);
      for (quint32 k = 0; k < ready; ++k) {
        const quint32 i = first + k;
        stepProgress(int(i), progressInterval);
        tTableTexts::rText &t = texts[batchTexts[k]];
        const bool overBound = t.size > shareLeft;
        if (!overBound)
          shareLeft -= t.size;
        if (t.repaired || overBound)
          ++result.repaired;
        auto sk = memory.make(overBound ? rHashedText{QString(), noTransHash} : batchOut.text(t),
                              rHashedText{QString(), noTransHash}, listIndex,
                              le32At(directory + qsizetype(i) * stringTableDirEntrySize) + idOffset, ld,
                              sStrParams{}, sStrInternalParams{}, nullptr);
        if (t.undecoded && keepUndecoded && !overBound)
          undecodedTexts.add(listIndex, sk->id, sk->gS, texts.undecodedBytes(batchTexts[k]), codepage);
        result.orphans +=
            mergeEntry(std::move(sk), list, mergeMode, matcher, overBound ? emptiedAnalysed : t.analysed);
      }
      if (failure)
        std::rethrow_exception(failure);
    }
  } catch (...) {
    matcher.finish(); // what was merged stays merged
    throw;
  }
  matcher.finish();
}

// A file that could not be opened, read or saved; the message is the platform's, as for any
// other file the system fails to open.
class eFileError : public std::runtime_error {
public:
  eFileError(const QString &fileName, const QString &reason)
      : std::runtime_error((fileName + QStringLiteral(": ") + reason).toStdString()), why(reason) {}
  // The platform's word alone, for a message that names the file itself.
  const QString &reason() const { return why; }

private:
  QString why;
};

// The message of a failed read or write: a UI text for our own errors, the platform's for a
// file that failed; anything else is the fallback text.
QString failureText(const std::exception &e, const QString &fallbackKey) {
  if (const auto *ui = dynamic_cast<const eUiTextError *>(&e))
    return getRes(ui->textKey());
  if (dynamic_cast<const eFileError *>(&e))
    return QString::fromUtf8(e.what());
  return fallbackKey.isEmpty() ? QString::fromUtf8(e.what()) : getRes(fallbackKey);
}

// For each entry of list, the index of the first entry whose translation cmpExportTrans
// calls equal (itself when none comes before it): the entries that share one written text.
// The keys are sorted by hash, and only a run of equal hashes by text, so this stays
// n log n even when every text has the same hash: the hash ignores each character's high
// byte, so texts in CJK scripts collide by the thousand.
std::vector<quint32> firstOfEqualTranslation(const tSkyStrList &list) {
  const size_t n = list.size();
  std::vector<std::pair<quint32, quint32>> keys(n); // translation hash, index
  for (size_t i = 0; i < n; ++i)
    keys[i] = {list[i]->hashTrans, quint32(i)};
  std::sort(keys.begin(), keys.end());
  auto textOf = [&](size_t k) { return list[keys[k].second].get(); };
  std::vector<quint32> first(n);
  for (size_t run = 0; run < n;) {
    size_t end = run + 1;
    while (end < n && keys[end].first == keys[run].first)
      ++end;
    // Stable: equal texts stay in index order, so the first of each group is the earliest.
    if (end - run > 1)
      std::stable_sort(keys.begin() + qsizetype(run), keys.begin() + qsizetype(end),
                       [&](const auto &a, const auto &b) {
                         return cmpTransText(list[a.second].get(), list[b.second].get()) < 0;
                       });
    for (size_t group = run; group < end;) {
      size_t next = group + 1;
      while (next < end && cmpTransText(textOf(next), textOf(group)) == 0)
        ++next;
      for (size_t k = group; k < next; ++k)
        first[keys[k].second] = keys[group].second;
      group = next;
    }
    run = end;
  }
  return first;
}

int readTable(const QString &name, const QByteArray *buffer, tSkyStrList &list, int mergeMode,
              quint32 idOffset, int listIndex, int ld, bool forceUtf8Load, QString *shownName) {
  try {
    const rCodepage codepage = getCodepage(name, codepageList, forceUtf8Load);
    const QString shown = withoutFolder(name);
    if (shownName)
      *shownName = shown;
    addLog(shown);

    QByteArray fileBytes;
    if (!buffer) {
      QFile file(resolvePathNoCase(name));
      if (!file.open(QIODevice::ReadOnly))
        throw eFileError(name, file.errorString());
      fileBytes = file.readAll();
      if (file.error() != QFileDevice::NoError)
        throw eFileError(name, file.errorString());
      buffer = &fileBytes;
    }
    if (buffer->isEmpty())
      return 0;
    return parseStringTable(*buffer, list, mergeMode, idOffset, listIndex, ld, codepage, shown);
  } catch (const std::bad_alloc &) {
    // Not damage: the table may read where more memory is free.
    logReadFailure(name, getRes(QStringLiteral("Fbk_EspNoMemory")));
    return -1;
  } catch (const eFileError &e) {
    logReadFailure(name, openFailureCause(name, e.reason()));
    return -1;
  } catch (const std::exception &e) {
    addLog(failureText(e, QStringLiteral("Fbk_ReadError")), true, mbOk);
    return -1;
  } catch (...) {
    addLog(getRes(QStringLiteral("Fbk_ReadError")), true, mbOk);
    return -1;
  }
}

// A text as the page writers write it (length with the NUL in front for sound tables, then the
// bytes and the NUL), from bytes already in the page. Returns the bytes appended.
quint32 appendStoredText(const QByteArray &bytes, QByteArray &out, bool lengthPrefix) {
  const qsizetype at = out.size();
  if (lengthPrefix) {
    char length[4];
    qToLittleEndian<quint32>(quint32(bytes.size() + 1), length);
    out.append(length, 4);
  }
  out.append(bytes);
  out.append('\0');
  return quint32(out.size() - at);
}

} // namespace

QByteArrayView stringTableText(QByteArrayView table, qint64 dataStart, quint32 offset, int listIndex,
                               bool *repaired) {
  const qint64 size = table.size();
  qint64 pos = dataStart + qint64(offset);
  auto mended = [repaired] {
    if (repaired)
      *repaired = true;
  };
  if (pos >= size) {
    mended();
    return {};
  }
  const char *base = table.data();
  if (listIndex == 0) {
    const qint64 end = size - 1;
    const void *nul = std::memchr(base + pos, 0, size_t(end - pos));
    if (nul)
      return QByteArrayView(base + pos, static_cast<const char *>(nul) - (base + pos));
    // Without a NUL of its own the text ends at the table's final byte, which must be one.
    if (base[end] != 0)
      mended();
    return QByteArrayView(base + pos, end - pos);
  }
  if (size - pos < 4) {
    mended();
    return {};
  }
  const quint32 declared = le32At(base + pos);
  pos += 4;
  if (declared == 0)
    return {};
  if (qint64(declared) - 1 > size - pos)
    mended();
  const qint64 length = std::min<qint64>(qint64(declared) - 1, size - pos);
  return QByteArrayView(base + pos, length);
}

int parseStringTable(QByteArrayView table, tSkyStrList &list, int mergeMode, quint32 idOffset, int listIndex,
                     int ld, const rCodepage &codepage, const QString &name) {
  rParseResult result;
  auto reportRepairs = [&] {
    if (result.repaired > 0)
      addLog(getResFmt(QStringLiteral("Log_TableRepaired"), {name, result.repaired}));
  };
  try {
    parseEntries(table, list, mergeMode, idOffset, listIndex, ld, codepage, result);
  } catch (...) {
    reportRepairs();
    addLog(dashLine());
    throw;
  }
  reportRepairs();
  addLog(dashLine());
  return result.orphans;
}

bool matchStringById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list, bool keepOrphan) {
  qsizetype index = 0;
  tSkyStr *analysed = nullptr; // one entry: nothing to share
  if (findSorted(list, cmpId, sk.get(), index, true)) {
    takeText(list, size_t(index), *sk, analysed);
    return true;
  }
  if (keepOrphan) {
    makeOrphan(*sk, analysed);
    list.insert(list.begin() + index, std::move(sk));
  }
  return false;
}

void setTransById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list) {
  qsizetype index = 0;
  if (!findSorted(list, cmpId, sk.get(), index, false))
    return;
  tSkyStr *e = list[size_t(index)].get();
  e->sInternalparams.include(sStrInternalParam::matchedIDfound);
  // The table's text is cut and hashed already; hashing it again for every entry of a shared
  // offset would repeat the work the parse shares.
  e->gTrans = sk->gS;
  e->hashTrans = sk->hash;
  e->transTags = tSkyStr::tTagScan::unknown;
}

int readStringTableFile(const QString &fileName, tSkyStrList &list, int mergeMode, quint32 idOffset,
                        int listIndex, int ld, bool forceUtf8Load, QString *shownName) {
  return readTable(fileName, nullptr, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load, shownName);
}

int readStringTableBsa(const QByteArray &buffer, const QString &name, tSkyStrList &list, int mergeMode,
                       quint32 idOffset, int listIndex, int ld, bool forceUtf8Load, QString *shownName) {
  return readTable(name, &buffer, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load, shownName);
}

QByteArray buildStringTable(tSkyStrList &list, int listIndex, const rCodepage &codepage,
                            tUndecodedTally *undecoded) {
  sortById(list);
  for (const auto &sk : list)
    if (sk->gS.size() == 1 && sk->gTrans.isEmpty())
      sk->setTrans(QStringLiteral(" "));

  const size_t count = list.size();
  QByteArray out(qsizetype(stringTableHeaderSize + stringTableDirEntrySize * qint64(count)), '\0');
  const std::vector<quint32> sameAs = firstOfEqualTranslation(list);
  // Per group of equal translations, the offset of its text once written. A text written from
  // its stored bytes has a text of its own: equal decoded texts may come from other bytes.
  constexpr quint32 notWritten = 0xFFFFFFFF;
  std::vector<quint32> groupOffsets(count, notWritten);
  const bool lengthPrefix = listIndex != 0;
  quint32 dataOffset = 0;
  tUndecodedTally local;
  tUndecodedTally &tally = undecoded ? *undecoded : local;
  for (size_t i = 0; i < count; ++i) {
    tSkyStr *sk = list[i].get();
    quint32 textOffset = dataOffset;
    if (const QByteArray *stored = tally.storedBytes(*sk, codepage)) {
      dataOffset += appendStoredText(*stored, out, lengthPrefix);
    } else if (groupOffsets[sameAs[i]] != notWritten) {
      textOffset = groupOffsets[sameAs[i]]; // written before: its ID sorts first
    } else {
      groupOffsets[sameAs[i]] = dataOffset;
      dataOffset += quint32(codepage.f(sk->gTrans, out, lengthPrefix));
    }
    char *slot = out.data() + stringTableHeaderSize + stringTableDirEntrySize * qint64(i);
    qToLittleEndian<quint32>(sk->id, slot);
    qToLittleEndian<quint32>(textOffset, slot + 4);
  }
  qToLittleEndian<quint32>(quint32(count), out.data());
  qToLittleEndian<quint32>(dataOffset, out.data() + 4);
  return out;
}

namespace {

// One table ready to be written: its file, its bytes and the notes said once it is written.
struct rBuiltTable {
  QString target;
  QByteArray bytes;
  QStringList notes;
};

// The name a table is written as: upper-case extension, or the case variant it replaces.
QString tableFileName(const QString &basePath, int listIndex) {
  const QString ext = stringTableExts[size_t(std::clamp(listIndex, 0, 2))];
  return resolvePathNoCase(basePath + ext.toUpper());
}

// Builds list's table for basePath, logging the file and its code page; may raise.
void buildTableFile(rBuiltTable &table, const QString &basePath, tSkyStrList &list, int listIndex,
                    bool forceUtf8Export) {
  const rCodepage codepage = getCodepage(basePath, codepageList, forceUtf8Export);
  addLog(getResFmt(QStringLiteral("Fbk_Saving"), {table.target}));
  addLog(getResFmt(QStringLiteral("Fbk_Codepage"), {codepage.s}));

  const quint64 unmappedBefore = unmappedCharacters(codepage);
  tUndecodedTally undecoded;
  table.bytes = buildStringTable(list, listIndex, codepage, &undecoded);
  const quint64 unmapped = unmappedCharacters(codepage) - unmappedBefore;
  // Written all the same (the table is the translator's to fix), but never silently.
  if (unmapped > 0)
    table.notes << getResFmt(QStringLiteral("Fbk_CharsReplaced"),
                             {table.target, qint64(unmapped), codepage.s});
  if (undecoded.count() > 0)
    table.notes << undecoded.note(table.target, codepage);
}

// The message of an exception in a table's build or write; memory running out is said in
// words, not as the exception's own name.
QString tableFailureText(const std::exception &e) {
  return dynamic_cast<const std::bad_alloc *>(&e) ? exceptionCause(e) : failureText(e, QString());
}

} // namespace

bool writeStringTable(const QString &basePath, tSkyStrList &list, int listIndex, bool forceUtf8Export,
                      QString *writtenFile, QString *unmappedNote, QString *why) {
  if (unmappedNote)
    unmappedNote->clear();
  if (why)
    why->clear();
  rBuiltTable table;
  table.target = tableFileName(basePath, listIndex);
  if (writtenFile)
    *writtenFile = table.target;
  try {
    buildTableFile(table, basePath, list, listIndex, forceUtf8Export);
    QString reason;
    if (!saveBytesAtomic(table.target, table.bytes, &reason))
      throw eFileError(table.target, reason);
    for (const QString &note : table.notes)
      addLog(note);
    if (unmappedNote)
      *unmappedNote = resLines(table.notes);
    addLog(dashLine());
    return true;
  } catch (const std::exception &e) {
    const QString text = tableFailureText(e);
    if (!why)
      addLog(text, true, mbOk);
    else if (const auto *file = dynamic_cast<const eFileError *>(&e))
      *why = file->reason();
    else
      *why = text;
    addLog(dashLine());
    return false;
  }
}

bool writeStringTableSet(const QString &basePath, std::array<tSkyStrList, 3> &lists, bool forceUtf8Export,
                         QStringList *notes, QString *failedFile, QString *why, QStringList *replaced) {
  if (notes)
    notes->clear();
  if (replaced)
    replaced->clear();
  if (failedFile)
    failedFile->clear();
  if (why)
    why->clear();
  std::array<rBuiltTable, 3> tables;
  QList<QPair<QString, QByteArray>> files;
  int built = 0;
  try {
    for (int t = 0; t < 3; ++t) {
      rBuiltTable &table = tables[size_t(t)];
      table.target = tableFileName(basePath, t);
      buildTableFile(table, basePath, lists[size_t(t)], t, forceUtf8Export);
      ++built;
    }
    for (rBuiltTable &table : tables)
      files.append({table.target, std::exchange(table.bytes, QByteArray())});
  } catch (const std::exception &e) {
    if (failedFile)
      *failedFile = tables[size_t(std::min(built, 2))].target;
    if (why) {
      const auto *file = dynamic_cast<const eFileError *>(&e);
      *why = file ? file->reason() : tableFailureText(e);
    }
    addLog(dashLine());
    return false;
  }
  QString failed, reason;
  int renamed = 0;
  const bool ok = saveBytesAtomicSet(files, &failed, &reason, &renamed);
  files.clear();
  // The tables renamed before a failed rename hold the new content: their notes still hold.
  for (int t = 0; t < (ok ? 3 : renamed); ++t) {
    for (const QString &note : tables[size_t(t)].notes)
      addLog(note);
    if (notes)
      *notes << tables[size_t(t)].notes;
    if (!ok && replaced)
      *replaced << tables[size_t(t)].target;
  }
  if (!ok) {
    if (failedFile)
      *failedFile = failed;
    if (why)
      *why = reason;
  }
  addLog(dashLine());
  return ok;
}
