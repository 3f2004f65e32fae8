// Test entry point: one offscreen QApplication for the whole program, so
// widgets, fonts and timers work without a display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A connection between layers that nothing made stops the test program.
  qputenv("PELKO_STRICT_WIRING", "1");
  // Web pages render without a GPU here (the sandbox is the web screens').
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
