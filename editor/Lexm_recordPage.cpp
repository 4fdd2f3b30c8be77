// The plugin pages: the record view (every string field of the string's record, and the
// field limits the length display uses), the dialogue view (the strings of the topic the
// record belongs to) and the compare results (the same field in a compared plugin); with
// them the walk through the plugin tree when the record view has no next row.
#include "editor/Lexm_editor.h"

#include "core/Lexm_codepage.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"
#include "core/Lexm_sortedLists.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editorHost.h"
#include "gamedata/Lexm_espRecord.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

tStringTreeModel *entriesOf(const QTreeView *t) {
  return qobject_cast<tStringTreeModel *>(t->model());
}

// A DIAL group's label read as a form ID.
quint32 labelId(const tGrup *g) {
  quint32 v = 0;
  std::memcpy(&v, g->headerData.sIdent.data(), 4);
  return qFromLittleEndian(v);
}

// "%.8x" with upper-case digits.
QString hex8(quint32 v) {
  return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

QStandardItemModel *compareModel(QTreeView *tree) {
  auto *m = qobject_cast<QStandardItemModel *>(tree->model());
  if (!m) {
    m = new QStandardItemModel(0, 1, tree);
    tree->setModel(m);
    tree->setHeaderHidden(true);
  }
  return m;
}

} // namespace

// ---- the record view -------------------------------------------------------------------

bool TForm2::getEspRecSharedID(QTreeView *tree, const tSkyStr *sk) const {
  if (currentMode != modeStringsEspLayout)
    return true;
  const tSkyStrRefs &rows = tree == DialogTree ? m_dialogRows : m_recordRows;
  return std::find(rows.begin(), rows.end(), sk) == rows.end();
}

void TForm2::getEspData() {
  if (!isModeEsp()) {
    Edit2->setText(getRes(QStringLiteral("Fbk_ModeEdit")));
    return;
  }
  tSkyStr *sk = focusedNode.fstring;
  if (!sk)
    return;
  if (sk->has(sStrInternalParam::isOrphean)) {
    Edit2->setText(getRes(QStringLiteral("OrpheanStringInfo")));
    return;
  }
  if (!sk->isEspAssigned()) {
    Edit2->setText(getRes(QStringLiteral("RecordDataError")));
    return;
  }
  trecord *r = sk->esp.rec;
  tField *f = sk->esp.field;
  CurrentMaxStringLength = f->maxStrSize;
  CurrentCRState = f->hasCR;
  if (r == currentEspRecord) {
    esprecordTree->viewport()->update();
    return;
  }

  m_recordRows.clear();
  entriesOf(esprecordTree)->clear();
  Edit2->setText(QStringLiteral("Record: %1 - %2[%3] - Field: %4 %5")
                     .arg(sigToString(r->header.name), r->shownEdidName(), hex8(r->headerData.formID),
                          sigToString(f->header.name),
                          globalTexts().txtNullTag[f->params.contains(sfieldParam::notNull) ? 1 : 0]));
  // Fields whose string ID has no entry in the tables have none: no row for them.
  for (const std::unique_ptr<tField> &field : r->fList)
    if (field->params.contains(sfieldParam::isString) && field->sk &&
        getEspRecSharedID(esprecordTree, field->sk))
      m_recordRows.push_back(field->sk);
  entriesOf(esprecordTree)->setEntries(m_recordRows);
  selectEditedRows(sk);
  currentEspRecord = r;
  getDialogData(r, f);
}

void TForm2::chooseEntryRow(QTreeView *tree) {
  const QModelIndex index = tree->currentIndex();
  tSkyStr *e = index.isValid() ? entriesOf(tree)->entry(index) : nullptr;
  if (!e)
    return;
  valideStringChange(false, ConfirmChange->isChecked(), true, sStrParams{sStrParam::validated},
                     sStrParams{sStrParam::incompleteTrans});
  focusedNode.fstring = e;
  editNewString(QString());
}

// ---- the dialogue view -----------------------------------------------------------------

const tEspNode *TForm2::getDialGrup() const {
  for (const std::unique_ptr<tEspNode> &n : pluginTree.root.children)
    if (const tGrup *g = n->grup(); g && std::memcmp(g->headerData.sIdent.data(), "DIAL", 4) == 0)
      return n.get();
  return nullptr;
}

namespace {
// The first node below dialNode, depth-first, that matches.
template <class Pred> const tEspNode *findBelow(const tEspNode *dialNode, Pred pred) {
  const tEspNode *found = nullptr;
  std::function<bool(const tEspNode &)> walk = [&](const tEspNode &n) {
    for (const std::unique_ptr<tEspNode> &c : n.children) {
      if (pred(*c)) {
        found = c.get();
        return true;
      }
      if (walk(*c))
        return true;
    }
    return false;
  };
  walk(*dialNode);
  return found;
}
} // namespace

const tEspNode *TForm2::getSubRec(const tEspNode *dialNode, quint32 id, const char *hSig) const {
  return findBelow(dialNode, [&](const tEspNode &n) {
    const trecord *r = n.record();
    return r && r->is(hSig) && r->headerData.formID == id;
  });
}

const tEspNode *TForm2::getDialSubGrup(const tEspNode *dialNode, quint32 id) const {
  return findBelow(dialNode, [&](const tEspNode &n) {
    const tGrup *g = n.grup();
    return g && labelId(g) == id;
  });
}

void TForm2::assignDialogNode(trecord *r, tField *fselect) {
  for (const std::unique_ptr<tField> &field : r->fList)
    if (field->params.contains(sfieldParam::isString) && field->sk &&
        getEspRecSharedID(DialogTree, field->sk))
      m_dialogRows.push_back(field->sk);
  entriesOf(DialogTree)->setEntries(m_dialogRows);
  if (fselect && fselect->sk)
    selectEditedRows(fselect->sk);
}

void TForm2::getDialogData(trecord *r, tField *fselect) {
  m_dialogRows.clear();
  entriesOf(DialogTree)->clear();
  PageControl1->setTabIcon(pageDialogs, pageIcon(false));
  Edit3->clear();
  if (!r || !(r->is("DIAL") || r->is("INFO")))
    return;
  PageControl1->setTabIcon(pageDialogs, pageIcon(true));
  const tEspNode *dialGroup = getDialGrup();
  if (!dialGroup)
    return;
  const tEspNode *topic = nullptr;
  const tEspNode *responses = nullptr;
  if (r->is("DIAL")) {
    topic = getSubRec(dialGroup, r->headerData.formID, "DIAL");
    responses = getDialSubGrup(dialGroup, r->headerData.formID);
  } else if (const tEspNode *node = getSubRec(dialGroup, r->headerData.formID, "INFO")) {
    responses = node->parent;
    if (responses && responses->parent != &pluginTree.root && responses->grup())
      topic = getSubRec(dialGroup, labelId(responses->grup()), "DIAL");
  }
  if (topic) {
    assignDialogNode(topic->record(), fselect);
    Edit3->setText(QStringLiteral("DIAL: %1[%2]")
                       .arg(topic->record()->shownEdidName(), hex8(topic->record()->headerData.formID)));
  }
  if (responses && responses->grup()) {
    if (Edit3->text().isEmpty())
      Edit3->setText(QStringLiteral("DIAL: [%1]").arg(hex8(labelId(responses->grup()))));
    tEspTree::forSubtree(*responses, [&](const tEspNode &n) {
      if (trecord *info = n.record(); info && info->is("INFO"))
        assignDialogNode(info, fselect);
    });
  }
}

// ---- the compare results ---------------------------------------------------------------

void TForm2::espcompareResultList() {
  const tSkyStr *sk = focusedNode.fstring;
  if (espCompareList.empty() || !sk) {
    PageControl1->setTabIcon(pageEspCompare, pageIcon(false));
    return;
  }
  QStandardItemModel *m = compareModel(espCompareTree);
  m->removeRows(0, m->rowCount());
  PageControl1->setTabIcon(pageEspCompare, pageIcon(sk->has(sStrInternalParam::Warning)));
  if (!sk->isEspAssigned())
    return;
  const quint32 id = sk->esp.rec->headerData.formID;
  const auto it =
      std::lower_bound(espCompareList.begin(), espCompareList.end(), id,
                       [](const std::unique_ptr<trecord> &r, quint32 v) { return r->headerData.formID < v; });
  if (it != espCompareList.end() && (*it)->headerData.formID == id)
    getfieldMatch(sk->esp.field, it->get());
}

void TForm2::getfieldMatch(const tField *f1, const trecord *r) {
  QStandardItemModel *m = compareModel(espCompareTree);
  const bool warning = f1->sk && f1->sk->has(sStrInternalParam::Warning);
  for (const std::unique_ptr<tField> &f : r->fList) {
    if (sigKey(f->header.name) != sigKey(f1->header.name) || !f->params.contains(sfieldParam::isString))
      continue;
    const qsizetype zero = f->buffer.indexOf('\0');
    const QByteArray bytes = zero < 0 ? f->buffer : f->buffer.left(zero);
    QString text = decodeBytes(bytes.constData(), bytes.size(), espCompareCodepage.codepage);
    while (text.endsWith(QChar(0)))
      text.chop(1);
    auto *item = new QStandardItem(vtCellText(text, true, false));
    item->setData(text, Qt::UserRole);
    item->setData(warning, Qt::UserRole + 1);
    item->setToolTip(shownLine(text, shownHintChars));
    item->setEditable(false);
    item->setSizeHint(QSize(-1, vtHeightForText(text, 2)));
    if (warning)
      item->setIcon(QIcon(vtImage(vtImgWarning)));
    m->appendRow(item);
  }
}

// ---- the walk through the plugin tree ---------------------------------------------------

bool TForm2::gotoNextPluginString(bool forward) {
  tSkyStr *current = focusedNode.fstring;
  std::vector<const tEspNode *> nodes;
  pluginTree.forEach([&](const tEspNode &n) { nodes.push_back(&n); });
  const qsizetype n = qsizetype(nodes.size());
  if (n == 0 || !current)
    return false;
  // The stored node is where the last walk or the plugin tree's double click left off. It is
  // the start only while its record holds the current string (a string ID two records share
  // included): a string opened since in another way (the lists, the dialogue view) belongs
  // elsewhere, and the walk goes on from that string's own record instead.
  const auto holdsCurrent = [current](const trecord *r) {
    return r && std::any_of(r->fList.begin(), r->fList.end(),
                            [current](const std::unique_ptr<tField> &f) { return f->sk == current; });
  };
  qsizetype start = -1;
  for (qsizetype i = 0; i < n && start < 0; ++i)
    if (nodes[size_t(i)] == focusedNode.editedEspNode && holdsCurrent(nodes[size_t(i)]->record()))
      start = i;
  for (qsizetype i = 0; i < n && start < 0; ++i)
    if (current->esp.rec && nodes[size_t(i)]->record() == current->esp.rec)
      start = i;
  const auto shownInLists = [this](const tSkyStr *sk) {
    QTreeView *view = m_mainLink ? m_mainLink->stringList(sk->listIndex) : nullptr;
    tStringTreeModel *model = view ? entriesOf(view) : nullptr;
    return !model || model->indexOfNode(sk->pNode).isValid();
  };
  // Each node at most once: from the node after the start round to the start itself; without
  // a start, from the first (backward: the last) node round the whole tree.
  const qsizetype step = forward ? 1 : n - 1;
  qsizetype k = start >= 0 ? (start + step) % n : (forward ? 0 : n - 1);
  for (qsizetype visited = 0; visited < (start >= 0 ? n - 1 : n); ++visited, k = (k + step) % n) {
    const trecord *r = nodes[size_t(k)]->record();
    if (!r || r->rawRec)
      continue;
    focusedNode.editedEspNode = const_cast<tEspNode *>(nodes[size_t(k)]);
    for (const std::unique_ptr<tField> &f : r->fList) {
      tSkyStr *e = f->sk;
      if (!f->params.contains(sfieldParam::isString) || !e || e == current || !shownInLists(e))
        continue;
      focusedNode.fstring = e;
      editNewString(QString());
      selectEditedRows(e);
      return true;
    }
  }
  return false;
}
