#pragma once
// The availability report of the options dialog: for every game file vocabulary.txt names,
// whether the six string tables its cache is built from (three tables, source and destination
// language) can be found, loose in the strings folder or inside the game file's archive. The
// dialog only paints the lines; what they say is decided here, without widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The background a report line asks for.
enum tReportKind : int {
  reportPlain = 0,    // the window colour
  reportMissing = 1,  // light red: the cache of this game file would stay empty
  reportComplete = 2, // light green
};

// Where one table was found; also the index into the "notFOUND", "FOUND", "inBSA" texts.
enum tTableState : int {
  tableNotFound = 0,
  tableLoose = 1,
  tableInArchive = 2,
};

struct rReportLine {
  QString text;
  int kind = reportPlain;
};
using tCacheReport = QList<rReportLine>;

// The six states of one game file: [table][0 = source, 1 = destination].
struct rMasterTables {
  std::array<std::array<int, 2>, 3> state{};
  bool complete() const;
};

// Looks for the tables of master in folder (the strings folder, with or without its trailing
// separator), then in the archive "<parent of folder>/<master>.bsa". Letter case is ignored
// on disk and in the archive. An empty folder finds nothing: it never means the current one.
rMasterTables findMasterTables(const QString &src, const QString &dst, const QString &master,
                               const QString &folder);

// Appends the lines of one game file: the verdict, the details header, one line per table
// ("  skyrim STRINGS: ...", then DLSTRINGS, ILSTRINGS) sharing the verdict's colour and yes/no
// text, an empty line.
void reportStringFiles(tCacheReport &report, const QString &src, const QString &dst, const QString &master,
                       const QString &folder);

// The whole report: the header line, then reportStringFiles for each line of vocabulary (the
// game file named from its ninth character, trimmed and lower-cased). The languages are
// lower-cased here.
tCacheReport refreshReport(const QString &src, const QString &dst, const QString &folder,
                           const QStringList &vocabulary);
