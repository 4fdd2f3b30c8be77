#pragma once
// The listing of a loaded script as readable pseudo-source: the reader's header lines, then
// per object its flags, variables, properties and states with their functions and
// instructions. The generator takes the model and the fold state and gives the lines' texts
// with one line record (kind, object) each; the view only shows them.
#include "papyrus/Lexm_pexShownText.h"
#include "papyrus/Lexm_scriptPex.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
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

// Where the lines of a listing go, one by one, as they are made.
using tPexLineSink = std::function<void(const QString &line)>;

// Collects the lines of one build: each added text gets its line record in LineList and goes
// to the sink. When the listing's room is spent, the line that did not fit is replaced by the
// cut line and later lines are dropped.
class tPexListingWriter {
public:
  tPexListingWriter(tPexScript &script, tPexLineSink sink);
  void add(quint8 kind, void *object, const QString &text);
  // Whether the listing was cut: nothing more is added, so the build may stop.
  bool full() const { return room.spent(); }
  const tPexScript &script() const { return sc; }

private:
  tPexScript &sc;
  tPexLineSink out;
  tPexTextRoom room;
};

// Argument i of an instruction's arguments as text, empty when it has fewer.
QString pexOperandText(const tPexScript &sc, std::span<const TpexVarData> args, size_t i);
// The operand texts from index from to the last, joined with ", ".
QString pexCallArgsText(const tPexScript &sc, std::span<const TpexVarData> args, size_t from);
// "name = ", or nothing for "::NoneVar".
QString pexDestPrefix(const QString &name);
// The types of a function's locals by name, for the casts and array creations of its
// instructions: the type of the first local whose name equals an operand's text exactly, empty
// when none (parameters are not searched). Built on the first question, once per function.
class tPexLocalTypes {
public:
  explicit tPexLocalTypes(const std::vector<TpexVarType> &locals);
  // The type of the local named as argument i shows in full; args as pexOperandText takes them.
  QString typeOf(const tPexScript &sc, std::span<const TpexVarData> args, size_t i);
  // The type of the first local named exactly name.
  QString typeOfName(const QString &name);

private:
  void build();
  const std::vector<TpexVarType> &locals;
  bool built = false;
  QHash<QString, QString> byName;
  qsizetype longest = 0;
  QHash<quint32, QString> byIndex; // the answer for a name or string, by its type and table index
};
// The size put before the first "]" of the type name.
QString pexArrayTypeText(const QString &type, const QString &size);
// "{doc}", or nothing for an empty doc string.
QString pexDocText(const QString &doc);

// The text of one instruction of func, after the indent; types are those of func's locals.
QString pexInstructionText(const tPexScript &sc, const TpexFunc &func, const TpexOp &op,
                           tPexLocalTypes &types);
QString pexInstructionText(const tPexScript &sc, const TpexFunc &func, const TpexOp &op);
// The lines of a function (nothing for an absent handler).
void pexListFunction(tPexListingWriter &w, TpexFunc *func, const QString &indent);

// Clears the line records and generates the whole listing into lines (one record each).
void pexGenerateListing(tPexScript &sc, QStringList &lines);
// The same, each line handed to sink as it is made, so that a view can take the listing
// without a second whole copy of it standing beside its own.
void pexGenerateListing(tPexScript &sc, const tPexLineSink &sink);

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
