#pragma once
// User-interface texts. Every caption, hint and message is a key; its text comes from the
// chosen language's Res.ini, with English filling the keys that language lacks.
#include "core/Lexm_resFormat.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

// The loaded "key=text" lines in file order: the chosen language first, then the English
// lines appended by mergeFallbackKeys. A key is the part before the first "=", untrimmed,
// matched without regard to case; the first line with a non-empty text wins, so an empty
// text in a language file lets English show instead of the bare key.
class tResList {
public:
  void clear();
  void setLines(const QStringList &lines);
  void append(const QString &line);
  const QStringList &lines() const { return m_lines; }
  // The raw text of key, "<br>" not yet replaced; empty when no line gives one.
  QString text(const QString &key) const;

private:
  void index(const QString &line);
  QStringList m_lines;
  QHash<QString, QString> m_texts; // folded key -> first non-empty text
};

tResList &resList();

// What a "<br>" (lower case only) of a Res.ini text becomes.
inline constexpr QLatin1StringView resLineBreak("\r\n");
// The text of key with every "<br>" turned into resLineBreak; the key itself when there is no
// text.
QString getRes(const QString &key);
// Texts put together for one message, one a line, broken as a "<br>" of a Res.ini text
// breaks it: the windows show every message's lines alike.
QString resLines(const QStringList &lines);
// getRes(key) formatted with args; "Args_Error in: " + key when the text does not fit them.
QString getResFmt(const QString &key, std::span<const tFmtArg> args);
inline QString getResFmt(const QString &key, std::initializer_list<tFmtArg> args)
{
  return getResFmt(key, std::span<const tFmtArg>(args.begin(), args.size()));
}

// Appends every fallback line whose key has no text yet; returns those keys in order.
QStringList mergeFallbackKeys(const QStringList &fallback);

// The language folders under resFolder ("common" and files left out), sorted by name.
QStringList languageFolders(const QString &resFolder);
// The index of currentLang in langs (ASCII letters folded), else 0; -1 for an empty list.
int languageIndex(const QStringList &langs, const QString &currentLang);

// Keys of the export commands by modeKind; their texts go into the two caption arrays.
inline const std::array<QString, 4> exportMenuKeys = {
    QStringLiteral("Menu_ExportStr"), QStringLiteral("Menu_ExportEsp"), QStringLiteral("Menu_ExportMCM"),
    QStringLiteral("Menu_ExportPex")};
inline const std::array<QString, 4> exportAsMenuKeys = {
    QStringLiteral("Menu_ExportStrAs"), QStringLiteral("Menu_ExportEspAs"), QStringLiteral("Menu_ExportMCMAs"),
    QStringLiteral("Menu_ExportPexAs")};

// Ready texts the code uses in many places. They hold their keys until
// translateGlobalTexts has run, and texts afterwards.
struct tGlobalTexts {
  QString txtFilterEsp = QStringLiteral("FilterEsp");
  QString txtFiltertxt = QStringLiteral("Filtertxt");
  QString txtFilterpex = QStringLiteral("Filterpex");
  QString txtFilterStr = QStringLiteral("FilterStr");
  QString txtDocsMissing = QStringLiteral("DocsMissing");
  QString txtUpdateSimilarStrings = QStringLiteral("Update_Similar_Strings");
  QString txtReadError = QStringLiteral("Fbk_ReadError");
  QString txtTESLocalized2 = QStringLiteral("Fbk_TESLocalized2");
  QString txtTotal = QStringLiteral("FbK_Total");
  QString txtLogCount = QStringLiteral("Log_Count");
  QString txtLogSize = QStringLiteral("Log_Size");
  QString txtLogCodepage = QStringLiteral("Log_codepage");
  QString txtFileGen = QStringLiteral("fbk_FileGen");
  QString txtNoFileGen = QStringLiteral("fbk_NoFileGen");
  QString txtDetails = QStringLiteral("fbk_Details");
  QString txtCacheinfo = QStringLiteral("fbk_Cacheinfo");
  std::array<QString, 2> txtNullTag = {QString(), QStringLiteral("bNullTag")};
  std::array<QString, 2> txtDiffStr = {QStringLiteral("Fdb_DiffStr1"), QStringLiteral("Fdb_DiffStr2")};
  std::array<QString, 3> txtFoundState = {QStringLiteral("notFOUND"), QStringLiteral("FOUND"),
                                          QStringLiteral("inBSA")};
  std::array<QString, 2> txtGenYesNo = {QStringLiteral("GenNO"), QStringLiteral("GenYES")};
  std::array<QString, 4> exportMenuCaptions = exportMenuKeys;
  std::array<QString, 4> exportAsMenuCaptions = exportAsMenuKeys;
};

tGlobalTexts &globalTexts();
// Replaces every global text by the text of its key (the empty first txtNullTag stays).
void translateGlobalTexts();

// Empties resList and puts the keys back into the global texts (tests).
void resetUiTexts();

// The user-interface language step of the start-up: langFolder from appFolder and uiLang
// (the folder found without regard to case), resList from its Res.ini, the English lines
// for the keys it lacks with one "UIFallback found for: " log line each, then the global
// texts. The windows translate themselves afterwards.
void loadUiLanguage();
