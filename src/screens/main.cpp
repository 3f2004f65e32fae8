#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("pelko-zezare");
  QLabel label("Pelko Zezare");
  label.resize(768, 1024);
  label.show();
  return app.exec();
}
