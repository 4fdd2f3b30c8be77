#pragma once
// Loaded texts whose decode replaced bytes the load's code page does not define (invalid
// UTF-8 under "ForceUtf8Load", an undefined cp1252 byte) with U+FFFD. Written back from the
// decoded text they would become EF BF BD or "?" in fields and tables nobody translated, so a
// text written unchanged in the load's page is written from the bytes it was read with. Only
// such texts keep their bytes (rare: a text holding U+FFFD), by the table and ID of the entry
// that shows them; the plugin and table writers ask here before encoding a source unchanged.
#include "core/Lexm_codepage.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

class tSkyStr;

// Whether bytes, decoded in page c to text, lost some of themselves to U+FFFD. Cheap for
// every other text: only a text holding U+FFFD is looked at further (in UTF-8 the bytes may
// spell U+FFFD itself).
bool decodeReplacedBytes(QStringView text, QByteArrayView bytes, const rCodepage &c);
// The same page for writing: both UTF-8, or the same Windows page.
bool samePage(const rCodepage &a, const rCodepage &b);

class tUndecodedTexts {
public:
  // Keeps bytes as the stored form of text, the source of entry (listIndex, id), read in page.
  // bytes is kept as given (implicitly shared by the entries of one text).
  void add(int listIndex, quint32 id, const QString &text, const QByteArray &bytes, const rCodepage &page);
  // The kept bytes of sk's source when sk still holds the text they were read as, else null;
  // page gets the page they were read in.
  const QByteArray *bytesOf(const tSkyStr &sk, rCodepage &page) const;
  void clear() { kept.clear(); }
  qsizetype size() const { return kept.size(); }

private:
  struct rKept {
    QString text;
    QByteArray bytes;
    rCodepage page;
  };
  QHash<quint64, rKept> kept;
};

// What a writer met among the texts it wrote unchanged: those whose kept bytes it could not
// use because the export's page is not the load's. They are written from their U+FFFD
// characters; the log names them.
class tUndecodedTally {
public:
  // The bytes to write for sk's source unchanged in page exportPage, or null to encode the
  // text (and sk is counted when its kept bytes were read in another page).
  const QByteArray *storedBytes(const tSkyStr &sk, const rCodepage &exportPage);
  int count() const { return int(ids.size()); }
  // "Fbk_UndecodedWritten" naming the file, the count, the page and the texts' IDs (the
  // first few); empty when nothing was counted.
  QString note(const QString &fileName, const rCodepage &exportPage) const;

private:
  QList<quint32> ids;
};

// The bytes of the loaded file's texts whose decode replaced some; emptied with the file
// (program-wide state, defined with the rest in core/Lexm_globals.cpp).
extern tUndecodedTexts undecodedTexts;
