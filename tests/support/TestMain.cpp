// Test entry point: one offscreen QApplication for the whole program, so
// widgets, fonts and timers work without a display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A connection between layers that nothing made stops the test program.
  qputenv("PELKO_STRICT_WIRING", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
