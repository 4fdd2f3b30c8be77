#pragma once
// The catalog behind the vocabulary tree: one entry per dictionary file of the current
// language pair, in tree order (which is the load order), with its check box, and the two
// lists the settings file keeps (load order, disabled dictionaries). The tree view is a
// model over this catalog; everything that decides is here, so it runs without widgets.
//
// A loaded dictionary entry's pNode is the tSkyFolder of its catalog entry.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The view's side: told before and after every change so that a Qt model can announce it.
class tVocabCatalogListener {
public:
  virtual ~tVocabCatalogListener() = default;
  virtual void catalogAboutToReset() {}
  virtual void catalogReset() {}
  virtual void entryAboutToBeAppended(int row) { (void)row; }
  virtual void entryAppended(int row) { (void)row; }
  // The entry at from goes before the entry now at beforeRow (count() for the end), as
  // QAbstractItemModel::beginMoveRows counts it.
  virtual void entryAboutToMove(int from, int beforeRow) { (void)from, (void)beforeRow; }
  virtual void entryMoved(int from, int beforeRow) { (void)from, (void)beforeRow; }
  // Check state, flags or count of one entry.
  virtual void entryChanged(int row) { (void)row; }
};

class tVocabCatalog {
public:
  tVocabCatalog() = default;
  tVocabCatalog(const tVocabCatalog &) = delete;
  tVocabCatalog &operator=(const tVocabCatalog &) = delete;
  ~tVocabCatalog();

  // Not owned; nullptr for none.
  void setListener(tVocabCatalogListener *l) { listener = l; }

  // ---- entries in tree order ----
  int count() const { return int(entries.size()); }
  tSkyFolder *folder(int row) const { return entries[size_t(row)].folder.get(); }
  bool isChecked(int row) const { return entries[size_t(row)].checked; }
  bool isUser(int row) const;
  bool isLocked(int row) const;
  // The row of a folder record, or -1.
  int rowOf(const tSkyFolder *f) const;
  // "name - [User] " for a user dictionary, "name " for a cache, then "- [count]" once loaded.
  QString displayText(int row) const;

  // Appends an entry (its folder record is owned from now on); returns its row.
  int appendEntry(std::unique_ptr<tSkyFolder> f, bool checked);
  // Frees every folder record. Loaded entries that point at them lose their node first.
  void clear();
  // Sets the check box; a locked entry refuses (false). Unless vtChecking, the disabled list
  // is updated at once.
  bool setChecked(int row, bool on);
  // Flags of an entry, with the view told.
  void setFlag(int row, sFdrParam flag, bool on);
  void setCountOf(int row, qint32 n);
  void notifyChanged(int row);

  // Dragging: the entry at from goes before the entry at beforeRow (count() for the end);
  // then the load order is rewritten. Nothing for a move onto itself.
  void moveBefore(int from, int beforeRow);
  // The sort tool: user dictionaries first, each group by name ignoring ASCII case; then
  // the load order is rewritten.
  void sortByGroupAndName();
  // After listing: by load-order index.
  void sortById();

  // ---- the two lists of the settings file ----
  // Auth names in load order; entries of dictionaries that no longer exist stay.
  QStringList loadOrder;
  // Auth names of unchecked dictionaries, sorted by compareText, without duplicates.
  QStringList cacheDisabledList;
  // Set while many check boxes change at once; the bookkeeping waits for the end.
  bool vtChecking = false;

  // Index of the auth name in loadOrder (ASCII case ignored); appended when missing.
  int getLoadOrder(const QString &authName);
  // loadOrder := the auth names in tree order. Ids keep their values until the next listing.
  void rewriteLoadOrder();
  // Unchecked entries join cacheDisabledList, checked ones leave it.
  void recordCheckStates();
  // Every entry to the state (locked ones refuse), then recordCheckStates once.
  void setAllChecks(bool on);
  // The last user dictionary named exactly name (names are stored lower-cased), or nullptr;
  // with clearLocks every entry loses fdrLocked on the way.
  tSkyFolder *findVocabNode(const QString &name, bool clearLocks);
  void unlockAllDicts();
  bool isDisabled(const QString &authName) const;

private:
  struct rEntry {
    std::unique_ptr<tSkyFolder> folder;
    bool checked = true;
  };
  void resetTo(std::vector<rEntry> &&next);

  std::vector<rEntry> entries;
  tVocabCatalogListener *listener = nullptr;
};

// The tree's filter box only changes how entries are drawn: a match is bold, any other entry
// pale. An entry matches when its name holds the lower-cased filter text.
bool vocabFilterMatches(const tSkyFolder &f, const QString &filterText);

// True when the focused row of the tree is a user dictionary (the edit tool's state).
bool isFocusedUserDict(const tVocabCatalog &catalog, int focusedRow);

// Rebuilds the catalog from the cache and user-dictionary folders for the current language
// pair (the language settings are lower-cased in place first); clears vocabLoaded.
void refreshVocabTree(tVocabCatalog &catalog);

// Frees the loaded dictionaries' entries: pair lists, oneWordVocab and vocabLists.
void freeVocabLists();

// The logic of unloading the dictionaries: pair lists, oneWordVocab, vocabLists freed,
// vocabLoaded cleared, catalog emptied. The unsaved-work flag is left alone: the loaded
// file, and its unsaved work, stay.
void unloadDictionaries(tVocabCatalog &catalog, tDictJobHooks &hooks);

// The job that reloads the checked dictionaries into vocabLists, sorts them for look-up and
// marks ambiguous sources. A dictionary that fails is unchecked (so recorded as disabled);
// vocabLoaded is set however it ends. isModified is kept.
void loadDictionaries(tVocabCatalog &catalog, tDictJobHooks &hooks);

// oneWordVocab := the STRINGS dictionary entries whose source is one word, in list order.
void buildOneWordVocab();
