#include "platform/LayerText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QReadWriteLock>
#include <QPainter>
#include <cmath>

namespace {
constexpr double kReferenceSize = 100.0;

// Widths and the line height at the reference size, by font: a page of
// thousands of objects measures the same labels (a ruler's length, a
// caption) over and over, and shaping a text is most of a label's making.
// Keyed by what the reference font is made of (family, underline), since
// QFont::key() costs about as much as a short label's shaping.
struct Measures {
  QHash<QString, double> widths;
  double height = -1;
};
QHash<QString, Measures>& measuresByFont() {
  static QHash<QString, Measures> all;
  return all;
}
// A page's objects are made on several threads and an export may lay out on
// another: looked up under a shared lock, measured outside any.
QReadWriteLock& measuresLock() {
  static QReadWriteLock lock;
  return lock;
}
constexpr qsizetype kMaxKeptWidths = 50000;
}

TextLayer::TextLayer() = default;

void TextLayer::setText(const QString& t) {
  geometryWillChange();
  text_ = t;
  forgetMeasures();
  contentChanged();
}

void TextLayer::setFontSize(double s) {
  geometryWillChange();
  fontSize_ = std::isfinite(s) && s > 0 ? s : 0.0;
  forgetMeasures();
  contentChanged();
}

void TextLayer::setFontFamily(const QString& f) {
  geometryWillChange();
  family_ = f;
  forgetMeasures();
  contentChanged();
}

void TextLayer::setUnderlined(bool u) {
  underline_ = u;
  forgetMeasures();
  contentChanged();
}

void TextLayer::setTextColor(const QColor& c) {
  color_ = c;
  contentChanged();
}

void TextLayer::setAlignment(Alignment a) {
  alignment_ = a;
  contentChanged();
}

void TextLayer::forgetMeasures() {
  font_.reset();
  measure_.reset();
}

QFont TextLayer::referenceFont() const {
  if (font_) return *font_;
  QFont f = family_.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family_);
  if (family_.isEmpty()) f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(int(kReferenceSize));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setUnderline(underline_);
  font_ = f;
  return f;
}

double TextLayer::factor() const { return fontSize_ / kReferenceSize; }

QSizeF TextLayer::preferredSize() const {
  if (fontSize_ <= 0) return QSizeF(0, 0);
  if (!measure_) {
    const QString font = underline_ ? family_ + QStringLiteral("\n_") : family_;
    double height = -1, w = 0;
    bool widthKnown = text_.isEmpty();
    {
      QReadLocker reading(&measuresLock());
      auto kept = measuresByFont().constFind(font);
      if (kept != measuresByFont().cend()) {
        height = kept->height;
        if (!widthKnown) {
          auto it = kept->widths.constFind(text_);
          if (it != kept->widths.cend()) {
            w = *it;
            widthKnown = true;
          }
        }
      }
    }
    if (height < 0 || !widthKnown) {
      // The font only for what is not kept yet: making it costs about as
      // much as the look-ups.
      const QFontMetricsF m(referenceFont());
      if (height < 0) height = m.height();
      if (!widthKnown) w = m.horizontalAdvance(text_);
      QWriteLocker writing(&measuresLock());
      Measures& kept = measuresByFont()[font];
      kept.height = height;
      if (!text_.isEmpty()) {
        if (kept.widths.size() >= kMaxKeptWidths) kept.widths.clear();
        kept.widths.insert(text_, w);
      }
    }
    measure_ = QSizeF(w * factor(), height * factor());
  }
  return *measure_;
}

QRectF TextLayer::paintedRect() const {
  const QRectF b = bounds();
  const QSizeF s = preferredSize();
  const double x = alignment_ == Alignment::Center ? b.x() + (b.width() - s.width()) / 2 : b.x();
  return QRectF(QPointF(x, b.y()), s).adjusted(-1, -1, 1, 1);
}

void TextLayer::paintContent(QPainter* painter) {
  if (text_.isEmpty() || fontSize_ <= 0) return;
  const QRectF b = bounds();
  const QSizeF s = preferredSize();
  const double x = alignment_ == Alignment::Center ? b.x() + (b.width() - s.width()) / 2 : b.x();
  const QFont f = referenceFont();
  const QFontMetricsF m(f);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  painter->translate(x, b.y());
  painter->scale(factor(), factor());
  painter->setFont(f);
  painter->setPen(color_);
  painter->drawText(QPointF(0, m.ascent()), text_);
}
