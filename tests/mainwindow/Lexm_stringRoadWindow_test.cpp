// The string-table road as a translator meets it in the window: what the export writes and
// says, the names it proposes, add-on names the loader lower-cases, what the lists, the
// filter buttons and the status bar show. Screenshots of the lists go to build/screenshots.
#include "Lexm_windowFixture.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_formDialog.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"
#include "mainwindow/Lexm_exportDispatch.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_screenshot.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// The dictionary steps of a load do nothing here: these tests look at the file road.
class tQuietForm : public tLoaderRecordingForm {
public:
  using tLoaderRecordingForm::tLoaderRecordingForm;
  void applyVkb(const QString &, const QString &) override {}
  void loadDictionaries() override {}
  void exactTranslateAll() override {}
};

const QByteArray longDlText =
    "The old lighthouse keeper kept a journal of every ship that passed the cape, the weather "
    "of each morning, the price of oil in the village and the names of the sailors who came "
    "ashore to drink. Most pages are dull; some are not. On the last page, written in a hand "
    "that shakes, he tells of a light out at sea that answered his own, three nights running, "
    "and of the boat he took to find it.";

class StringRoadWindow : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("lexmexpertMode=-1\r\nPOSW=1000\r\nPOSH=700\r\nPOST=20\r\nPOSL=20\r\n");
    startWatchdog(100);
  }
  void closeWindows() override {
    setFileDialogHook({});
    form.reset();
  }
  bool answerDialog(QDialog *d) override {
    if (!onDialog || !d->isVisible())
      return false;
    onDialog(d);
    return true;
  }

  // The three English tables of an add-on; the STRINGS table holds the given windows-1252
  // texts with IDs 1, 2, ...; the DLSTRINGS table one long book text. Returns the STRINGS file.
  QString writeAddon(const QString &addon, const QList<QByteArray> &texts = {"Sword", "Shield"}) {
    const QString base = addonFolder + u'/' + addon + QStringLiteral("_english");
    tStringTableBuilder strings(0), dl(1), il(2);
    quint32 id = 1;
    for (const QByteArray &t : texts)
      strings.add(id++, t);
    dl.add(0x100, longDlText);
    il.add(0x200, "Hello");
    writeTestFile(base + QStringLiteral(".STRINGS"), strings.build());
    writeTestFile(base + QStringLiteral(".DLSTRINGS"), dl.build());
    writeTestFile(base + QStringLiteral(".ILSTRINGS"), il.build());
    return base + QStringLiteral(".STRINGS");
  }

  tQuietForm &start() {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<tQuietForm>(program.path());
    form->setEditor(&editor);
    return *form;
  }
  void showWindow() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  QString statusLine() const { return form->statusPanel1->text(); }
  void saveShot(const QString &name) { saveScreenshot(form.get(), name); }

  tRecordingEditor editor;
  std::unique_ptr<tQuietForm> form;
  // Acts on every modal dialog in place of the watchdog; it must close it.
  std::function<void(QDialog *)> onDialog;
};

// Pixel rows of rect in image that hold something other than the row's background.
QList<int> inkRows(const QImage &image, const QRect &rect) {
  QList<int> rows;
  const QRgb background = image.pixel(rect.right() - 8, rect.top() + rect.height() / 2);
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left() + 4; x < rect.right() - 8; ++x)
      if (qGray(image.pixel(x, y)) < qGray(background) - 80) {
        rows << y;
        break;
      }
  return rows;
}

double shareOfColour(const QImage &image, const QColor &colour) {
  int hits = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      hits += QColor(image.pixel(x, y)).rgb() == colour.rgb() ? 1 : 0;
  return double(hits) / double(qMax(1, image.width() * image.height()));
}

} // namespace

// ---- export --------------------------------------------------------------------------------

TEST_F(StringRoadWindow, ExportAsOntoTheSourceTableWritesTheDestinationInItsCodePageAndSaysWhatWasLost) {
  start();
  destLang = QStringLiteral("russian");
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  ASSERT_EQ(currentMode, modeStrings);
  loadedEntry(0, 1)->setTrans(QStringLiteral("Меч"));
  loadedEntry(0, 2)->setTrans(QStringLiteral("Щит «Ü»")); // 1251 has the quotes, not the Ü

  // The translator picks the English table the add-on was opened from.
  setFileDialogHook(
      [&](const tFileDialogRequest &) { return addonFolder + QStringLiteral("/MyMod_english.STRINGS"); });
  tFakeHost fake;
  form->Save2Click();
  EXPECT_EQ(QDir(addonFolder).entryList({QStringLiteral("*russian*")}, QDir::Files, QDir::Name),
            QStringList({"MyMod_russian.DLSTRINGS", "MyMod_russian.ILSTRINGS", "MyMod_russian.STRINGS"}));
  const QMap<quint32, QString> back =
      readTableBack(addonFolder + QStringLiteral("/MyMod_russian.STRINGS"), 0);
  EXPECT_EQ(back.value(1), QStringLiteral("Меч"));
  EXPECT_EQ(back.value(2), QStringLiteral("Щит «?»"));
  EXPECT_TRUE(readTestFile(addonFolder + QStringLiteral("/MyMod_russian.STRINGS")).contains("\xcc\xe5\xf7"));

  // One log line for the table that lost a character, and the same line in the notice.
  const QString lost =
      getResFmt(QStringLiteral("Fbk_CharsReplaced"),
                {addonFolder + QStringLiteral("/MyMod_russian.STRINGS"), 1, QStringLiteral("1251")});
  EXPECT_EQ(fake.logLines.filter(lost).size(), 1);
  ASSERT_FALSE(fake.dialogs.isEmpty());
  EXPECT_EQ(fake.dialogs.last().flags, mbNotice);
  // Its lines break as a Res.ini text's "<br>" does, never showing the tag itself.
  const QString notice = fake.dialogs.last().text;
  EXPECT_FALSE(notice.contains(QStringLiteral("<br>"))) << notice.toStdString();
  EXPECT_EQ(
      notice.split(resLineBreak),
      QStringList(
          {getResFmt(QStringLiteral("Fbk_Saved"), {addonFolder + QStringLiteral("/MyMod_russian")}), lost}));
  // The notice as the translator sees it.
  showDialog(notice, form.get(), mbNotice, 60000);
  auto *shown = form->findChild<QDialog *>(QStringLiteral("FormDialog"));
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(shown->grab().save(dir + QStringLiteral("/notice_characters_replaced.png")));
  shown->close();
  // The log names the files as written, upper-case extension and all.
  EXPECT_TRUE(fake.logged(addonFolder + QStringLiteral("/MyMod_russian.DLSTRINGS")));
  EXPECT_FALSE(fake.logged(QStringLiteral("MyMod_russian.dlstrings")));
}

TEST_F(StringRoadWindow, ExportAsProposesAnAddonNameWithADotWhole) {
  start();
  form->loadStringsFile(writeAddon(QStringLiteral("Lanterns of Hale v8.1")), false);
  ASSERT_EQ(currentMode, modeStrings);
  QList<tFileDialogRequest> asked;
  QString answer;
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return answer;
  });
  form->Save2Click();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].fileName, QStringLiteral("Lanterns of Hale v8.1"));
  // Accepting it writes the tables the game matches with the add-on.
  answer = addonFolder + QStringLiteral("/Lanterns of Hale v8.1");
  form->Save2Click();
  EXPECT_TRUE(QFileInfo::exists(addonFolder + QStringLiteral("/Lanterns of Hale v8.1_french.STRINGS")));
}

TEST(ExportNames, TheProposedNameLosesOnlyAPluginExtension) {
  const std::pair<const char *, const char *> cases[] = {
      {"Lanterns of Hale v8.1", "Lanterns of Hale v8.1"},
      {"MyMod", "MyMod"},
      {"Dawnguard.esm", "Dawnguard"},
      {"My.Mod.ESP", "My.Mod"},
      {"Small.esl", "Small"},
      {".esp", ".esp"},
  };
  for (const auto &[addon, proposed] : cases)
    EXPECT_EQ(exportProposedName(QString::fromUtf8(addon)), QString::fromUtf8(proposed)) << addon;
}

// While the message of a failed export is up, the rows chosen for the command still show their
// texts: the translator reads there what was being exported.
TEST_F(StringRoadWindow, TheSelectedRowKeepsItsTextsWhileAFailedExportIsReported) {
  start();
  showWindow();
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  ASSERT_EQ(currentMode, modeStrings);
  QTreeView *tree = form->skyTree(0);
  const QModelIndex row = form->lists->model(0)->index(0, 1);
  ASSERT_TRUE(row.isValid());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center());
  ASSERT_TRUE(tree->selectionModel()->isRowSelected(row.row(), row.parent()));
  QCoreApplication::processEvents();
  const QImage idle = tree->viewport()->grab().toImage();

  // The system refuses the export for real: a file stands where its folder would be.
  const QString notAFolder = mods.filePath(QStringLiteral("NotAFolder"));
  writeTestFile(notAFolder, "a file where a folder should be");
  QImage during;
  int reported = 0;
  onDialog = [&](QDialog *d) {
    if (reported++ == 0) {
      QCoreApplication::processEvents();
      during = tree->viewport()->grab().toImage();
      saveScreenshot(form.get(), QStringLiteral("export-failure-dialog-up.png"));
    }
    // The message shows only its Ok button, which is how it closes.
    QList<QPushButton *> shown = d->findChildren<QPushButton *>();
    shown.removeIf([](const QPushButton *b) { return !b->isVisible(); });
    ASSERT_EQ(shown.size(), 1);
    QTest::mouseClick(shown[0], Qt::LeftButton);
    if (d->isVisible())
      d->done(0);
  };
  EXPECT_FALSE(form->saveStringTables(notAFolder + QStringLiteral("/Out/"), QStringLiteral("MyMod")));
  onDialog = nullptr;
  EXPECT_EQ(reported, 1); // one message: the folder that cannot be made
  ASSERT_FALSE(during.isNull());
  // The selected row's texts stand out from its colour as they do when no job runs.
  for (const int column : {0, 1}) {
    SCOPED_TRACE(column);
    const QRect cell = tree->visualRect(form->lists->model(0)->index(0, column));
    const QList<int> lines = inkRows(idle, cell);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(inkRows(during, cell), lines);
  }
}

// Exporting the tables from the File menu, picked with the pointer, where the disk takes the
// STRINGS table but not the larger DLSTRINGS one (every write past a file-size limit fails, as
// on a full disk), or where the ILSTRINGS table fails once written (memory run out at its
// sync): the three tables of the earlier export stay byte for byte, no temporary file is left,
// one message names the table and the cause, and nothing reads as a save.
TEST_F(StringRoadWindow, AnExportThatCannotWriteOneTableReplacesNone) {
  start();
  showWindow();
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  ASSERT_EQ(currentMode, modeStrings);
  for (int t = 0; t < 3; ++t)
    for (const auto &sk : stringLists[size_t(t)])
      sk->setTrans(t == 1 ? QString(2000, u'x') : QStringLiteral("court"));
  const QString base = addonFolder + QStringLiteral("/MyMod_french");
  const char *const exts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};
  QByteArray olds[3];
  for (int t = 0; t < 3; ++t) {
    olds[t] = "an earlier export's table " + QByteArray::number(t);
    writeTestFile(base + QLatin1String(exts[t]), olds[t]);
  }
  const QStringList folderBefore =
      QDir(addonFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

  struct rCase {
    const char *what;
    bool fullDisk;
    int failing;
    QString cause;
  };
  const rCase cases[] = {
      {"a full disk", true, 1, QString::fromLocal8Bit(::strerror(EFBIG))},
      {"memory running out at the last table's sync", false, 2, getRes(QStringLiteral("Fbk_NoMemoryCause"))},
  };
  QMenu *fileMenu = form->menu(QStringLiteral("File1"));
  ASSERT_NE(fileMenu, nullptr);
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fullDisk)
      writeStepHook() = [&](tWriteStep step, const QString &target) {
        if (step == tWriteStep::written && target == base + QLatin1String(exts[2]))
          throw std::bad_alloc();
      };
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    QAction *command = form->action(QStringLiteral("Save1"));
    ASSERT_TRUE(command->isEnabled());
    {
      std::optional<tFileSizeLimitScope> fullDisk;
      if (c.fullDisk)
        fullDisk.emplace(1000);
      QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, fileMenu->actionGeometry(command).center());
    }
    resetWriteStepHook();

    const QList<tAskedQuestion> messages = failureMessages(fake);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                          {base + QLatin1String(exts[c.failing]), c.cause}));
    EXPECT_FALSE(fake.logged(getResFmt(QStringLiteral("Fbk_Saved"), {base})));
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(readTestFile(base + QLatin1String(exts[t])), olds[t]) << exts[t];
    EXPECT_EQ(QDir(addonFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              folderBefore);
    EXPECT_TRUE(isIdle);
  }
  // With room on the disk the same command writes the whole set.
  tFakeHost fake;
  fake.answerAllWith(mrYes);
  fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
  QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier,
                    fileMenu->actionGeometry(form->action(QStringLiteral("Save1"))).center());
  EXPECT_TRUE(fake.logged(getResFmt(QStringLiteral("Fbk_Saved"), {base})));
  for (int t = 0; t < 3; ++t)
    EXPECT_NE(readTestFile(base + QLatin1String(exts[t])), olds[t]) << exts[t];
  EXPECT_EQ(readTableBack(base + QLatin1String(exts[1]), 1).value(0x100), QString(2000, u'x'));
}

// ---- names the loader lower-cases -------------------------------------------------------------

TEST_F(StringRoadWindow, AnAddonNamedWithADottedCapitalIOpens) {
  start();
  tFakeHost fake;
  form->loadStringsFile(writeAddon(QStringLiteral("İzmir")), false);
  EXPECT_TRUE(fake.dialogs.isEmpty()) << fake.dialogs.value(0).text.toStdString();
  EXPECT_EQ(currentMode, modeStrings);
  EXPECT_EQ(currentAddon, QStringLiteral("İzmir"));
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [2/2]"));
}

// ---- the status bar --------------------------------------------------------------------------

TEST_F(StringRoadWindow, TheStatusBarNamesOnlyWhatIsLoaded) {
  start();
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  EXPECT_EQ(statusLine(), QStringLiteral("[english]->[french] MyMod"));

  form->action(QStringLiteral("MenuCloseALL1"))->trigger();
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_EQ(statusLine(), QStringLiteral("[english]->[french] "));

  // A table of the pair is missing: the load fails and names nothing.
  const QString half = writeAddon(QStringLiteral("Half"));
  QFile::remove(addonFolder + QStringLiteral("/Half_english.DLSTRINGS"));
  tFakeHost fake;
  form->loadStringsFile(half, false);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_EQ(statusLine(), QStringLiteral("[english]->[french] "));
}

// ---- the lists and the filter buttons -----------------------------------------------------------

TEST(WrappedLines, WholeLinesFromTheStartWithAnEllipsisWhereCut) {
  const QFont font(QStringLiteral("Tahoma"), 8);
  const QFontMetrics fm(font);
  const QString text = QString::fromLatin1(longDlText);
  const int width = 40 * fm.averageCharWidth();
  const int twoLines = 2 * fm.lineSpacing() + 1;

  const QStringList lines = vtWrappedLines(text, font, width, twoLines + fm.lineSpacing() / 2);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(text.startsWith(lines[0])) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].size() > 20) << "wrapped at a word, not at the first letters";
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
  for (const QString &l : lines)
    EXPECT_LE(fm.horizontalAdvance(l.trimmed()), width) << l.toStdString();

  // All of it fits: every line, no ellipsis; a line break starts a line.
  const QStringList all = vtWrappedLines(text, font, width, 100 * fm.lineSpacing());
  EXPECT_EQ(all.join(QString()).simplified(), text.simplified());
  EXPECT_FALSE(all.last().endsWith(QChar(0x2026)));
  EXPECT_EQ(vtWrappedLines(QStringLiteral("One\nTwo\nThree"), font, width, twoLines),
            QStringList({QStringLiteral("One"), QStringLiteral("Two") + QChar(0x2026)}));
  // A book's text is cut the same way, however long.
  const QStringList book = vtWrappedLines(text.repeated(200), font, width, twoLines);
  ASSERT_EQ(book.size(), 2);
  EXPECT_EQ(book[0], lines[0]);
  EXPECT_TRUE(book[1].endsWith(QChar(0x2026)));
  // A height below one line still shows the first, cut.
  EXPECT_EQ(vtWrappedLines(text, font, width, 3).size(), 1);
  EXPECT_TRUE(vtWrappedLines(QString(), font, width, twoLines).isEmpty());
}

TEST(ElisionText, AOneLineCellElidesOnlyWhatItCanShow) {
  const QFont font(QStringLiteral("Tahoma"), 8);
  const QFontMetrics fm(font);
  // A text of megabytes hands the font metrics no more than a wide cell can show.
  const QString huge(5'000'000, u'W');
  for (int width : {40, 260, 4000}) {
    SCOPED_TRACE(width);
    const QString handed = vtElisionText(huge, width);
    EXPECT_LE(handed.size(), 4096);
    EXPECT_TRUE(fm.elidedText(handed, Qt::ElideRight, width).endsWith(QChar(0x2026)));
  }
  // What the cell shows is what eliding the whole text shows.
  const QString text = QString::fromLatin1(longDlText);
  for (const QString &t : {text, text.repeated(50), QStringLiteral("Iron Sword")})
    for (int width : {40, 260, 1000})
      EXPECT_EQ(fm.elidedText(vtElisionText(t, width), Qt::ElideRight, width),
                fm.elidedText(t, Qt::ElideRight, width))
          << t.size() << " at " << width;
  EXPECT_EQ(vtElisionText(QStringLiteral("Iron Sword"), 260), QStringLiteral("Iron Sword"));
  // A cut never splits a surrogate pair.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x97\xA1").repeated(1000);
  EXPECT_FALSE(vtElisionText(emoji, 41).chopped(1).back().isHighSurrogate());
}

TEST_F(StringRoadWindow, ALongDlstringsTextShowsWholeLinesFromItsStart) {
  start();
  showWindow();
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  ASSERT_EQ(currentMode, modeStrings);
  form->PageControl1->setCurrentIndex(1);
  QCoreApplication::processEvents();
  const QTreeView *tree = form->dlSkyTree;
  const QModelIndex cell = form->lists->model(1)->index(0, 1);
  const QRect rect = tree->visualRect(cell);
  ASSERT_GE(rect.height(), 66) << "the row is tall for a long text";
  const QImage image = tree->viewport()->grab().toImage();
  const QList<int> rows = inkRows(image, rect);
  ASSERT_FALSE(rows.isEmpty());
  const int lineSpacing = QFontMetrics(tree->font()).lineSpacing();
  // The first line starts at the top of the row with a pixel to spare above it, so no
  // glyph is cut; the lines shown end inside the row.
  EXPECT_GT(rows.first(), rect.top());
  EXPECT_LT(rows.first(), rect.top() + lineSpacing / 2);
  EXPECT_LT(rows.last(), rect.bottom());
  saveShot(QStringLiteral("lists-long-dlstrings.png"));
}

TEST_F(StringRoadWindow, APressedCategoryButtonIsFilledWithTheHighlight) {
  start();
  showWindow();
  form->loadStringsFile(writeAddon(QStringLiteral("MyMod")), false);
  form->action(QStringLiteral("ToolButton24"))->trigger(); // every category released
  form->action(QStringLiteral("ToolButton5"))->trigger();  // one pressed again
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->action(QStringLiteral("ToolButton5"))->isChecked());
  ASSERT_FALSE(form->action(QStringLiteral("ToolButton4"))->isChecked());
  auto *pressed = form->ToolBar1->findChild<QToolButton *>(QStringLiteral("ToolButton5"));
  auto *released = form->ToolBar1->findChild<QToolButton *>(QStringLiteral("ToolButton4"));
  ASSERT_NE(pressed, nullptr);
  ASSERT_NE(released, nullptr);
  const QColor highlight = pressed->palette().color(QPalette::Highlight);
  EXPECT_GT(shareOfColour(pressed->grab().toImage(), highlight), 0.3);
  EXPECT_LT(shareOfColour(released->grab().toImage(), highlight), 0.05);
  saveShot(QStringLiteral("category-button-pressed.png"));
}

TEST_F(StringRoadWindow, ThePopupNamesItsShortcutOnce) {
  // A language file written for menus that do not show shortcuts names it in the caption.
  QByteArray res = program.read(QStringLiteral("res/english/Res.ini"));
  res.replace("Menu_AddField=Add a string", "Menu_AddField=Add a string (Ctrl+N)");
  program.write(QStringLiteral("res/english/Res.ini"), res);
  start();
  QAction *addField = form->action(QStringLiteral("AddFieldCustom1"));
  ASSERT_TRUE(form->menu(QStringLiteral("PopupMenu1"))->actions().contains(addField));
  EXPECT_EQ(addField->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
  EXPECT_FALSE(addField->text().contains(QStringLiteral("Ctrl+N"))) << addField->text().toStdString();
  EXPECT_EQ(addField->text(), QStringLiteral("Add a string"));
}

TEST_F(StringRoadWindow, AStringAddedToTheCustomDictionaryIsCountedInItsTab) {
  start();
  showWindow();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->action(QStringLiteral("OpenVKBcustom"))->trigger();
  ASSERT_EQ(currentMode, modeVkbEditCustom);
  EXPECT_EQ(form->PageControl1->tabText(0), tabCaption(0, 0, 0));

  // "Add a string" by its key in the list, twice: the tab counts the rows it shows.
  QTreeView *list = form->skyTree(0);
  list->setFocus();
  for (int added = 1; added <= 2; ++added) {
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(stringLists[0].size(), size_t(added));
    EXPECT_EQ(list->model()->rowCount(), added);
    EXPECT_EQ(form->PageControl1->tabText(0), tabCaption(0, added, added));
  }
  EXPECT_EQ(editor.opened, 2);
  saveShot(QStringLiteral("custom-dictionary-added.png"));
}

TEST_F(StringRoadWindow, PluginsOfOneNameFromThreeFoldersAreToldApartInTheRecentMenu) {
  QStringList plugins;
  for (const char *mod : {"ModA", "ModB", "ModC"}) {
    plugins << mods.filePath(QStringLiteral("%1/Data/MyMod.esp").arg(QLatin1String(mod)));
    writeTestFile(plugins.last(), "x");
  }
  const QString lonely = mods.filePath(QStringLiteral("Other/Data/Lonely.esp"));
  writeTestFile(lonely, "x");
  start();
  showWindow();
  for (const QString &p : plugins)
    form->addRecent(p);
  form->addRecent(lonely);

  QMenu *recent = form->menu(QStringLiteral("Recentfiles1"));
  QStringList captions, tips;
  for (const QAction *a : recent->actions()) {
    captions << a->text();
    tips << a->toolTip();
  }
  EXPECT_EQ(captions, QStringList({"Lonely.esp", "MyMod.esp (ModC/Data)", "MyMod.esp (ModB/Data)",
                                   "MyMod.esp (ModA/Data)"}));
  EXPECT_EQ(tips, QStringList({lonely, plugins[2], plugins[1], plugins[0]}));
  EXPECT_TRUE(recent->toolTipsVisible());

  // The submenu open, its third item clicked with the pointer: that folder's plugin opens.
  recent->popup(form->mapToGlobal(QPoint(60, 60)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
  saveScreenshot(recent, QStringLiteral("recent-files-same-name.png"));
  QTest::mouseClick(recent, Qt::LeftButton, Qt::NoModifier,
                    recent->actionGeometry(recent->actions()[2]).center());
  EXPECT_EQ(form->calls, QStringList{"esp:" + plugins[1]});
}
