#pragma once
// prefs.ini: the settings file, in its own line format (UTF-8 with a BOM, CR LF, Booleans as
// -1/0, indexed keys for the lists). The text logic here knows no window: the main window
// gathers its values into a tPrefsValues, and these routines read and write the text.
#include "core/Lexm_typedef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

// Every value the file holds, settings and main-window state alike.
struct tPrefsValues {
  bool isFirstLaunch = true;
  QString uiLang = QStringLiteral("English");
  QString stringsFolder;
  QString stringAddonFolder;
  QString papyrusPexFolder;
  QString espFolder;
  QString xmlFolder;
  QString espCompareFolder;
  QString espBackupFolder;
  QString sourceLang = QStringLiteral("english");
  QString destLang = QStringLiteral("french");
  QString synFont = QStringLiteral("Courier New");
  bool authSound = true;
  bool useAddonHash = false;
  bool espBackupOptSimple = true;
  bool espBackupOptFolder = false;
  bool optAutoSelectField = true;
  bool showNullDefault = true; // the down state of the blank-source filter button
  qint32 vkbBackupCount = 3;
  bool expertMode = false;
  rwindowpos mainPos;
  rwindowpos editorPos;
  QStringList recentAddon;       // file order
  QStringList presetlang;        // sorted, no duplicates
  QStringList cacheDisabledList; // sorted, no duplicates
  QStringList loadOrder;         // file order
};

// Limits of the indexed keys, as many entries as are written and read back.
constexpr int prefsMaxRecent = 11;
constexpr int prefsMaxPresets = 11;
constexpr int prefsMaxIndexed = 4096;
// A settings file larger than this is not ours; it is ignored like an unreadable one.
constexpr qint64 prefsMaxFileSize = 64 * 1024 * 1024;

// Case of the ASCII letters ignored, as every key lookup of the program does.
struct tKeyLess {
  bool operator()(const QString &a, const QString &b) const;
};

// The file parsed once: key (before the first "=") to value; the first line of a key wins.
class tPrefsMap {
public:
  tPrefsMap() = default;
  explicit tPrefsMap(const QByteArray &fileBytes);
  // Null QString when the key is absent.
  QString value(const QString &key) const;
  bool contains(const QString &key) const { return map.count(key) != 0; }

private:
  std::map<QString, QString, tKeyLess> map;
};

// The file's text, decoded by its BOM (UTF-8, UTF-16 LE or BE), else as the system's code page.
QString decodePrefsText(const QByteArray &bytes);

void assignIfNotEmpty(const QString &value, QString &setting);
// "-1"/"0" and any number (non-zero is true), or the words True/False in any case.
bool prefsBool(const tPrefsMap &m, const QString &key, bool defaultValue);
qint32 prefsInt(const tPrefsMap &m, const QString &key, qint32 defaultValue);

// Adds s to a list kept sorted by the program's text order, ignoring duplicates.
void addSortedUnique(QStringList &list, const QString &s);

// Reads every key into v: strings keep v's value when empty or missing, Booleans and
// integers take their defaults when missing or unreadable, the lists are appended to.
void readPrefs(const tPrefsMap &m, tPrefsValues &v);
void readPrefs(const QByteArray &fileBytes, tPrefsValues &v);
// The whole file, BOM and CR LF included.
QByteArray writePrefs(const tPrefsValues &v);

// The settings of the program-wide state into v and back (window parts untouched).
void settingsToPrefs(tPrefsValues &v);
void prefsToSettings(const tPrefsValues &v);
