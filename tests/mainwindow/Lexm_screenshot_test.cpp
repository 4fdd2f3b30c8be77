// A picture of the main window as it starts, with the repository's language files, for a
// look at the layout without a display.
#include "Lexm_windowFixture.h"

#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

using Screenshot = tWindowTest;

TEST_F(Screenshot, MainWindow)
{
  folder.copyRepositoryRes();
  folder.write(QStringLiteral("prefs.ini"), QByteArray("isFirstLaunch=0\r\nPOSW=1000\r\nPOSH=700\r\n"));
  TForm1 window(folder.path());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.pagecontrol2->setCurrentIndex(6); // the log, with the start-up's lines
  QCoreApplication::processEvents();
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QPixmap shot = window.grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow.png")));
  window.FormClose();
}
