/*
 * Holds the main window's command, tab and timer definitions as static tables and hands them out
 * as read-only spans, with a lookup of a command row by name. Each command row gives its own name,
 * its parent menu or bar, a text key, a shortcut, its kind, three flags and the TForm1 member it
 * calls. Popups and tool bars have no parent, and separators mostly have no name. The tables hold
 * data only, so adding a command means adding a row after its parent's row.
 */
#include "mainwindow/Lexm_commands.h"

#include "mainwindow/Lexm_main.h"

#include <cstring>

namespace {

using K = tCmdKind;
// on and off only name the three bool columns of each row so the rows read as a table; which
// property each column sets follows tCommandDef's field order. Several rows share one member:
// every filter button of ToolBar1 calls ToolButton1Click, and ToolButton13, ToolButton25 and
// ToolButton11 call the same members as their menu items. A change to such a member therefore
// reaches every row that names it.
constexpr bool on = true;
// Rows whose member is null (the menus, popups, tool bars, separators and ToolButton40) have
// nothing to call when triggered.
constexpr bool off = false;

// Rows are in building order: a parent always comes before its children, and children in
// the order they are shown.
const tCommandDef commands[] = {
    // ---- main menu -------------------------------------------------------------------
    {"File1", "MainMenu1", "File", "", K::menu, on, off, on, nullptr},
    {"LoadEsp1", "File1", "Load_Esp", "", K::item, on, off, on, &TForm1::LoadEsp1Click},
    {"Load1", "File1", "Load_Strings", "", K::item, on, off, on, &TForm1::Button1Click},
    {"loadMCMmenu1", "File1", "Load_MCMmenu", "", K::item, on, off, on, &TForm1::loadMCMmenu1Click},
    {"LoadScriptPex1", "File1", "Load_ScriptPex", "", K::item, on, off, on, &TForm1::LoadScriptPex1Click},
    {"Recentfiles1", "File1", "Recent_files", "", K::menu, on, off, on, nullptr},
    {nullptr, "File1", "", "", K::separator, on, off, on, nullptr},
    {"SaveVKBStrings", "File1", "Save_VKB", "Ctrl+S", K::item, off, off, on, &TForm1::SaveVKBStringsClick},
    {nullptr, "File1", "", "", K::separator, on, off, on, nullptr},
    {"Save1", "File1", "Menu_ExportEsp", "", K::item, off, off, on, &TForm1::Save1Click},
    {"Save2", "File1", "Menu_ExportEspAs", "", K::item, off, off, on, &TForm1::Save2Click},
    {nullptr, "File1", "", "", K::separator, on, off, on, nullptr},
    {"MenuCloseALL1", "File1", "Menu_CloseAll", "", K::item, on, off, on, &TForm1::MenuCloseALL1Click},
    {nullptr, "File1", "", "", K::separator, on, off, on, nullptr},
    {"Close1", "File1", "Close", "Ctrl+Q", K::item, on, off, on, &TForm1::Close1Click},

    {"TranslationMenu1", "MainMenu1", "Translation", "", K::menu, on, off, on, nullptr},
    {"TranslateExactMenu1", "TranslationMenu1", "Trans_Exact", "Ctrl+T", K::item, off, off, on,
     &TForm1::TranslateExactMenu1Click},
    {"HeuristicMenu1", "TranslationMenu1", "Heuristic", "Ctrl+H", K::item, off, off, on,
     &TForm1::HeuristicMenu1Click},
    {"HeuristicMenu2", "TranslationMenu1", "HeuristicFull", "Ctrl+Alt+H", K::item, off, off, on,
     &TForm1::HeuristicMenu2Click},
    {nullptr, "TranslationMenu1", "", "", K::separator, on, off, on, nullptr},
    {"SearchandReplace1", "TranslationMenu1", "SearchandReplace", "Ctrl+F", K::item, off, off, on,
     &TForm1::SearchandReplace1Click},
    {nullptr, "TranslationMenu1", "", "", K::separator, on, off, on, nullptr},
    {"ResetallTranslations1", "TranslationMenu1", "Menu_ResetAll", "Ctrl+F4", K::item, off, off, on,
     &TForm1::ResetallTranslations1Click},

    {"Vocabulary1", "MainMenu1", "Options", "", K::menu, on, off, on, nullptr},
    {"SetStringsLanguage1", "Vocabulary1", "Set_Options", "", K::item, on, off, on,
     &TForm1::SetStringsLanguage1Click},
    {"langpresetsmenu1", "Vocabulary1", "lang_presets", "", K::menu, on, off, on, nullptr},
    {"N2", "langpresetsmenu1", "", "", K::separator, on, off, on, nullptr},
    {"addPreset1", "langpresetsmenu1", "addPreset", "", K::item, on, off, on, &TForm1::addPreset1Click},
    {"clearPreset1", "langpresetsmenu1", "clearPreset", "", K::item, on, off, on, &TForm1::clearPreset1Click},
    {"CustomDictionary1", "Vocabulary1", "Custom_Dic", "", K::menu, on, off, on, nullptr},
    {"OpenVKBcustom", "CustomDictionary1", "Open", "", K::item, on, off, on, &TForm1::OpenVKBcustomClick},
    {"SaveVKBcustom", "CustomDictionary1", "Save", "", K::item, off, off, on, &TForm1::SaveVKBcustomClick},
    {nullptr, "Vocabulary1", "", "", K::separator, on, off, on, nullptr},
    {"Utf81", "Vocabulary1", "Utf8", "", K::menu, on, off, on, nullptr},
    {"ForceUtf8onload1", "Utf81", "ForceUtf8Load", "", K::checkItem, on, off, on, &TForm1::ForceUtf8onload1Click},
    {"ForceUtf8onsave1", "Utf81", "ForceUtf8Export", "", K::checkItem, on, off, on,
     &TForm1::ForceUtf8onload1Click},

    {"Tools1", "MainMenu1", "Tools", "", K::menu, on, off, on, nullptr},
    {"EspCompare1", "Tools1", "LoadEspCompare", "", K::item, off, off, on, &TForm1::EspCompare1Click},
    {"McmCompare1", "Tools1", "LoadMcMCompare", "", K::item, off, off, on, &TForm1::McmCompare1Click},

    {"XML1", "MainMenu1", "XML", "", K::menu, on, off, on, nullptr},
    {"LoadCurrentXML1", "XML1", "LoadCurrentXML", "", K::item, off, off, on, &TForm1::LoadCurrentXML1Click},
    {"xmlSave1", "XML1", "SaveCurrentXml", "", K::item, off, off, on, &TForm1::xmlSave1Click},

    // ---- popup menus -----------------------------------------------------------------
    {"PopupMenu1", nullptr, "", "", K::popup, on, off, on, nullptr},
    {"EditString2", "PopupMenu1", "Menu_Edit", "", K::item, on, off, on, &TForm1::EditString2Click},
    {"ValidTranslation1", "PopupMenu1", "Menu_Validate", "", K::item, on, off, on,
     &TForm1::ValidTranslation1Click},
    {"ValidTranslationPartial", "PopupMenu1", "Menu_Partial", "", K::item, on, off, on,
     &TForm1::ValidTranslationPartialClick},
    {"CancelTranslation1", "PopupMenu1", "Menu_Cancel", "", K::item, on, off, on,
     &TForm1::CancelTranslation1Click},
    {"SelectionFixAliasMatch1", "PopupMenu1", "Menu_FixAlias", "", K::item, on, off, on,
     &TForm1::SelectionFixAliasMatch1Click},
    {nullptr, "PopupMenu1", "", "", K::separator, on, off, on, nullptr},
    {"AddFieldCustom1", "PopupMenu1", "Menu_AddField", "Ctrl+N", K::item, off, off, on,
     &TForm1::AddFieldCustom1Click},

    {"PopupMenu2", nullptr, "", "", K::popup, on, off, on, nullptr},
    {"translate2", "PopupMenu2", "Menu_Edit2", "", K::item, on, off, on, &TForm1::translate2Click},
    {"translate1", "PopupMenu2", "Menu_Validate2", "", K::item, on, off, on, &TForm1::translate1Click},

    {"PopupMenu3", nullptr, "", "", K::popup, on, off, on, nullptr},
    {"ExpandAll1", "PopupMenu3", "Menu_ExpandAll", "", K::item, on, off, on, &TForm1::ExpandAll1Click},
    {"CollapseAll1", "PopupMenu3", "Menu_CollapseAll", "", K::item, on, off, on, &TForm1::CollapseAll1Click},

    {"PopupMenu4", nullptr, "", "", K::popup, on, off, on, nullptr},
    {"menueditvkb1", "PopupMenu4", "menu_editvkb", "", K::item, off, off, on, &TForm1::ToolButton19Click},
    {"menuApplyvkb1", "PopupMenu4", "menu_Applyvkb", "", K::item, off, off, on, &TForm1::ToolButton35Click},
    {nullptr, "PopupMenu4", "", "", K::separator, on, off, on, nullptr},
    {"menuDelete1", "PopupMenu4", "menu_deletevkb", "", K::item, on, off, on, &TForm1::menuDelete1Click},

    // ---- tool bars -------------------------------------------------------------------
    {"ToolBar1", nullptr, "", "", K::toolBar, on, off, on, nullptr},
    {"ToolButton26", "ToolBar1", "Hint_SearchEdid", "", K::radio, on, off, off, &TForm1::ToolButton1Click},
    {"ToolButton1", "ToolBar1", "Hint_SearchSource", "", K::radio, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton2", "ToolBar1", "Hint_SearchDest", "", K::radio, on, off, on, &TForm1::ToolButton1Click},
    {nullptr, "ToolBar1", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton4", "ToolBar1", "Hint_SearchTrans", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton5", "ToolBar1", "Hint_SearchNoTrans", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton7", "ToolBar1", "Hint_SearchVal", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton6", "ToolBar1", "Hint_SearchPart", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton8", "ToolBar1", "Hint_SearchLD", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton9", "ToolBar1", "Hint_SearchAlias", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton15", "ToolBar1", "Hint_SearchDupli", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {"ToolButton12", "ToolBar1", "Hint_SearchWarn", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {nullptr, "ToolBar1", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton27", "ToolBar1", "Hint_ShowNull", "", K::check, on, on, on, &TForm1::ToolButton1Click},
    {nullptr, "ToolBar1", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton23", "ToolBar1", "Hint_SearchCheck", "", K::push, on, off, on, &TForm1::ToolButton23Click},
    {"ToolButton24", "ToolBar1", "Hint_SearchunCheck", "", K::push, on, off, on, &TForm1::ToolButton24Click},
    {nullptr, "ToolBar1", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton13", "ToolBar1", "Trans_Exact", "", K::push, off, off, on, &TForm1::TranslateExactMenu1Click},
    {"ToolButton25", "ToolBar1", "Heuristic", "", K::push, off, off, on, &TForm1::HeuristicMenu1Click},
    {"ToolButton11", "ToolBar1", "SearchandReplace", "", K::push, on, off, on, &TForm1::SearchandReplace1Click},

    {"ToolBar3", nullptr, "", "", K::toolBar, on, off, on, nullptr},
    {"ToolButton17", "ToolBar3", "Hint_VocabUnSel", "", K::push, on, off, on, &TForm1::ToolButton17Click},
    {"ToolButton16", "ToolBar3", "Hint_VocabSel", "", K::push, on, off, on, &TForm1::ToolButton16Click},
    {"ToolButton31", "ToolBar3", "Hint_SortVKB", "", K::push, on, off, on, &TForm1::ToolButton31Click},
    {nullptr, "ToolBar3", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton35", "ToolBar3", "Hint_applyVkb", "", K::push, off, off, on, &TForm1::ToolButton35Click},
    {nullptr, "ToolBar3", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton19", "ToolBar3", "Hint_OpenEditVKB", "", K::push, off, off, on, &TForm1::ToolButton19Click},
    {"ToolButton30", "ToolBar3", "Hint_mergeVKB", "", K::push, off, off, on, &TForm1::ToolButton30Click},
    {nullptr, "ToolBar3", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton21", "ToolBar3", "Hint_VocabOCustom", "", K::push, on, off, on, &TForm1::OpenVKBcustomClick},
    {"ToolButton22", "ToolBar3", "Hint_VocabSCustom", "", K::push, off, off, on, &TForm1::SaveVKBcustomClick},
    {nullptr, "ToolBar3", "", "", K::separator, on, off, on, nullptr},
    {"ToolButton18", "ToolBar3", "Hint_VocabReload", "", K::push, on, off, on, &TForm1::ToolButton18Click},
    {"ToolButton28", "ToolBar3", "Hint_OpenUserFolder", "", K::push, on, off, on, &TForm1::ToolButton28Click},
    {"ToolButton20", "ToolBar3", "Set_Options", "", K::push, on, off, on, &TForm1::SetStringsLanguage1Click},

    {"ToolBar2", nullptr, "", "", K::toolBar, on, off, on, nullptr},
    {"ToolButton37", "ToolBar2", "Hint_EditSNext", "", K::push, on, off, on, &TForm1::ToolButton37Click},
    {"ToolButton38", "ToolBar2", "Hint_EditSPrevious", "", K::push, on, off, on, &TForm1::ToolButton38Click},
    {nullptr, "ToolBar2", "", "", K::separator, on, off, on, nullptr},
    // Read by the script string builder; clicking it only changes its state.
    {"ToolButton40", "ToolBar2", "Hint_LockTranslateTag", "", K::check, on, on, on, nullptr},
};

// Each row gives a page control's name, a tab sheet's name and the key of its label; PageControl1
// has three rows and pagecontrol2 seven, and the rows of one control follow one another in the
// order listed.
const tTabDef tabs[] = {
    {"PageControl1", "TabSheet1", "STRINGS"},      {"PageControl1", "TabSheet3", "DLSTRINGS"},
    {"PageControl1", "TabSheet4", "ILSTRINGS"},    {"pagecontrol2", "TabSheet8", "Home"},
    {"pagecontrol2", "TabSheet7", "AutoTranslation"}, {"pagecontrol2", "TabSheet9", "Vocabulary"},
    {"pagecontrol2", "TabSheet5", "EspTree"},      {"pagecontrol2", "TabSheet10", "PexData"},
    {"pagecontrol2", "TabSheet6", "Records_def"},  {"pagecontrol2", "TabSheet2", "Log"},
};

// Each row pairs a timer's object name with its number; TimerLD is the timer that fillLDTree stops
// at its start and whose timeout runs fillLDTree.
const tTimerDef timers[] = {
    {"TimerSearch", 250},
    {"TimerLD", 250},
    {"TimerSearchPex", 300},
};

} // namespace

// The span views the static array itself, so it stays valid for the whole run and its size is the
// row count.
std::span<const tCommandDef> commandTable() { return commands; }

// Looks a command row up by its object name; name must be a valid C string.
const tCommandDef *findCommand(const char *name)
{
  // A linear search in table order that returns the first match. Unnamed separators are skipped
  // before strcmp because their name is null, while the named separator N2 can still be found.
  for (const tCommandDef &c : commands)
    if (c.name && std::strcmp(c.name, name) == 0)
      return &c;
  // A mistyped name or an unnamed row gives null, which the caller has to check.
  return nullptr;
}

// Views the static tab table directly, valid for the whole run.
std::span<const tTabDef> tabTable() { return tabs; }

// Views the static timer table directly, valid for the whole run.
std::span<const tTimerDef> timerTable() { return timers; }
