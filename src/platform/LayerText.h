#pragma once
// A layer that paints one line of text at the top of its bounds, left-aligned
// or centred. Font sizes may be fractional: the text is laid out at a fixed
// reference size and scaled, so its measures grow linearly with the size and
// the natural size is measured exactly the way it is painted.

#include "platform/Layer.h"

#include <QFont>
#include <QSizeF>
#include <optional>

class TextLayer : public Layer {
 public:
  enum class Alignment { Left, Center };

  TextLayer();

  QString text() const { return text_; }
  void setText(const QString& t);
  double fontSize() const { return fontSize_; }
  void setFontSize(double s);
  // Empty: the platform's sans-serif font.
  QString fontFamily() const { return family_; }
  void setFontFamily(const QString& f);
  bool isUnderlined() const { return underline_; }
  void setUnderlined(bool u);
  QColor textColor() const { return color_; }
  void setTextColor(const QColor& c);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);

  // The size one line of the text takes at the present font size.
  QSizeF preferredSize() const;

 protected:
  QRectF paintedRect() const override;
  void paintContent(QPainter* painter) override;

 private:
  QFont referenceFont() const;
  double factor() const;
  void forgetMeasures();

  QString text_;
  double fontSize_ = 36;
  QString family_;
  bool underline_ = false;
  QColor color_ = Qt::white;
  Alignment alignment_ = Alignment::Left;
  // The scene asks for the painted rectangle of every layer in an exposed
  // area on each repaint: the font and the measure are kept, not shaped anew.
  mutable std::optional<QFont> font_;
  mutable std::optional<QSizeF> measure_;
};
