#pragma once
// The listing of a loaded script as readable pseudo-source: the reader's header lines, then
// per object its flags, variables, properties and states with their functions and
// instructions. The generator takes the model and the fold state and gives the lines' texts
// with one line record (kind, object) each; the view only shows them.
#include "papyrus/Lexm_scriptPex.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// Line kinds of tpexObjLine.
enum : quint8 {
  pexLinePlain = 0,
  pexLineVariable = 1,     // TpexVar
  pexLineProperty = 2,     // TpexProp
  pexLineState = 3,        // TPexState
  pexLineFunction = 4,     // TpexFunc
  pexLineLocal = 5,        // TpexVarType
  pexLineInstruction = 10, // TpexOp
  pexLineVarsHeader = 20,
  pexLinePropsHeader = 21,
};

// "[-]" for an open section, "[+]" for a closed one.
QString pexFoldSign(bool open);

// Collects the lines of one build: each added text gets its line record in LineList.
class tPexListingWriter {
public:
  tPexListingWriter(tPexScript &script, QStringList &lines);
  void add(quint8 kind, void *object, const QString &text);
  const tPexScript &script() const { return sc; }

private:
  tPexScript &sc;
  QStringList &out;
};

// Argument i of an instruction's arguments as text, empty when it has fewer.
QString pexOperandText(const tPexScript &sc, std::span<const TpexVarData> args, size_t i);
// The operand texts from index from to the last, joined with ", ".
QString pexCallArgsText(const tPexScript &sc, std::span<const TpexVarData> args, size_t from);
// "name = ", or nothing for "::NoneVar".
QString pexDestPrefix(const QString &name);
// The type of the first local named exactly name; empty when none (parameters are not searched).
QString pexLocalType(const QString &name, const std::vector<TpexVarType> &locals);
// The size put before the first "]" of the type name.
QString pexArrayTypeText(const QString &type, const QString &size);
// "{doc}", or nothing for an empty doc string.
QString pexDocText(const QString &doc);

// The text of one instruction of func, after the indent.
QString pexInstructionText(const tPexScript &sc, const TpexFunc &func, const TpexOp &op);
// The lines of a function (nothing for an absent handler).
void pexListFunction(tPexListingWriter &w, TpexFunc *func, const QString &indent);

// Clears the line records and generates the whole listing into lines (one record each).
void pexGenerateListing(tPexScript &sc, QStringList &lines);

// CR, LF and NUL inside one listing line as the marks U+240D, U+240A and U+2400, so that a
// view that breaks lines at them keeps one line per record. Search texts get the same marks.
QString pexLineMarks(QString text);

// Whether the fold sign of listing line (from 1) lies under column (from 1).
bool pexFoldSignAt(const tpexFeedbackData &fb, int line, int column);
// A click on the fold sign of line (from 1): toggles what it folds. False when the line's
// kind asks for no rebuild.
bool pexToggleFold(tpexFeedbackData &fb, int line);
// The line a gutter click beside line (from 1) jumps to: line plus the number after the last
// "jump" of its text (0 when none is a number); 0 when there is no "jump" or the target lies
// outside 1..lineCount.
int pexJumpTarget(const QString &text, int line, int lineCount);
