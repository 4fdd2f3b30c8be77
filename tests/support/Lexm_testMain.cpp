// Every test program runs headless on Qt's offscreen platform with a real application
// object, so window tests and logic tests share one main.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
