#pragma once
// The colour panel: a column at the right edge with twenty preset colours, a
// swatch of the current colour and a line-width control. During a free-hand,
// mark or area sketch a pick sets that tool's colour; with no tool and a
// selection it recolours the selected shape or text. The width buttons step
// the tool's default width or the selected shape's width by 2.

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>

class QVPdfContainerVCCommands;

class QVColorPickerVC : public QWidget {
  Q_OBJECT
 public:
  // The latest panel (made on first use without a parent).
  static QVColorPickerVC* instance();
  // A new panel inside the drawing screen's view; it becomes the instance.
  static QVColorPickerVC* newInstance(QWidget* drawingScreenView);
  explicit QVColorPickerVC(QWidget* drawingScreenView);
  ~QVColorPickerVC() override;

  void viewDidLoad();
  void showColorPicker();
  void setColorToColorPicker(const QColor& color);
  // Button n (1 to 20).
  void btnColor_click(int n);
  static QColor getColorWithRed(double red, double green, double blue);
  // The preset of button n (1 to 20).
  static QColor presetColor(int n);
  void colorPickedOnColorPicker(const QColor& color);
  void btnPlus_clicked();
  void btnMinus_clicked();
  void didReceiveMemoryWarning();

  QLabel* lblSelectedColor() const { return lblSelectedColor_; }
  QWidget* viwLineWidth() const { return viwLineWidth_; }
  QWidget* colorWheel() const { return nullptr; }
  QPushButton* colorButton(int n) const;
  QPushButton* btnPlus() const { return btnPlus_; }
  QPushButton* btnMinus() const { return btnMinus_; }
  QColor swatchColor() const { return swatch_; }

  static constexpr int kWidth = 86;
  static constexpr int kHeight = 565;
  static constexpr float kWidthStep = 2.0f;

  // The drawing screen's commands this panel colours through (null: none).
  void setCommands(QVPdfContainerVCCommands* c) { commands_ = c; }

 private:
  QVPdfContainerVCCommands* commands_ = nullptr;
  void buildLayout();
  bool phone() const;

  QPointer<QLabel> lblSelectedColor_;
  QPointer<QWidget> viwLineWidth_;
  QPointer<QPushButton> btnPlus_, btnMinus_;
  std::array<QPointer<QPushButton>, 20> colorButtons_;
  QColor swatch_;
};
