#pragma once
// A compiled script (".pex") in memory: its string table as entries the translator may edit,
// the bytes before and after the table kept untouched for the writer, and the object model
// of the body for the listing. While the body is read, the translatable-string rule decides
// for every table entry whether it may be offered (`auth`) and whether the script compares
// it (`warn`).
//
// Numbers of the format are big-endian; the game id, the time and every user-flags word are
// taken as stored (little-endian). The whole file is read into memory first; one pass over it
// builds everything, with typed values held by value and each string index's look-up in the
// name list done once.
#include "core/Lexm_byteReader.h"
#include "papyrus/Lexm_pexArray.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

// One entry of the string table, in file order.
struct rPex {
  QString s;         // the text decoded from UTF-8 (a bad sequence gives U+FFFD)
  QByteArray raw;    // the bytes as read: written back whenever the text is not changed
  bool auth = true;  // may be offered for translation
  bool warn = false; // the script compares it
};

// The value types of the format.
enum : quint8 {
  pexNone = 0,
  pexIdentifier = 1,
  pexString = 2,
  pexInteger = 3,
  pexFloat = 4,
  pexBool = 5,
};

// One typed value, eight bytes held by value. Identifiers and strings keep their table index;
// text() looks it up.
struct TpexVarData {
  quint8 ident = pexNone;
  bool boolValue = false;
  quint16 index = 0;
  union {
    qint32 intValue = 0;
    float floatValue;
  };

  bool isText() const { return ident == pexIdentifier || ident == pexString; }
  // The value as the listing shows it, a long name or string shortened (pexShownText); addEqual
  // puts "= " in front (Lexm_pexListing.cpp).
  QString getStrValue(const std::vector<rPex> &table, bool addEqual) const;
  QString text(const std::vector<rPex> &table) const {
    return isText() && index < table.size() ? table[index].s : QString();
  }
};

// A parameter or a local.
struct TpexVarType {
  QString name;
  QString vType;
};

struct TpexVar {
  QString name;
  QString vType;
  quint32 flag = 0; // the variable's user flags
  TpexVarData data;
};

// One instruction. Its arguments (the fixed ones, then a call's further ones) lie in its
// function's args, from firstArg on: one array per function instead of one per instruction,
// so that the hundreds of thousands of instructions of a big script cost no allocation each.
struct TpexOp {
  quint8 opCode = 0;
  quint32 firstArg = 0;
  quint32 argCount = 0;
};

struct TpexFunc {
  QString rtype;
  QString name;
  QString docString;
  quint32 uflags = 0;
  quint8 flags = 0;
  std::vector<TpexVarType> params;
  std::vector<TpexVarType> locals;
  tPexArray<TpexOp> instructions;
  tPexArray<TpexVarData> args; // every instruction's arguments, in instruction order
  bool open = true;            // folding in the listing

  // The arguments of op, one of this function's instructions; none when op's range lies
  // outside args.
  std::span<const TpexVarData> argsOf(const TpexOp &op) const {
    if (op.firstArg > args.size() || op.argCount > args.size() - op.firstArg)
      return {};
    return std::span<const TpexVarData>(args.data() + op.firstArg, op.argCount);
  }
  // Appends an instruction without arguments; addArg appends one to the last instruction (after
  // an addInstruction).
  TpexOp &addInstruction(quint8 code) {
    return instructions.push_back(TpexOp{code, quint32(args.size()), 0});
  }
  TpexVarData &addArg() {
    ++instructions.back().argCount;
    return args.emplace_back();
  }

  // rtype and a blank, or nothing for "None".
  QString getReturnType() const;
};

// Property flag bits as stored.
enum : quint8 {
  pexPropRead = 1,    // with bit 4 clear: a read handler follows
  pexPropWrite = 2,   // with bit 4 clear: a write handler follows
  pexPropAutoVar = 4, // an auto-variable name follows; then no handler
};

struct TpexProp {
  QString name;
  QString pType;
  QString docString;
  quint32 uflags = 0;
  quint8 flags = 0;
  QString autoVarName;
  std::unique_ptr<TpexFunc> readHandler;
  std::unique_ptr<TpexFunc> writeHandler;
};

struct TPexState {
  QString name;
  std::vector<TpexFunc> func;
  bool open = true;
};

struct TpexObject {
  QString name;
  QString parentClassName;
  QString docString;
  quint32 userFlags = 0;
  QString autoStateName;
  std::vector<TpexVar> variables;
  std::vector<TpexProp> properties;
  std::vector<TPexState> states;
};

// One line of the listing: its kind and the object it shows (not owned), or none.
struct tpexObjLine {
  quint8 datatype = 0;
  void *pdata = nullptr;
  void init(quint8 data, void *p) {
    datatype = data;
    pdata = p;
  }
};

// The listing's state; the reader fills the header lines, the listing the line records.
// varOpen and propOpen fold the variables and the properties of every object at once.
struct tpexFeedbackData {
  QStringList header;
  std::vector<tpexObjLine> LineList;
  bool varOpen = true;
  bool propOpen = true;

  void reset() {
    header.clear();
    LineList.clear();
    varOpen = propOpen = true;
  }
  void clearLineList() { LineList.clear(); }
};

// Everything one loaded script holds. A fresh object is an empty script (pexReset).
struct tPexScript {
  std::vector<rPex> pexStringTable;
  QByteArray pexHead; // from the first byte up to and including the string count
  QByteArray pexTail; // from the byte after the last string read to the end
  std::vector<std::unique_ptr<TpexObject>> pexObjects;
  tpexFeedbackData pexFeedback;
  // The rule's lists; they look names up without regard to case.
  QStringList pexListedVarNames; // sorted by compareText, no duplicates
  std::vector<quint16> pexPairVars;
  std::vector<quint16> pexPairLiterals;
  // Per table index, so each is looked up once: -1 not yet, else whether its text is on the
  // name list; and whether it was already added to pexListedVarNames.
  std::vector<qint8> onNameList;
  std::vector<bool> addedToListedVars;
  // False when the body stopped on an error: then no entry is offered.
  bool bodyComplete = false;
  // The size of the file parsed: the header and the listing take room in proportion to it.
  qsizetype fileSize = 0;
};

// A damaged script: "fbk_pexError" with the text of a detail key.
class ePexError : public eUiTextError {
public:
  explicit ePexError(const QString &detailKey);
  ~ePexError() override;
  const QString &detailKey() const { return detail; }

private:
  QString detail;
};

// The message of an error a script reader raised: "fbk_pexError" with its detail, or the text
// of any other UI error.
QString pexErrorText(const eUiTextError &e);

// Empties the script: entries, objects, head, tail, the rule's lists and the header lines.
void pexReset(tPexScript &script);

// Reads fileName whole and parses it. A file that cannot be read is logged with the dialog;
// the answer is False. noTransProcs: the name list of the rule (sorted by compareText).
bool pexLoadFile(tPexScript &script, const QString &fileName, const QStringList &noTransProcs);

// False for a wrong magic (silently) or an error before the body (logged with the dialog);
// True otherwise, also when the body stopped on an error (logged, and then nothing is offered).
bool pexParse(tPexScript &script, const QByteArray &bytes, const QStringList &noTransProcs);

// True when i is below the number of entries read.
bool pexIsValidIndex(const tPexScript &script, quint32 i);
// A name use of index i: it is no longer offered. Raises the index error when i is invalid.
void pexUseAsName(tPexScript &script, quint32 i);

// Whether one of a call's identifier names (its fixed arguments) is on the name list.
bool pexCallIsListed(tPexScript &script, std::span<const TpexVarData> fixedArgs,
                     const QStringList &noTransProcs);
// After the last object: a literal assigned to a variable whose name was passed to a listed
// call anywhere in the file is no longer offered (one level deep).
void pexApplyAssignPairs(tPexScript &script);

// The field readers of the format.
quint16 pexReadU16(tByteReader &r);
quint32 pexReadU32(tByteReader &r);
float pexReadF32(tByteReader &r);
// BE u16 length and exactly that many bytes; raw gets the bytes.
QString pexReadString(tByteReader &r, QByteArray *raw = nullptr);
