/*
 * Turns the settings file's bytes into a key/value map, reads typed values from that map into a
 * tPrefsValues, and writes a tPrefsValues back out as UTF-8 text with a BOM and CR LF line ends.
 * Reading runs decodePrefsText, then tPrefsMap, then readPrefs, which falls back to a fresh
 * tPrefsValues' default for each Boolean or number that is missing or unreadable. Writing runs
 * through writePrefs, using the same keys, so its output reads back into the same values.
 * settingsToPrefs and prefsToSettings copy the program-wide settings into and out of the struct,
 * leaving mainPos, showNullDefault and the four lists alone.
 */
#include "mainwindow/Lexm_prefs.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

// The map's order and key equality both come from compareText: two keys are the same key when it
// returns 0 for them.
bool tKeyLess::operator()(const QString &a, const QString &b) const { return compareText(a, b) < 0; }

QString decodePrefsText(const QByteArray &bytes)
{
  // The BOM is cut off before decoding; otherwise it would become part of the first line's key,
  // and a first key such as "isFirstLaunch" would never be found.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder d(QStringDecoder::Utf16LE);
    return d.decode(bytes.sliced(2));
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder d(QStringDecoder::Utf16BE);
    return d.decode(bytes.sliced(2));
  }
  // Without a BOM the bytes are taken as the system's code page; writePrefs always writes the
  // UTF-8 BOM, so only files written by other means take this path.
  QStringDecoder d(QStringDecoder::System);
  return d.decode(bytes);
}

tPrefsMap::tPrefsMap(const QByteArray &fileBytes)
{
  const QString text = decodePrefsText(fileBytes);
  qsizetype start = 0;
  const qsizetype n = text.size();
  // Lines end at a lone CR, a lone LF or a CR LF pair. The key is the text before the first "="
  // and the value is everything after it, so "k=a=b" gives key "k" and value "a=b". Lines without
  // "=" (blank ones included) are skipped, and emplace leaves an existing key untouched.
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != u'\r' && text[end] != u'\n')
      ++end;
    const QStringView line = QStringView(text).sliced(start, end - start);
    const qsizetype eq = line.indexOf(u'=');
    if (eq >= 0)
      map.emplace(line.first(eq).toString(), line.sliced(eq + 1).toString()); // keeps the first
    // A CR LF pair is one break: for "a=1\r\nb=2", end stops at 3 on the CR, moves to 4 on the LF,
    // and the next line starts at 5.
    if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
}

QString tPrefsMap::value(const QString &key) const
{
  const auto it = map.find(key);
  return it == map.end() ? QString() : it->second;
}

void assignIfNotEmpty(const QString &value, QString &setting)
{
  if (!value.isEmpty())
    setting = value;
}

// "-1" reads as true and "0" as false, as does any finite number, by whether it is non-zero ("2.5"
// is true). Text that is not a finite number is checked against the two words, and anything else,
// such as "yes", gives defaultValue.
bool prefsBool(const tPrefsMap &m, const QString &key, bool defaultValue)
{
  const QString s = m.value(key);
  if (s.isNull())
    return defaultValue;
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (ok && std::isfinite(d))
    return d != 0.0;
  if (sameText(s, QStringLiteral("True")))
    return true;
  if (sameText(s, QStringLiteral("False")))
    return false;
  return defaultValue;
}

// A missing key yields a null string, which fails toInt, so the default applies. Only decimal is
// accepted, so "0x10" or a value outside qint32 also gives defaultValue.
qint32 prefsInt(const tPrefsMap &m, const QString &key, qint32 defaultValue)
{
  const QString s = m.value(key);
  bool ok = false;
  const qint32 v = s.toInt(&ok, 10);
  return ok ? v : defaultValue;
}

// The list must already be sorted by compareText for lower_bound to find the right place. For
// ["a","c"], adding "b" stops at "c", which is not the same text, so "b" goes before it, giving
// ["a","b","c"]. An entry sameText calls equal at that position makes the call return without
// changes.
void addSortedUnique(QStringList &list, const QString &s)
{
  const auto it = std::lower_bound(list.begin(), list.end(), s,
                                   [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  if (it != list.end() && sameText(*it, s))
    return;
  list.insert(it, s);
}

namespace {

// Hex indexes are three upper-case digits (255 gives "0FF", so the key is "cachedisabled0FF"),
// which covers 0 to 4095 (prefsMaxIndexed is 4096). Decimal indexes have no padding, for example
// "Recent10".
QString indexedKey(const char *prefix, int i, bool hex)
{
  const QString index = hex ? QStringLiteral("%1").arg(i, 3, 16, QLatin1Char('0')).toUpper() : QString::number(i);
  return QLatin1String(prefix) + index;
}

// Every index from 0 to count-1 is probed, so a missing or empty entry leaves a gap without ending
// the read. Entries are appended to list rather than replacing it; sorted lists drop duplicates,
// while file-order lists keep them.
void readIndexed(const tPrefsMap &m, const char *prefix, int count, bool hex, bool sorted, QStringList &list)
{
  for (int i = 0; i < count; ++i) {
    const QString s = m.value(indexedKey(prefix, i, hex));
    if (s.isEmpty())
      continue;
    if (sorted)
      addSortedUnique(list, s);
    else
      list << s;
  }
}

// Each field falls back to what a default-constructed rwindowpos holds. The prefix picks the
// window: "" reads "POSW" and the like, while "S" reads "SPOSW".
void readPos(const tPrefsMap &m, const char *prefix, rwindowpos &p)
{
  const rwindowpos d;
  const QString pre = QLatin1String(prefix);
  p.width = prefsInt(m, pre + QStringLiteral("POSW"), d.width);
  p.height = prefsInt(m, pre + QStringLiteral("POSH"), d.height);
  p.top = prefsInt(m, pre + QStringLiteral("POST"), d.top);
  p.left = prefsInt(m, pre + QStringLiteral("POSL"), d.left);
  p.Control1 = prefsInt(m, pre + QStringLiteral("PAGE1"), d.Control1);
}

// A value with a line break would end its line early and plant a line of its own.
QString oneLine(const QString &s)
{
  return (s.contains(u'\r') || s.contains(u'\n')) ? QString() : s;
}

} // namespace

// Strings go through assignIfNotEmpty, so a missing or empty value keeps whatever v held before
// the call, not d's value. The lists are appended to, so a v whose lists already hold entries ends
// up with them twice in file-order lists.
void readPrefs(const tPrefsMap &m, tPrefsValues &v)
{
  const tPrefsValues d; // the defaults of Booleans and numbers
  v.isFirstLaunch = prefsBool(m, QStringLiteral("isFirstLaunch"), d.isFirstLaunch);
  assignIfNotEmpty(m.value(QStringLiteral("UILang")), v.uiLang);
  assignIfNotEmpty(m.value(QStringLiteral("StringsFolder")), v.stringsFolder);
  assignIfNotEmpty(m.value(QStringLiteral("StringAddonFolder")), v.stringAddonFolder);
  assignIfNotEmpty(m.value(QStringLiteral("papyrusPexFolder")), v.papyrusPexFolder);
  assignIfNotEmpty(m.value(QStringLiteral("EspFolder")), v.espFolder);
  assignIfNotEmpty(m.value(QStringLiteral("XMLFolder")), v.xmlFolder);
  assignIfNotEmpty(m.value(QStringLiteral("EspCompareFolder")), v.espCompareFolder);
  assignIfNotEmpty(m.value(QStringLiteral("EspBackup")), v.espBackupFolder);
  assignIfNotEmpty(m.value(QStringLiteral("SourceLang")), v.sourceLang);
  assignIfNotEmpty(m.value(QStringLiteral("DestLang")), v.destLang);
  assignIfNotEmpty(m.value(QStringLiteral("SYNFONT")), v.synFont);
  v.authSound = prefsBool(m, QStringLiteral("authSound"), d.authSound);
  v.useAddonHash = prefsBool(m, QStringLiteral("useAddonHash"), d.useAddonHash);
  v.espBackupOptSimple = prefsBool(m, QStringLiteral("EspBackupOptSimple"), d.espBackupOptSimple);
  v.espBackupOptFolder = prefsBool(m, QStringLiteral("EspBackupOptFolder"), d.espBackupOptFolder);
  v.optAutoSelectField = prefsBool(m, QStringLiteral("OptAutoSelectField"), d.optAutoSelectField);
  v.showNullDefault = prefsBool(m, QStringLiteral("showNullDefault"), d.showNullDefault);
  v.vkbBackupCount = prefsInt(m, QStringLiteral("vkbbackupCount"), d.vkbBackupCount);
  v.expertMode = prefsBool(m, QStringLiteral("lexmexpertMode"), d.expertMode);
  readPos(m, "", v.mainPos);
  readPos(m, "S", v.editorPos);
  // At most prefsMaxRecent (11) recent files and presets are read, and at most 4096 entries of
  // each hex-indexed list, matching what writePrefs writes.
  readIndexed(m, "Recent", prefsMaxRecent, false, false, v.recentAddon);
  readIndexed(m, "PresetLang", prefsMaxPresets, false, true, v.presetlang);
  readIndexed(m, "cachedisabled", prefsMaxIndexed, true, true, v.cacheDisabledList);
  readIndexed(m, "loadOrder", prefsMaxIndexed, true, false, v.loadOrder);
}

// Parses the bytes into a temporary map and reads it.
void readPrefs(const QByteArray &fileBytes, tPrefsValues &v) { readPrefs(tPrefsMap(fileBytes), v); }

// Keys and value forms mirror readPrefs, so a write followed by a read restores each field. A
// string holding a line break is written empty, which a later read treats as missing and so keeps
// the prior value.
QByteArray writePrefs(const tPrefsValues &v)
{
  QString text;
  auto line = [&text](const QString &key, const QString &value) {
    text += key;
    text += u'=';
    text += oneLine(value);
    text += QLatin1String("\r\n");
  };
  // true is written as "-1"; prefsBool reads any non-zero number back as true.
  auto boolean = [&line](const char *key, bool b) {
    line(QLatin1String(key), b ? QStringLiteral("-1") : QStringLiteral("0"));
  };
  auto number = [&line](const QString &key, qint32 n) { line(key, QString::number(n)); };
  auto pos = [&number](const char *prefix, const rwindowpos &p) {
    const QString pre = QLatin1String(prefix);
    number(pre + QStringLiteral("POSW"), p.width);
    number(pre + QStringLiteral("POSH"), p.height);
    number(pre + QStringLiteral("POST"), p.top);
    number(pre + QStringLiteral("POSL"), p.left);
    number(pre + QStringLiteral("PAGE1"), p.Control1);
  };
  // Writes entries 0 to limit-1 consecutively and drops the rest: 15 recent files give Recent0 to
  // Recent10 only. An empty entry still writes "key=", which readIndexed skips.
  auto indexed = [&line](const char *prefix, const QStringList &list, int limit, bool hex) {
    const int n = int(std::min<qsizetype>(list.size(), limit));
    for (int i = 0; i < n; ++i)
      line(indexedKey(prefix, i, hex), list[i]);
  };

  boolean("isFirstLaunch", v.isFirstLaunch);
  line(QStringLiteral("UILang"), v.uiLang);
  line(QStringLiteral("StringsFolder"), v.stringsFolder);
  line(QStringLiteral("StringAddonFolder"), v.stringAddonFolder);
  line(QStringLiteral("papyrusPexFolder"), v.papyrusPexFolder);
  line(QStringLiteral("EspFolder"), v.espFolder);
  line(QStringLiteral("XMLFolder"), v.xmlFolder);
  line(QStringLiteral("EspCompareFolder"), v.espCompareFolder);
  line(QStringLiteral("EspBackup"), v.espBackupFolder);
  line(QStringLiteral("SourceLang"), v.sourceLang);
  line(QStringLiteral("DestLang"), v.destLang);
  line(QStringLiteral("SYNFONT"), v.synFont);
  boolean("authSound", v.authSound);
  boolean("useAddonHash", v.useAddonHash);
  boolean("EspBackupOptSimple", v.espBackupOptSimple);
  boolean("EspBackupOptFolder", v.espBackupOptFolder);
  boolean("OptAutoSelectField", v.optAutoSelectField);
  boolean("showNullDefault", v.showNullDefault);
  number(QStringLiteral("vkbbackupCount"), v.vkbBackupCount);
  boolean("lexmexpertMode", v.expertMode);
  pos("", v.mainPos);
  pos("S", v.editorPos);
  indexed("Recent", v.recentAddon, prefsMaxRecent, false);
  indexed("PresetLang", v.presetlang, prefsMaxPresets, false);
  indexed("cachedisabled", v.cacheDisabledList, prefsMaxIndexed, true);
  indexed("loadOrder", v.loadOrder, prefsMaxIndexed, true);
  // The UTF-8 BOM in front is the first thing decodePrefsText checks for.
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Only the program-wide settings are copied here: mainPos, showNullDefault and the lists must be
// filled by the caller before writePrefs.
void settingsToPrefs(tPrefsValues &v)
{
  v.isFirstLaunch = isFirstLaunch;
  v.uiLang = uiLang;
  v.stringsFolder = stringsFolder;
  v.stringAddonFolder = stringAddonFolder;
  v.papyrusPexFolder = papyrusPexFolder;
  v.espFolder = espFolder;
  v.xmlFolder = xmlFolder;
  v.espCompareFolder = espCompareFolder;
  v.espBackupFolder = espBackupFolder;
  v.sourceLang = sourceLang;
  v.destLang = destLang;
  v.synFont = synFont;
  v.authSound = authSound;
  v.useAddonHash = useAddonHash;
  v.espBackupOptSimple = espBackupOptSimple;
  v.espBackupOptFolder = espBackupOptFolder;
  v.optAutoSelectField = optAutoSelectField;
  v.vkbBackupCount = vkbBackupCount;
  v.expertMode = expertMode;
  v.editorPos = editorWindowPos;
}

void prefsToSettings(const tPrefsValues &v)
{
  isFirstLaunch = v.isFirstLaunch;
  uiLang = v.uiLang;
  stringsFolder = v.stringsFolder;
  stringAddonFolder = v.stringAddonFolder;
  papyrusPexFolder = v.papyrusPexFolder;
  espFolder = v.espFolder;
  xmlFolder = v.xmlFolder;
  espCompareFolder = v.espCompareFolder;
  espBackupFolder = v.espBackupFolder;
  sourceLang = v.sourceLang;
  destLang = v.destLang;
  synFont = v.synFont;
  authSound = v.authSound;
  useAddonHash = v.useAddonHash;
  espBackupOptSimple = v.espBackupOptSimple;
  espBackupOptFolder = v.espBackupOptFolder;
  optAutoSelectField = v.optAutoSelectField;
  vkbBackupCount = v.vkbBackupCount;
  expertMode = v.expertMode;
  editorWindowPos = v.editorPos;
}
