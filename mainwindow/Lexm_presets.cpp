/*
 * Keeps the sorted list of language-pair preset names, builds the submenu items for it, and
 * applies a clicked preset. addPreset inserts presetName's text into the list; buildPresetMenu
 * regenerates one action per entry, storing its index in the Tag property, and a click passes that
 * Tag to onClick. PresetOnClick maps the Tag back to its list entry and switches the global
 * sourceLang and destLang after the confirmation, save and close steps supplied by hooks. A Tag of
 * 0 or more marks a generated action, while -1 or no Tag marks a fixed one; clearPresetMenuItems
 * removes only the former.
 */
#include "mainwindow/Lexm_presets.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"
#include "core/Lexm_text.h"
#include "mainwindow/Lexm_langPref.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

const char *const tagProperty = "Tag";
const char *const imageProperty = "ImageIndex";

QIcon presetIcon() {
  // The static local paints the pixmap once, on the first call, and every preset item shares it;
  // the first call must come after the application object exists, since QPixmap needs it.
  static const QIcon icon = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x57, 0x53));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 2.5, 2.5);
    p.setPen(QPen(Qt::white, 1.6));
    // Two arrows, one each way: a pair of languages.
    p.drawLine(QPointF(4, 6), QPointF(12, 6));
    p.drawLine(QPointF(10, 4), QPointF(12, 6));
    p.drawLine(QPointF(4, 10), QPointF(12, 10));
    p.drawLine(QPointF(4, 10), QPointF(6, 12));
    return QIcon(pm);
  }();
  return icon;
}

} // namespace

// presetName("english", "french") gives "preset_english_french".
QString presetName(const QString &src, const QString &dst) {
  return QStringLiteral("preset_%1_%2").arg(src, dst);
}

// Keeps presetlang sorted by compareText; a name that compareText calls equal to the entry at the
// insertion point is not added again.
bool addPreset(QStringList &presetlang, const QString &src, const QString &dst) {
  const QString name = presetName(src, dst);
  const auto at = std::lower_bound(presetlang.begin(), presetlang.end(), name,
                                   [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  if (at != presetlang.end() && compareText(*at, name) == 0)
    return false;
  presetlang.insert(at, name);
  return true;
}

// A null action or one with no Tag reads as -1, so any action never tagged counts as fixed.
int menuItemTag(const QAction *item) {
  const QVariant v = item ? item->property(tagProperty) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

void clearPresetMenuItems(QMenu *menu) {
  if (!menu)
    return;
  const QList<QAction *> items = menu->actions();
  // Walks a copy of the action list from the end, so removing and deleting items does not disturb
  // the indexes still to be visited.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    QAction *a = items.at(i);
    if (menuItemTag(a) >= 0) {
      menu->removeAction(a);
      delete a;
    }
  }
}

void buildPresetMenu(QMenu *menu, const QStringList &presetlang, const std::function<void(int)> &onClick) {
  if (!menu)
    return;
  clearPresetMenuItems(menu);
  // Whatever survived the clear is fixed, and is tagged -1 explicitly.
  for (const QAction *fixed : menu->actions())
    const_cast<QAction *>(fixed)->setProperty(tagProperty, -1);
  // Each item is inserted before the current first action, so going from last to first leaves the
  // list's order: for [A,B], B goes to the top, then A above it.
  for (qsizetype i = presetlang.size() - 1; i >= 0; --i) {
    QString src, dst, name;
    splitLangPairName(presetlang.at(i), src, dst, name);
    auto *item =
        new QAction(shownLine(getResFmt(QStringLiteral("Menu_preset"), {src, dst}), shownLineChars), menu);
    item->setObjectName(QStringLiteral("mPreset%1").arg(i));
    item->setProperty(tagProperty, int(i));
    item->setProperty(imageProperty, presetImageIndex);
    item->setIcon(presetIcon());
    // The Tag is read at click time from the item itself, not copied into the handler.
    QObject::connect(item, &QAction::triggered, item, [item, onClick] {
      // Generated items skip the command table, so they keep its rule themselves.
      if (isIdle && onClick)
        onClick(menuItemTag(item));
    });
    const QList<QAction *> items = menu->actions();
    menu->insertAction(items.isEmpty() ? nullptr : items.first(), item);
  }
}

tPresetOutcome PresetOnClick(int tag, const QStringList &presetlang, tLangSwitchHooks &hooks) {
  if (tag < 0 || tag >= presetlang.size())
    return tPresetOutcome::ignored;
  QString src, dst, name;
  splitLangPairName(presetlang.at(tag), src, dst, name);
  // A damaged settings line names no pair; switching to it would leave no language at all.
  if (src.isEmpty() || dst.isEmpty())
    return tPresetOutcome::ignored;
  // An exact, case-sensitive comparison with the current pair.
  if (src == sourceLang && dst == destLang)
    return tPresetOutcome::ignored;
  if (languageSwitchUnloads() &&
      host().showDialog(getRes(QStringLiteral("Ask_LangUnload")), mbYes | mbNo, 0) != mrYes)
    return tPresetOutcome::declined;
  // The close-all below frees what is loaded: unsaved dictionary work is offered first.
  if (!hooks.askSaveIfModified())
    return tPresetOutcome::declined;
  // Close-all runs before the languages change, and the tree is refreshed afterwards so that it
  // lists the new pair.
  hooks.closeAll();
  sourceLang = src;
  destLang = dst;
  hooks.refreshVocabTree();
  return tPresetOutcome::switched;
}
