/*
 * Builds string entries from the plugin tree's translatable fields and links each entry with its
 * field both ways: decoded texts for a plain plugin, string IDs for a localized one. The lists are
 * then sorted by ID, so that checkOrphans, after the tables are merged, can free entries that got
 * no text and move later users of a shared ID aside. Before an export, updateEspFields writes each
 * entry's translation back through its field pointer. For texts whose decode replaced bytes, it
 * uses the bytes that were kept.
 */
#include "gamedata/Lexm_espStrings.h"

#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "gamedata/Lexm_recordDefs.h"

#include <QtEndian>
#include <algorithm>

namespace {

// The field holds only a raw pointer to its entry while the entry's list owns it, so checkOrphans
// clears field.sk whenever it frees the entry that pointer names. assignFieldSize sets the field's
// limits.
void link(tSkyStr &sk, trecord &record, tField &field) {
  sk.esp.rec = &record;
  sk.esp.field = &field;
  field.sk = &sk;
  assignFieldSize(record, field);
}

bool isStringField(const tField &f) {
  return f.params.contains(sfieldParam::isString);
}

// The field's bytes stay with the store when its decode replaced some (see core/Lexm_undecoded.h).
void keepUndecoded(const tSkyStr &sk, const tField &field, const rCodepage &codepage) {
  const QByteArray &b = field.buffer;
  // A closing NUL is left out and a field without one is taken whole, so "Sword\0" gives 5 bytes.
  const qsizetype len = !b.isEmpty() && b.back() == '\0' ? b.size() - 1 : b.size();
  const QByteArrayView bytes(b.constData(), len);
  // Raw bytes are kept only when the decode replaced some, together with the entry's table and id.
  if (decodeReplacedBytes(sk.gS, bytes, codepage))
    undecodedTexts.add(sk.listIndex, sk.id, sk.gS, bytes.toByteArray(), codepage);
}

} // namespace

QString espFieldText(const tField &field, const tTextDecoder &decoder) {
  const QByteArray &b = field.buffer;
  const qsizetype len = !b.isEmpty() && b.back() == '\0' ? b.size() - 1 : b.size();
  return decoder.decode(b.constData(), len);
}

void buildEspStrings(const tEspTree &tree, tSkyStrLists &lists, const rCodepage &codepage,
                     rEspCounts &counts) {
  const tTextDecoder decoder(codepage);
  tree.forEach([&](const tEspNode &node) {
    trecord *record = node.record();
    if (!record)
      return;
    // With counted, a record with three string fields adds 1 to records and 3 to fields.
    bool counted = false;
    for (const auto &f : record->fList) {
      if (!isStringField(*f))
        continue;
      ++counts.fields;
      if (!counted) {
        ++counts.records;
        counted = true;
      }
      // A listIndex above 2 falls into the last of the three lists.
      const int table = std::min<int>(f->listIndex, 2);
      const QString text = espFieldText(*f, decoder);
      // The id is the running field count, so ids go 1, 2, 3 across all tables in tree order
      // rather than restarting for each table.
      auto sk = tSkyStr::init(text, QString(), table, quint32(counts.fields), 99, {}, {}, nullptr, true);
      keepUndecoded(*sk, *f, codepage);
      link(*sk, *record, *f);
      lists[size_t(table)].push_back(std::move(sk));
    }
  });
}

void buildEspStringIds(const tEspTree &tree, tSkyStrLists &lists, rEspCounts &counts) {
  tree.forEach([&](const tEspNode &node) {
    trecord *record = node.record();
    if (!record)
      return;
    // Fields are taken last to first, so a record's entries enter the lists in reverse field
    // order.
    for (auto it = record->fList.rbegin(); it != record->fList.rend(); ++it) {
      tField &f = **it;
      if (!isStringField(f))
        continue;
      // The reader keeps only 4-byte ID fields in a localized plugin; a shorter one is
      // damage and must not be read past.
      const quint32 id = f.buffer.size() >= 4 ? qFromLittleEndian<quint32>(f.buffer.constData()) : 0;
      const int table = std::min<int>(f.listIndex, 2);
      auto sk = tSkyStr::init(QString(), QString(), table, id, 99, {}, {}, nullptr, false);
      link(*sk, *record, f);
      lists[size_t(table)].push_back(std::move(sk));
      // Unlike buildEspStrings, records goes up once for every field here.
      ++counts.records;
      ++counts.fields;
    }
  });
}

void sortListsById(tSkyStrLists &lists) {
  for (tSkyStrList &l : lists)
    std::stable_sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a->id < b->id; });
}

rEspOrphanCounts checkOrphans(tSkyStrLists &lists, tSkyStrList &sharedIdList) {
  using enum sStrInternalParam;
  rEspOrphanCounts counts;
  for (tSkyStrList &list : lists) {
    // Last to first as the lines were always logged; the survivors are compacted in one
    // pass afterwards.
    bool anyGone = false;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      tSkyStr *sk = it->get();
      // Entries flagged isOrphean are left in place.
      if (sk->has(isOrphean))
        continue;
      if (sk->has(toLocalizedSharedID))
        ++counts.sharedCount;
      // An entry without toLocalizedEsp is logged once and marked deleted. An entry that was
      // already deleted skips the log but is still removed below.
      if (!sk->has(toLocalizedEsp) && !sk->has(isDeleted)) {
        ++counts.espOrphans;
        addLog(getResFmt(QStringLiteral("Fbk_RecOrphean"), {sk->id, sk->getEspRef()}));
        sk->sInternalparams.include(isDeleted);
      }
      if (!sk->has(isDeleted))
        continue;
      tField *field = sk->esp.field;
      const tSkyStr *first = field ? field->sk : nullptr;
      // If the field's current entry is another one flagged toLocalizedSharedID, this entry is a
      // later user of that ID. It is revived and moved out, and the move leaves its slot null.
      if (first && first != sk && first->has(toLocalizedSharedID)) {
        sk->sInternalparams.exclude(isDeleted);
        sharedIdList.push_back(std::move(*it));
      } else {
        // The field lets go only of a pointer to this very entry, so a field whose entry is
        // another one keeps its link.
        if (field && field->sk == sk)
          field->sk = nullptr;
        // Slots are nulled rather than erased so that the reverse iterator stays valid; a single
        // remove and erase compacts the list afterwards.
        it->reset();
      }
      anyGone = true;
    }
    if (anyGone)
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  }
  // Entries gathered from all three lists are put into one ID order.
  std::stable_sort(sharedIdList.begin(), sharedIdList.end(),
                   [](const auto &a, const auto &b) { return a->id < b->id; });
  counts.sharedIdCount = int(sharedIdList.size());
  return counts;
}

quint64 updateEspFields(const tSkyStrLists &lists, const rCodepage &codepage, tUndecodedTally *undecoded) {
  // unmappedCharacters is read before and after, so the result counts only the characters this
  // call could not map.
  const quint64 before = unmappedCharacters(codepage);
  tUndecodedTally local;
  // When the caller passes no tally, a local one is used and then discarded.
  tUndecodedTally &tally = undecoded ? *undecoded : local;
  for (const tSkyStrList &list : lists)
    for (const auto &sk : list) {
      tField *field = sk->esp.field;
      if (!field)
        continue;
      // Kept bytes take precedence over encoding anew; otherwise the source also decides the
      // one-blank rule for empty texts.
      if (const QByteArray *stored = tally.storedBytes(*sk, codepage))
        field->setStoredText(*stored);
      else
        field->updateBuffer(sk->gS, sk->gTrans, codepage);
    }
  return unmappedCharacters(codepage) - before;
}

tSkyStr *firstFieldEntry(const trecord &record) {
  // Fields whose entry was freed have a null sk and are passed over, so the result may come from a
  // later field.
  for (const auto &f : record.fList)
    if (isStringField(*f) && f->sk)
      return f->sk;
  return nullptr;
}
