#pragma once
// Taking translations from another, already translated plugin of the same add-on: the
// records of the loaded plugin are matched with the compared ones (espCompareList, sorted by
// form ID) by form ID, their translatable fields by signature and order, and the compared
// texts become the loaded strings' translations as far as the overwrite filter allows. Costs:
// one binary search per loaded record that holds entries, then a walk over the two records'
// fields; each compared record's fields are indexed once.
#include "core/Lexm_codepage.h"
#include "core/Lexm_sortedLists.h"
#include "gamedata/Lexm_espRecord.h"

#include <QString>

// sk takes text as its translation, with status partial (incompleteTrans set, validated
// cleared). A text taken from another file is no dictionary result any more: nTrans and
// nTransUser go, so that the next exact pass does not overwrite it and the user-dictionary
// save keeps it. The unsaved-work flag follows isVocabActive.
void takeComparedText(tSkyStr &sk, const QString &text);

// The fields of one record pair: each loaded field with an entry takes the first compared
// field of its signature that is a string and not yet compared (which is then marked
// compared, whether or not the filter accepts the entry). Entries whose field has a twin of
// the same signature in both records get Warning; when the compared record's field count
// differs from the loaded fields with entries, every Warning entry of the record also gets
// bigWarning. Returns the number of entries that took a text.
int compareRecordFields(trecord &record, trecord &comparedRecord, const rCodepage &codepage,
                        tStringFilter filter);

// Only while a plugin is loaded (modes 4 and 5): espCompareCodepage becomes the page of
// "_" + destLang (UTF-8 when forceUtf8Load); then every record of pluginTree, in tree order,
// found by form ID in espCompareList (which must be sorted by cmpFormId) goes to
// compareRecordFields with that page. Returns the number of entries that took a text.
int applyEspCompare(tStringFilter filter, bool forceUtf8Load);

// Sorts espCompareList by form ID, as applyEspCompare expects it.
void sortEspCompareList();
