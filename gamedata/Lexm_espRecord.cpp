#include "gamedata/Lexm_espRecord.h"

tEspTree pluginTree;
std::vector<std::unique_ptr<trecord>> espCompareList;
tespCompareCodepage espCompareCodepage;

tEspNode *tEspTree::add(tEspNode *parent, std::unique_ptr<tGenericRecord> p) {
  auto node = std::make_unique<tEspNode>();
  node->data.p = std::move(p);
  node->parent = parent;
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

void tEspTree::clear() {
  root.children.clear();
}

qsizetype tEspTree::nodeCount() const {
  qsizetype n = 0;
  forEach([&n](const tEspNode &) { ++n; });
  return n;
}

void clearEsp() {
  pluginTree.clear();
  espCompareList.clear();
}
