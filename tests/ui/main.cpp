#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// The widget tests need one application object for the whole run. They run without a display;
// test discovery starts this binary without the test environment, so default to offscreen here.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
