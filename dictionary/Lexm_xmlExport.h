#pragma once
// The XML exchange file written from the loaded file's translations, for another translator or
// tool: root "VKBXMLRessources", "Params" (add-on, source and destination language), then
// "Content" with one "String" per entry (attributes "List" and, for partial ones, "Partial";
// elements "Source" and "Dest"). Written with QXmlStreamWriter in one pass, to memory and then
// through saveBytesAtomic, so a failed export never leaves half a file over an earlier one.
#include "dictionary/Lexm_dictFiles.h"

#include <QByteArray>
#include <QString>

// What "Params" holds.
struct rXmlParams {
  QString addon;
  QString source;
  QString dest;
};

// False when text holds a character XML 1.0 cannot carry (a control other than tab, LF and CR,
// U+FFFE, U+FFFF, a surrogate without its partner); the writer would drop it silently.
bool isXmlText(const QString &text);

// The document for the entries of lists (tables 0, 1, 2 in list order), the progress moving
// every 100 entries. False, with out left empty, when a text cannot be written as it is.
bool buildXmlBytes(const tSkyStrRefLists &lists, const rXmlParams &params, QByteArray &out);

// The translations of the loaded file as the export gathers them: the strings with a status,
// neither deleted, warned nor ambiguous; for an ambiguous user-dictionary source first every
// loaded dictionary's translation of it, its status emptied.
void collectXmlStrings(tSkyStrRefLists &lists);

// Gathers the export set and writes it to fileName through saveBytesAtomic. Any failure shows a
// message with the dialog, writes nothing and leaves an existing file as it was: for a text
// XML cannot carry, the first such entry in written order by its list and ID
// ("XML_BadCharId"), or for a dictionary's alternative, which has no ID in the loaded file, by
// the start of its source ("XML_BadCharSource"), with the character's code; else
// "XML_WriteError" naming the file and the cause (the system's reason, or a character of the
// add-on's name or a language that XML cannot carry, "XML_BadCharParams").
bool exportXml(const QString &fileName);
