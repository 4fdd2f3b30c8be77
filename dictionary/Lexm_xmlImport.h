#pragma once
// Reading an XML exchange file (see Lexm_xmlExport.h) and applying it to the loaded file like
// a dictionary. The whole document becomes entries before anything is applied, so a file
// damaged anywhere changes no string. A document that declares an entity is refused before
// anything could expand it (the predefined entities and character references are read), so
// a small hostile file cannot grow into gigabytes; the limits on depth and on the length of a
// start tag keep the parser's own work linear in the file.
#include "core/Lexm_globals.h"
#include "dictionary/Lexm_dictJob.h"

#include <QByteArrayView>
#include <QString>

// Why a document was refused: the parser's own error, or the program's for a document beyond
// the format's limits, and the line (from 1) where reading stopped.
struct rXmlReadFault {
  QString cause;
  qint64 line = 0;
};

// The entries of an XML document, per table sorted by cmpStringFull with the first of equal
// ones kept: of the root's children (whatever the root is named) every "Content" is read;
// each of its "String" children with "List" 0, 1 or 2 gives one entry (translated, partial
// when "Partial" is exactly "1"), its texts from the last "Source" and "Dest" children with
// every line break as CR LF, fully analysed. False, with lists left empty and fault (when
// given) saying why, for a document that is not well-formed, declares an entity, nests an
// element deeper than the format's four levels (so nothing inside a Source or Dest), or holds
// a start tag longer than 4,096 characters (no tag of the format comes near).
bool readXmlEntries(QByteArrayView bytes, tSkyStrLists &lists, rXmlReadFault *fault = nullptr);

// Reads fileName into tempLists and applies them with applyTempLists, a loaded source meeting
// an imported one whatever the kind of its line breaks, and a translation taken getting the
// kind the string uses. A file that cannot be read shows "XML_ReadError" with the system's
// reason, a document refused "XML_ParseError" with the line and the cause, both naming the
// file, with the dialog; nothing changes. tempLists is emptied either way.
bool importXml(const QString &fileName, tDictJobHooks &hooks);
