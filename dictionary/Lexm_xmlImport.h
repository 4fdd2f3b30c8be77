#pragma once
// Reading an XML exchange file (see Lexm_xmlExport.h) and applying it to the loaded file like
// a dictionary. The whole document becomes entries before anything is applied, so a file
// damaged anywhere changes no string. A document that declares an entity is refused before
// anything could expand it (the predefined entities and character references are read), so
// a small hostile file cannot grow into gigabytes.
#include "core/Lexm_globals.h"
#include "dictionary/Lexm_dictJob.h"

#include <QByteArrayView>
#include <QString>

// The entries of an XML document, per table sorted by cmpStringFull with the first of equal
// ones kept: of the root's children (whatever the root is named) every "Content" is read;
// each of its "String" children with "List" 0, 1 or 2 gives one entry (translated, partial
// when "Partial" is exactly "1"), its texts from the last "Source" and "Dest" children with
// every line break as CR LF, fully analysed. False for a document that is not well-formed or
// declares an entity, with lists left empty.
bool readXmlEntries(QByteArrayView bytes, tSkyStrLists &lists);

// Reads fileName into tempLists and applies them with applyTempLists, a loaded source meeting
// an imported one whatever the kind of its line breaks, and a translation taken getting the
// kind the string uses. A file that cannot be read or is not well-formed shows "XML_ERROR"
// with the dialog and changes nothing. tempLists is emptied either way.
bool importXml(const QString &fileName, tDictJobHooks &hooks);
