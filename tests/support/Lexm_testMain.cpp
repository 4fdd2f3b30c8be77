// Every test program runs headless on Qt's offscreen platform with a real application
// object, so window tests and logic tests share one main. Only the test entry that runs under
// a virtual X server names the xcb platform, for the tests that move the real pointer. No
// test can wait on a modal window: the guard fails and closes one nobody answers.
#include "support/Lexm_modalGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qgetenv("QT_QPA_PLATFORM") != "xcb")
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  tModalGuard guard;
  return RUN_ALL_TESTS();
}
