/*
 * Test helpers and fixtures for the main window. They read language texts, build settings bytes,
 * simulate file drops, read string tables back, and check the pixels of a tree row. tProgramFolder
 * gives each test its own temporary program folder. tWindowTest and tRoadTest reset the
 * program-wide globals and UI texts both before and after every test. tRoadTest also polls for
 * modal dialogs the test does not answer, closes them, and fails the test in TearDown if any
 * appeared.
 */
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "editor/Lexm_editor.h"
#include "gamedata/Lexm_stringTable.h"
#include "support/Lexm_modalGuard.h"
#include "support/Lexm_testPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

// Cuts the text at its first '%': "Exporting %1" gives "Exporting ", and a text with no '%' comes
// back whole.
QString textOf(const char *key) {
  const QString t = getRes(QLatin1String(key));
  const qsizetype p = t.indexOf(u'%');
  return p < 0 ? t : t.left(p);
}

void closeMainWithEditor(std::unique_ptr<TForm1> &form, std::unique_ptr<TForm2> &editor) {
  if (form) {
    // Cleared before FormClose so the close has nothing left to ask; the editor is unhooked before
    // both are freed, so the window never points at a freed editor.
    isModified = false;
    form->FormClose();
    form->setEditor(nullptr);
  }
  editor.reset();
  form.reset();
}

QByteArray prefsBytes(const QByteArray &lines) {
  return QByteArray("\xEF\xBB\xBF") + lines;
}

void dropFiles(QWidget *target, const QStringList &files) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString &f : files)
    urls << QUrl::fromLocalFile(f);
  mime.setUrls(urls);
  // Qt delivers a drop only to the widget that accepted the drag's entry.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

QMap<quint32, QString> readTableBack(const QString &path, int t) {
  tSkyStrList list;
  // A negative result fails the expectation and prints the path, but the map is still built from
  // whatever the list holds. For a duplicated id, the later text wins.
  EXPECT_GE(readStringTableFile(path, list, mergeAdd, 0, t, 99, false), 0) << path.toStdString();
  QMap<quint32, QString> r;
  for (const auto &sk : list)
    r.insert(sk->id, sk->gS);
  return r;
}

tProgramFolder::tProgramFolder() {
  // Not fatal: a test goes on even if the temporary folder could not be made.
  EXPECT_TRUE(dir.isValid());
}

void tProgramFolder::write(const QString &name, const QByteArray &bytes) const {
  writeTestFile(file(name), bytes);
}

QByteArray tProgramFolder::read(const QString &name) const {
  return readTestFile(file(name));
}

void tProgramFolder::writeRes(const QString &lang, const QStringList &lines) const {
  // Lines are joined with CRLF and end with one, so {"a","b"} is written as "a\r\nb\r\n" in UTF-8.
  write(QStringLiteral("res/%1/Res.ini").arg(lang),
        (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void tProgramFolder::copyRepositoryRes() const {
  const QString from = sourceDir() + QStringLiteral("/res");
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    QFile f(src);
    // A file that fails to open is skipped. The relative path keeps subfolders, e.g.
    // res/english/Res.ini.
    if (f.open(QIODevice::ReadOnly))
      write(QStringLiteral("res/") + QDir(from).relativeFilePath(src), f.readAll());
  }
}

void tWindowTest::SetUp() {
  resetGlobals();
  resetUiTexts();
}

void tWindowTest::TearDown() {
  // The window goes before the globals are reset. The editor member is declared before form, so it
  // is destroyed after it.
  form.reset();
  resetGlobals();
  resetUiTexts();
}

tRecordingForm &tWindowTest::start(const QString &commandLineFile) {
  form.reset(); // a window holds its program folder until it is gone
  form = std::make_unique<tRecordingForm>(folder.path(), commandLineFile);
  form->setEditor(&editor);
  return *form;
}

void tRoadTest::SetUp() {
  resetGlobals();
  resetUiTexts();
  // A fatal failure ends SetUp here; subclasses must check HasFatalFailure before going on.
  ASSERT_TRUE(mods.isValid());
  addonFolder = mods.filePath(QStringLiteral("Data/Strings"));
  program.copyRepositoryRes();
  program.write(QStringLiteral("codepage.txt"),
                readTestFile(sourceDir() + QStringLiteral("/data/codepage.txt")));
}

void tRoadTest::TearDown() {
  // Stopped first so no dialog is added to the list while the windows close.
  watchdog.stop();
  EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(u'|').toStdString();
  closeWindows();
  resetGlobals();
  resetUiTexts();
}

void tRoadTest::startWatchdog(int intervalMs) {
  watchdog.setInterval(intervalMs);
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // A dialog the test handles is left alone. Any other has its texts recorded and is closed, so
    // the test cannot hang on it.
    if (!d || answerDialog(d))
      return;
    unexpectedDialogs << modalWindowTexts(d);
    closeUnansweredModal(d);
  });
  watchdog.start();
}

void tRoadTest::startExpertRoad(int watchdogIntervalMs) {
  writePrefs("lexmexpertMode=-1\r\n");
  startWatchdog(watchdogIntervalMs);
}

void tRoadTest::writePrefs(const QByteArray &more) {
  program.write(
      QStringLiteral("prefs.ini"),
      prefsBytes(QByteArray("isFirstLaunch=0\r\nSourceLang=english\r\nDestLang=french\r\n") + more));
}

void expectRowReachesLeftEdge(const QTreeView *tree, const QImage &img, const QModelIndex &index) {
  // Logical coordinates are scaled by the image's ratio: with ratio 2 and a row top of 40, pixel
  // row 82 is sampled.
  const qreal dpr = img.devicePixelRatio();
  const QRect row = tree->visualRect(index);
  const auto pixel = [&](int x) { return QColor(img.pixel(int(x * dpr), int((row.top() + 1) * dpr))); };
  // This guards the loop below, which would pass trivially if the reference pixel were itself the
  // base colour.
  EXPECT_NE(pixel(row.left() + 10), tree->palette().color(QPalette::Base));
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(pixel(x), pixel(row.left() + 10)) << x;
}
