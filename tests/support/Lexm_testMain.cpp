// Every test program runs headless on Qt's offscreen platform with a real application
// object, so window tests and logic tests share one main. Only the test entry that runs under
// a virtual X server names the xcb platform, for the tests that move the real pointer. No
// test can wait on a modal window: the guard fails and closes one nobody answers.
#include "mainwindow/Lexm_application.h"
#include "support/Lexm_modalGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qgetenv("QT_QPA_PLATFORM") != "xcb")
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's own application object, so that its net under event handlers is tested too.
  tApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  tModalGuard guard;
  return RUN_ALL_TESTS();
}
