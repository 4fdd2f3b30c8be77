#pragma once
// Name rules for game files and dictionaries, the line filters of the data files and the
// small text trims the readers and writers share.
#include <QString>
#include <QStringList>

// A name of the form base name, "_", language.
struct rStringLang {
  QString s1;   // the language part
  QString name; // the base-name part
};

// The name without its last extension only ("a.b.esp" gives "a.b"); a dot inside a folder
// name is not an extension.
QString stripExtension(const QString &name);

// The name without its last extension when that is one of the kinds the program loads
// (.esp, .esm, .esl, the three string tables, .txt, .bsa, .pex), in any letter case: add-on
// names may hold dots of their own ("MyMod v8.1"), which are part of the name.
QString stripLoadedExtension(const QString &name);

// Splits at the last "_"; a missing or empty part becomes "unknown". Add-on names may hold
// "_" themselves, so only the last one separates the language.
rStringLang splitLangSuffix(const QString &name);
void splitLangSuffix(const QString &name, rStringLang &r);

// Dictionary and preset names: name, "_", source, "_", destination. Splits at the last two
// "_"; an empty name part becomes "Unknown". With a single "_" only dst is set; with none,
// nothing.
void splitLangPairName(const QString &s, QString &src, QString &dst, QString &name);

// Blanks and control characters trimmed at both ends and every character of
// badFileNameChars removed.
QString cleanFileName(const QString &s);

// A one-character source with an empty translation: the writers store one blank instead.
bool isOneCharEmpty(const QString &s, const QString &t);

// Trims characters up to and including the blank (the platform's Trim) at both ends.
QString trimBlanksAndControls(const QString &s);

// Data-file lines: a line is a comment when its very first character is "#" or it is empty
// after trimming blanks and control characters.
bool isCommentLine(const QString &s);
void removeCommentLines(QStringList &lines);
// Comments and every line without "=" go (the language files).
void keepKeyValueLines(QStringList &lines);

// s without its trailing run of ch (or of any character of chars).
QString trimTrailingChar(const QString &s, QChar ch);
QString trimTrailingChars(const QString &s, QStringView chars);

// a / b, or 0 when b is 0.
double ratio(qint32 a, qint32 b);

// Puts header's lines, in their order, before the first line of lines.
void prependHtmlHeader(QStringList &lines, const QStringList &header);
// The same with the language folder's header.tpl (headerTplLines).
void prependHtmlHeader(QStringList &lines);
