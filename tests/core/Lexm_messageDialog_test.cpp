/*
 * Drives the message dialog, the self-closing notice and form translation through real Qt widgets;
 * each test answers a modal dialog from a timer while showDialog blocks in its own loop. whenShown
 * must be armed before showDialog is called, because that call does not return until a button, key
 * or close ends the dialog. The polling timer finds the dialog as the active modal widget and
 * hands it to the test's action. visibleButtons turns the shown buttons into a fixed-order string,
 * and DialogTest runs the same resets around every test.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_formDialog.h"
#include "core/view/Lexm_translateForm.h"
#include "support/Lexm_fakeHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for every dialog test here: the same resets run before and after each test, so what one
// test changes in globals or loaded texts is undone on both sides of it.
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    resetGlobals();
    resetUiTexts();
    authSound = false;
  }
  void TearDown() override
  {
    resetUiTexts();
    resetGlobals();
  }
};

// Runs act on the modal dialog once it is up. A watchdog closes any dialog still open after
// a few seconds, so a broken test fails instead of blocking.
void whenShown(std::function<void(TFormDialog *)> act)
{
  // Heap-allocated with no parent because whenShown returns at once while the timer keeps running;
  // it deletes itself with deleteLater once it has found the dialog or given up.
  auto *poll = new QTimer;
  // Shared so every run of the copied lambda counts into the same number; 200 tries at 10 ms give
  // the dialog about two seconds to appear.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
    // Only a TFormDialog counts; any other modal widget is treated as not shown yet.
    auto *d = qobject_cast<TFormDialog *>(QApplication::activeModalWidget());
    if (d) {
      poll->stop();
      poll->deleteLater();
      // act runs from inside the modal loop that showDialog is waiting in, so clicking a button
      // here is what lets that call return.
      act(d);
      // Only this dialog: the watchdog may fire after its test, while another test's is up.
      QTimer::singleShot(3000, [shown = QPointer<TFormDialog>(d)] {
        // A deleted dialog reads as null through the QPointer, so the watchdog never touches a
        // dialog that is gone.
        if (shown && QApplication::activeModalWidget() == shown) {
          ADD_FAILURE() << "dialog still open";
          // Ending with mrCancel lets the blocked showDialog return, so the test fails on its
          // checks instead of hanging.
          shown->done(mrCancel);
        }
      });
    } else if (++*tries > 200) {
      // After the 201st poll without a dialog the timer stops for good, so a missing dialog is
      // reported once.
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no modal dialog appeared";
    }
  });
  // Polls every 10 ms; the first poll only runs once events are processed, which happens when
  // showDialog enters its modal loop.
  poll->start(10);
}

void click(QPushButton *b)
{
  // A failed ASSERT only returns from click, leaving the dialog to the watchdog; clicking a hidden
  // button would give a result the user could never choose.
  ASSERT_TRUE(b->isVisible());
  b->click();
}

void pressKey(QWidget *w, int key)
{
  // Press and release go synchronously through sendEvent, so the key has taken effect when
  // pressKey returns.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

QString visibleButtons(TFormDialog *d)
{
  QStringList out;
  // The fixed order Cancel, No, Yes, Ok decides the string, not the layout: mbYes | mbNo gives
  // "ButtonNo ButtonYes".
  for (QPushButton *b : {d->ButtonCancel, d->ButtonNo, d->ButtonYes, d->ButtonOk})
    if (b->isVisible())
      out << b->objectName();
  return out.join(u' ');
}

} // namespace

TEST_F(DialogTest, YesNoQuestion)
{
  QString shown;
  whenShown([&](TFormDialog *d) {
    shown = visibleButtons(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Lexmora v1.3.3"));
    EXPECT_TRUE(d->ButtonYes->isDefault());
    click(d->ButtonYes);
  });
  // whenShown is armed before this call because showDialog blocks until the dialog ends.
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo, 1000), mrYes);
  EXPECT_EQ(shown, QStringLiteral("ButtonNo ButtonYes"));

  whenShown([](TFormDialog *d) { click(d->ButtonNo); });
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo, 1000), mrNo);

  // Yes is the default button, so Return gives the same mrYes as a click on Yes.
  whenShown([](TFormDialog *d) { pressKey(d, Qt::Key_Return); });
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo, 1000), mrYes);
}

TEST_F(DialogTest, EscapeAndWindowCloseGiveCancelOnlyWhereCancelIsShown)
{
  whenShown([](TFormDialog *d) { pressKey(d, Qt::Key_Escape); });
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo | mbCancel, 1000), mrCancel);

  // close() sends a close request, which ends the dialog as mrCancel here because Cancel is
  // offered.
  whenShown([](TFormDialog *d) { d->close(); });
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo | mbCancel, 1000), mrCancel);

  // Without Cancel, Escape and a close request leave the question open; it never ends as 0.
  bool stillOpen = false;
  // Both ways out are tried on one dialog; processEvents lets anything they queued take effect
  // before visibility is read, and only then does No end it.
  whenShown([&](TFormDialog *d) {
    pressKey(d, Qt::Key_Escape);
    d->close();
    QCoreApplication::processEvents();
    stillOpen = d->isVisible();
    click(d->ButtonNo);
  });
  EXPECT_EQ(showDialog(QStringLiteral("Save?"), nullptr, mbYes | mbNo, 1000), mrNo);
  EXPECT_TRUE(stillOpen);
}

TEST_F(DialogTest, OkOnlyMessageAndSizing)
{
  QRect okRect;
  QSize oneLine;
  whenShown([&](TFormDialog *d) {
    EXPECT_EQ(visibleButtons(d), QStringLiteral("ButtonOk"));
    okRect = d->ButtonOk->geometry();
    oneLine = d->size();
    pressKey(d, Qt::Key_Return);
  });
  EXPECT_EQ(showDialog(QStringLiteral("Saved."), nullptr, mbOk, 1000), mrOk);
  EXPECT_EQ(oneLine.width(), 450);
  EXPECT_GE(oneLine.height(), 85);
  // Traced from the numbers: in the 450-wide dialog the 99 by 25 OK button sits at x 450 - 8 - 99
  // = 343, its top 8 + 25 = 33 pixels above the bottom edge.
  EXPECT_EQ(okRect, QRect(450 - 8 - 99, oneLine.height() - 8 - 25, 99, 25));

  QSize tall;
  QRect cancelRect;
  whenShown([&](TFormDialog *d) {
    tall = d->size();
    cancelRect = d->ButtonCancel->geometry();
    click(d->ButtonCancel);
  });
  QStringList lines;
  for (int i = 0; i < 12; ++i)
    lines << QStringLiteral("line %1").arg(i);
  // Twelve CR LF separated lines make the dialog taller but no wider.
  EXPECT_EQ(showDialog(lines.join(QStringLiteral("\r\n")), nullptr, mbOk | mbCancel, 1000), mrCancel);
  // The height bound follows the application font, so it holds at any font size: twelve lines of
  // this height plus 70.
  const int lineHeight = QFontMetrics(QApplication::font()).height();
  EXPECT_EQ(tall.width(), 450);
  EXPECT_GE(tall.height(), 12 * lineHeight + 70);
  // Cancel sits at the left, 8 from the edge and 33 from the bottom like OK in the first case.
  EXPECT_EQ(cancelRect.topLeft(), QPoint(8, tall.height() - 33));

  // A question asked without any button still gets one to close with.
  whenShown([&](TFormDialog *d) {
    EXPECT_EQ(visibleButtons(d), QStringLiteral("ButtonOk"));
    click(d->ButtonOk);
  });
  // Flags 0 still shows OK, and clicking it returns mrOk.
  EXPECT_EQ(showDialog(QStringLiteral("?"), nullptr, 0, 1000), mrOk);
}

TEST_F(DialogTest, LongUnbrokenTextStaysOnTheScreen)
{
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  int width = 0;
  whenShown([&](TFormDialog *d) {
    width = d->width();
    click(d->ButtonOk);
  });
  // 400 characters with no break point: the width may grow past 450 but never past the available
  // screen width.
  showDialog(QString(400, u'x'), nullptr, mbOk, 1000);
  EXPECT_GE(width, 450);
  EXPECT_LE(width, screenWidth);
}

// A message quoting a text of millions of characters: the dialog shows its beginning with
// "…", a bounded text, and stays on the screen.
TEST_F(DialogTest, HugeMessageShowsItsBeginning)
{
  // Three million q characters inside the quotes, far beyond the 8000 characters the shown text
  // may have.
  const QString message = QStringLiteral("Cannot read \"") + QString(3'000'000, u'q') + u'"';
  QString shown;
  QRect frame;
  whenShown([&](TFormDialog *d) {
    // sContent holds the text the dialog shows, which may be shorter than the message passed in.
    shown = d->sContent;
    frame = d->frameGeometry();
    click(d->ButtonOk);
  });
  EXPECT_EQ(showDialog(message, nullptr, mbOk, 1000), mrOk);
  EXPECT_LE(shown.size(), 8000);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot read \"qqq")));
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  // frameGeometry includes the window frame, so the whole window must fit the available screen
  // area, not just its content.
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
}

TEST_F(DialogTest, NoticeReturnsAtOnceAndClosesItself)
{
  QElapsedTimer t;
  t.start();
  // mbNotice makes showDialog return mrOk without waiting out its 300 ms, so the call must take
  // less than that.
  EXPECT_EQ(showDialog(QStringLiteral("Saved."), nullptr, mbNotice, 300), mrOk);
  EXPECT_LT(t.elapsed(), 300);
  QPointer<TFormDialog> notice;
  // The notice is found among the top-level widgets, since it is not modal and so is never the
  // active modal widget.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<TFormDialog *>(w); d && d->isVisible())
      notice = d;
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->isModal());
  EXPECT_EQ(visibleButtons(notice), QString());
  pressKey(notice, Qt::Key_Escape); // no Cancel: Escape does nothing
  EXPECT_TRUE(notice && notice->isVisible());
  QElapsedTimer wait;
  wait.start();
  // DeferredDelete events are sent by hand so a deleteLater on the notice takes effect inside this
  // loop; the QPointer only turns null once the notice is deleted, not when it is merely hidden.
  while (notice && wait.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(notice) << "the notice did not close itself";
  // At least 250 ms must have passed, so the notice did not close long before its 300 ms.
  EXPECT_GE(t.elapsed(), 250);
}

TEST_F(DialogTest, ButtonCaptionsComeFromTheLanguage)
{
  // Lines take the form key=text; the captions checked below are read from these lines when the
  // dialog is shown.
  resList().setLines({QStringLiteral("Yes=Oui"), QStringLiteral("No=Non"), QStringLiteral("Cancel=Annuler")});
  QString yes, cancel;
  whenShown([&](TFormDialog *d) {
    yes = d->ButtonYes->text();
    cancel = d->ButtonCancel->text();
    click(d->ButtonCancel);
  });
  EXPECT_EQ(showDialog(QStringLiteral("?"), nullptr, mbYes | mbNo | mbCancel, 1000), mrCancel);
  EXPECT_EQ(yes, QStringLiteral("Oui"));
  EXPECT_EQ(cancel, QStringLiteral("Annuler"));
}

namespace {

// A host whose dialog takes the user a while to answer.
class tSlowHost : public tFakeHost {
public:
  // Sleeps 60 ms before answering, so every dialog through this host takes a time that addLog can
  // be seen to take off the job clock.
  int showDialog(const QString &text, int flags, int timeoutMs) override
  {
    QThread::msleep(60);
    return tFakeHost::showDialog(text, flags, timeoutMs);
  }
};

} // namespace

TEST_F(DialogTest, AddLogTakesDialogTimeOffTheJobClock)
{
  tSlowHost fake;
  jobStartTick = getTickCount();
  const quint32 start = jobStartTick;
  addLog(QStringLiteral("progress line"));
  // A plain log line asks nothing, so the job clock stays where it was and no dialog is recorded.
  EXPECT_EQ(jobStartTick, start);
  EXPECT_TRUE(fake.dialogs.isEmpty());

  addLog(QStringLiteral("Read error"), true, mbOk);
  // The clock start moves forward by the dialog's time; the bound of 55 sits a little under the 60
  // ms sleep.
  EXPECT_GE(jobStartTick - start, 55u);
  EXPECT_EQ(fake.logLines, QStringList({QStringLiteral("progress line"), QStringLiteral("Read error")}));
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].flags, mbOk);
}

TEST_F(DialogTest, TranslateFormReplacesKeysAndKeepsThem)
{
  QWidget form;
  form.setWindowTitle(QStringLiteral("Form_Title"));
  auto *layout = new QVBoxLayout(&form);
  auto *bar = new QMenuBar(&form);
  QMenu *file = bar->addMenu(QStringLiteral("&File"));
  QAction *open = file->addAction(QStringLiteral("Load_&Esp"));
  auto *hinted = new QAction(QStringLiteral("Act"), &form);
  hinted->setToolTip(QStringLiteral("Hint_Act"));
  form.addAction(hinted);
  auto *button = new QPushButton(QStringLiteral("Save"), &form);
  auto *label = new QLabel(QStringLiteral("Lbl_Two"), &form);
  auto *check = new QCheckBox(QStringLiteral("ChkOptSound"), &form);
  auto *group = new QGroupBox(QStringLiteral("search_Method"), &form);
  auto *radio = new QRadioButton(QStringLiteral("Partial"), group);
  auto *tool = new QToolButton(&form);
  tool->setText(QStringLiteral("not a key"));
  tool->setToolTip(QStringLiteral("Hint_SortVKB"));
  auto *tabs = new QTabWidget(&form);
  tabs->addTab(new QWidget, QStringLiteral("Log"));
  QWidget *recordsPage = new QWidget;
  tabs->addTab(recordsPage, QStringLiteral("Records_def"));
  auto *tree = new QTreeWidget(&form);
  tree->setHeaderLabels({QStringLiteral("Source"), QStringLiteral("Translation")});
  auto *model = new QStandardItemModel(0, 2, &form);
  model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Source")});
  auto *table = new QTableView(&form);
  table->setModel(model);
  for (QWidget *w : std::initializer_list<QWidget *>{button, label, check, group, tool, tabs, tree, table})
    layout->addWidget(w);

  // Each widget kind gets a key; "not a key=WRONG" checks that the tool button's text is left
  // alone while its tooltip is translated.
  resList().setLines({QStringLiteral("Form_Title=Main"), QStringLiteral("File=&Fichier"),
                      QStringLiteral("Load_Esp=Ouvrir un plugin"), QStringLiteral("Act=Agir"),
                      QStringLiteral("Hint_Act=Agir maintenant"), QStringLiteral("Save=Enregistrer"),
                      QStringLiteral("Lbl_Two=un<br>deux"), QStringLiteral("ChkOptSound=Son"),
                      QStringLiteral("search_Method=Méthode"), QStringLiteral("Partial=Partielle"),
                      QStringLiteral("Hint_SortVKB=Trier"), QStringLiteral("not a key=WRONG"),
                      QStringLiteral("Log=Journal"), QStringLiteral("Source=Origine"),
                      QStringLiteral("Translation=Traduction")});
  translateForm(&form);

  EXPECT_EQ(form.windowTitle(), QStringLiteral("Main"));
  EXPECT_EQ(file->title(), QStringLiteral("&Fichier"));
  EXPECT_EQ(open->text(), QStringLiteral("Ouvrir un plugin"));
  EXPECT_EQ(hinted->text(), QStringLiteral("Agir"));
  EXPECT_EQ(hinted->toolTip(), QStringLiteral("Agir maintenant"));
  EXPECT_EQ(button->text(), QStringLiteral("Enregistrer"));
  // A <br> in the text becomes a line break in the label.
  EXPECT_EQ(label->text(), QStringLiteral("un\ndeux"));
  EXPECT_EQ(check->text(), QStringLiteral("Son"));
  EXPECT_EQ(group->title(), QStringLiteral("Méthode"));
  EXPECT_EQ(radio->text(), QStringLiteral("Partielle"));
  EXPECT_EQ(tool->toolTip(), QStringLiteral("Trier"));
  EXPECT_EQ(tool->text(), QStringLiteral("not a key"));
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Journal"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Records_def")); // no text: the key shows
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Origine"));
  EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Traduction"));
  // ID has no line, so that header keeps its text.
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Origine"));

  // A second pass, in another language, starts from the keys, not from the texts.
  resList().setLines({QStringLiteral("Save=Speichern"), QStringLiteral("Load_Esp=Plugin laden"),
                      QStringLiteral("Hint_SortVKB=Sortieren"), QStringLiteral("Records_def=Regeln"),
                      QStringLiteral("Source=Quelle")});
  // The Records page moves to the front carrying its translated caption; the next pass still finds
  // its key, so keys follow the page and not the tab index.
  tabs->removeTab(1);
  tabs->insertTab(0, recordsPage, QStringLiteral("Regeln"));
  translateForm(&form);
  EXPECT_EQ(button->text(), QStringLiteral("Speichern"));
  EXPECT_EQ(open->text(), QStringLiteral("Plugin laden"));
  EXPECT_EQ(tool->toolTip(), QStringLiteral("Sortieren"));
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Regeln"));
  // Log has no text in this language, so the tab falls back to its key instead of keeping Journal.
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Log"));
  // Lbl_Two and Hint_Act have no text now either: their keys show, not the French of the first
  // pass.
  EXPECT_EQ(label->text(), QStringLiteral("Lbl_Two"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Quelle"));
  EXPECT_EQ(hinted->toolTip(), QStringLiteral("Hint_Act"));
}

TEST_F(DialogTest, LanguageComboSelectsTheCurrentLanguage)
{
  // Three folders under res; common is not offered as a language, so only english and french fill
  // the combo and the stale entry is gone.
  QTemporaryDir app;
  for (const char *d : {"res/english", "res/french", "res/common"})
    QDir().mkpath(app.filePath(d));
  QComboBox combo;
  combo.addItem(QStringLiteral("stale"));
  fillLanguageList(app.filePath("res"), QStringLiteral("French"), &combo);
  ASSERT_EQ(combo.count(), 2);
  // "French" selects the folder "french": the match ignores case.
  EXPECT_EQ(combo.currentText(), QStringLiteral("french"));
  fillLanguageList(app.filePath("res"), QStringLiteral("Klingon"), &combo);
  // A language with no folder leaves the first entry selected.
  EXPECT_EQ(combo.currentIndex(), 0);
}
