#pragma once
// Language presets: saved source/destination pairs in the "lang_presets" submenu. A preset
// switches the pair like the options dialog does, without the dialog and without a cache
// rebuild.
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class tLangSwitchHooks;

// "preset_source_destination"; splitLangPairName takes it apart again.
QString presetName(const QString &src, const QString &dst);

// Adds the pair to presetlang, which stays sorted by compareText without duplicates (letter
// case ignored). False when it was there already.
bool addPreset(QStringList &presetlang, const QString &src, const QString &dst);

// The item's Tag: its list index for a generated item, -1 for the fixed ones (the
// separator, "addPreset", "clearPreset") and anything else without one.
int menuItemTag(const QAction *item);

// Frees the generated items (Tag 0 or more) of the submenu, the last first.
void clearPresetMenuItems(QMenu *menu);

// Generated items for every preset, inserted at the top from the last to the first, so the
// submenu lists them in presetlang's order above the fixed items. Each carries its index in
// Tag, the name "mPreset" + index, the caption "Menu_preset" with its two languages and image
// 33; a click calls onClick with the item's Tag while the program is idle.
void buildPresetMenu(QMenu *menu, const QStringList &presetlang, const std::function<void(int)> &onClick);

// What a preset click did.
enum class tPresetOutcome {
  ignored,  // no such preset, or the pair already in use
  declined, // the user kept the current pair
  switched,
};

// A click on the preset with this Tag: the pair switched after close-all, with the question
// "Ask_LangUnload" only when something is loaded, and the dictionary tree listed again.
// Unsaved dictionary work is offered for saving before it is unloaded; Cancel keeps the pair.
tPresetOutcome PresetOnClick(int tag, const QStringList &presetlang, tLangSwitchHooks &hooks);

// The image index the preset items carry, and their picture.
constexpr int presetImageIndex = 33;
