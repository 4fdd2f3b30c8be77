/*
 * Keeps the loaded plugin's tree, the compared records and their code page as globals. It also
 * gives the tree its node building and teardown, the form ID and EDID orders, and the accessors
 * through which core reads a string's record and field. clearEsp empties the tree and the compare
 * list together.
 */
#include "gamedata/Lexm_espRecord.h"

#include "core/Lexm_text.h"
#include "core/Lexm_typedef.h"

tEspTree pluginTree;
std::vector<std::unique_ptr<trecord>> espCompareList;
tespCompareCodepage espCompareCodepage;

// The new node takes ownership of the record. The returned pointer stays valid while the node
// lives, since a growing vector of unique_ptr moves only the pointers, never the nodes.
tEspNode *tEspTree::add(tEspNode *parent, std::unique_ptr<tGenericRecord> p) {
  auto node = std::make_unique<tEspNode>();
  node->data.p = std::move(p);
  node->parent = parent;
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

void tEspTree::clear() {
  root.children.clear();
  image = QByteArray(); // after the records that point into it
}

qsizetype tEspTree::nodeCount() const {
  qsizetype n = 0;
  // Counts every node below root but not root itself, because forEach walks only root's
  // descendants.
  forEach([&n](const tEspNode &) { ++n; });
  return n;
}

void clearEsp() {
  pluginTree.clear();
  espCompareList.clear();
}

int cmpEdidName(const tSkyStr *a, const tSkyStr *b) {
  // An entry without a record compares equal to any other.
  if (!a->esp.rec || !b->esp.rec)
    return 0;
  return compareText(a->esp.rec->EdidName(), b->esp.rec->EdidName());
}

int cmpFormId(const trecord *a, const trecord *b) {
  const quint32 x = a->headerData.formID;
  const quint32 y = b->headerData.formID;
  // A three-way test instead of x - y: the unsigned difference could never come out negative.
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- what core asks of a string's record and field -----------------------------------------

QString espRecordEdid(const trecord &rec) {
  return rec.EdidName();
}

QString espRecordName(const trecord &rec) {
  return rec.getname();
}

const sHeaderSig &espRecordSig(const trecord &rec) {
  return rec.header.name;
}

const sHeaderSig &espFieldSig(const tField &field) {
  return field.header.name;
}

bool espFieldAllowsCR(const tField &field) {
  return field.hasCR;
}

int espFieldMaxSize(const tField &field) {
  return field.maxStrSize;
}
