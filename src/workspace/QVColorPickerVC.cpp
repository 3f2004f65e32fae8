/*
 * Builds the swatch, the preset grid and the width buttons in code, then turns clicks into changes
 * of the settings or of the selected object. Colour picks and width steps branch alike: while a
 * command is current they deal with that tool's stored default and the sketch on the canvas, and
 * leave the selection alone. Only with COMMAND_NONE do they edit the selected object and flag the
 * PDF data as updated. The canvas is reached through `commands_`; while that is null the settings
 * and the selection still change, but no sketch is touched.
 */
#include "workspace/QVColorPickerVC.h"

#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVShapePath.h"
#include "document/QVTextLayer.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPdfContainerVCCommands.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVWorkspaceImages.h"

#include <QLineEdit>
#include <QPalette>

namespace {

// The QPointer turns null when the panel is destroyed, for example together with its parent view,
// so instance() then makes a new panel instead of returning a dangling pointer.
QPointer<QVColorPickerVC>& latest() {
  static QPointer<QVColorPickerVC> p;
  return p;
}

// Red, green and blue from 0 to 255, indexed by button number minus one. The order decides which
// button shows which colour: on the tablet's two columns, button 3 (0, 255, 255) starts the second
// row.
constexpr int kPresets[20][3] = {
    {0, 0, 0},       {255, 255, 0},   {0, 255, 255},   {255, 0, 255},   {247, 151, 121},
    {196, 223, 155}, {125, 167, 217}, {0, 166, 81},    {237, 0, 140},   {255, 0, 0},
    {255, 255, 255}, {0, 255, 0},     {0, 0, 255},     {183, 183, 183}, {253, 198, 137},
    {130, 202, 156}, {189, 140, 191}, {0, 114, 188},   {123, 46, 0},    {208, 157, 0},
};

// Replaces the alpha rather than scaling it, so halving a colour twice still gives 0.5.
QColor half(const QColor& c) {
  QColor h = c;
  h.setAlphaF(0.5f);
  return h;
}

QString swatchStyle(const QColor& c) {
  return QStringLiteral("background-color: rgba(%1, %2, %3, %4); border: 1px solid #555;")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

QVPdfObjectsView* canvasOf(QVPdfContainerVCCommands* s) { return s ? s->objectsView() : nullptr; }

ShapeLayer* sketchLayer(QVPdfContainerVCCommands* s) {
  QVPdfObjectsView* c = canvasOf(s);
  return c ? c->tempLayer() : nullptr;
}

// Steps a width by 2 up, or down while the result stays above 0.
float stepped(float w, bool up) {
  if (up) return w + QVColorPickerVC::kWidthStep;
  // A width of 3 steps down to 1 and then stays there, since -1 is refused. A width of 2 stays at
  // 2, because 0 is refused too. Upwards there is no limit.
  const float down = w - QVColorPickerVC::kWidthStep;
  return down > 0 ? down : w;
}

}  // namespace

QVColorPickerVC* QVColorPickerVC::instance() {
  if (!latest()) latest() = new QVColorPickerVC(nullptr);
  return latest();
}

QVColorPickerVC* QVColorPickerVC::newInstance(QWidget* drawingScreenView) {
  latest() = new QVColorPickerVC(drawingScreenView);
  return latest();
}

QVColorPickerVC::QVColorPickerVC(QWidget* drawingScreenView) : QWidget(drawingScreenView) {
  setObjectName(phone() ? "QVColorPickerVC_iPhone" : "QVColorPickerVC_iPad");
  // The layout has to come first: viewDidLoad() uses viwLineWidth_ without a null check.
  buildLayout();
  viewDidLoad();
}

QVColorPickerVC::~QVColorPickerVC() = default;

bool QVColorPickerVC::phone() const { return QVHelper::instance()->isIPhone(); }

void QVColorPickerVC::buildLayout() {
  resize(kWidth, kHeight);
  // On a phone only the left 46 points lie on the screen: one column there.
  const bool ph = phone();
  const int columns = ph ? 1 : 2;
  const int side = ph ? 21 : 38;
  const int left = ph ? 2 : 4;
  const int colWidth = ph ? 40 : 39;
  lblSelectedColor_ = new QLabel(this);
  lblSelectedColor_->setObjectName("lblSelectedColor");
  lblSelectedColor_->setGeometry(left, 2, columns * colWidth, ph ? 24 : 34);
  // bottom() is y + height - 1, so the grid starts at 31 on a phone (2 + 24 - 1 + 6) and at 41 on
  // a tablet.
  const int top = lblSelectedColor_->geometry().bottom() + 6;
  for (int i = 0; i < 20; ++i) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("btnColor%1").arg(i + 1));
    const int col = i % columns, row = i / columns;
    const int rowH = ph ? 22 : 40;
    b->setGeometry(left + col * colWidth, top + row * rowH, ph ? colWidth : side, ph ? side : side);
    b->setStyleSheet(swatchStyle(presetColor(i + 1)));
    // `i` is captured by value, so each button keeps its own number; the slot counts from 1.
    connect(b, &QPushButton::clicked, this, [this, i] { btnColor_click(i + 1); });
    colorButtons_[size_t(i)] = b;
  }
  // Button 20 lies in the last row of both layouts, so its bottom edge ends the grid. The width
  // control gets what remains of kHeight: 86 points on a phone, 117 on a tablet.
  const int widthTop = colorButtons_[19]->geometry().bottom() + 8;
  viwLineWidth_ = new QWidget(this);
  viwLineWidth_->setObjectName("viwLineWidth");
  viwLineWidth_->setGeometry(left, widthTop, columns * colWidth, kHeight - widthTop - 2);
  // Two square buttons and a gap of 4 must fit above each other. With the present sizes the caps
  // of 36 and 38 win; the division takes over if the grid grows.
  const int bs = std::min(ph ? 36 : 38, (viwLineWidth_->height() - 4) / 2);
  btnPlus_ = new QPushButton(viwLineWidth_);
  btnPlus_->setObjectName("btnPlus");
  btnPlus_->setGeometry((viwLineWidth_->width() - bs) / 2, 0, bs, bs);
  btnPlus_->setIcon(QIcon(workspaceImages::widthStepIcon(true, QSize(bs, bs))));
  btnPlus_->setIconSize(QSize(bs - 2, bs - 2));
  btnPlus_->setFlat(true);
  btnMinus_ = new QPushButton(viwLineWidth_);
  btnMinus_->setObjectName("btnMinus");
  btnMinus_->setGeometry((viwLineWidth_->width() - bs) / 2, bs + 4, bs, bs);
  btnMinus_->setIcon(QIcon(workspaceImages::widthStepIcon(false, QSize(bs, bs))));
  btnMinus_->setIconSize(QSize(bs - 2, bs - 2));
  btnMinus_->setFlat(true);
  connect(btnPlus_, &QPushButton::clicked, this, &QVColorPickerVC::btnPlus_clicked);
  connect(btnMinus_, &QPushButton::clicked, this, &QVColorPickerVC::btnMinus_clicked);
}

void QVColorPickerVC::viewDidLoad() {
  setAttribute(Qt::WA_TranslucentBackground);
  setColorToColorPicker(QColor::fromRgbF(1, 0, 0, 1));
  viwLineWidth_->setAttribute(Qt::WA_TranslucentBackground);
  // Hidden explicitly, so showing the panel does not bring the width control up with it. Whoever
  // needs it shows it through viwLineWidth().
  viwLineWidth_->setVisible(false);
  showColorPicker();
}

void QVColorPickerVC::showColorPicker() {
  // The position comes from the parent's size at the time of the call, so this has to run again
  // after the parent is resized or the device turned.
  const QWidget* p = parentWidget();
  const int W = p ? p->width() : 0, H = p ? p->height() : 0;
  if (phone()) {
    double y = (H - kHeight) * 0.5 + 174;
    if (QVHelper::isLandscapeLeftOrRight()) y += 8;
    // The phone panel hangs 40 points over the right edge: in a parent 320 wide it starts at 274
    // and shows 46 of its 86 points.
    setGeometry(W - kWidth + 40, int(y), kWidth, kHeight);
  } else {
    setGeometry(W - kWidth - 10, int((H - kHeight) * 0.5), kWidth, kHeight);
  }
}

// Changes only what the panel displays; no setting and no object is touched.
void QVColorPickerVC::setColorToColorPicker(const QColor& color) {
  swatch_ = color;
  if (lblSelectedColor_) lblSelectedColor_->setStyleSheet(swatchStyle(color));
}

QPushButton* QVColorPickerVC::colorButton(int n) const {
  return n >= 1 && n <= 20 ? colorButtons_[size_t(n - 1)].data() : nullptr;
}

void QVColorPickerVC::btnColor_click(int n) {
  // presetColor() returns an invalid colour for such a number, which must not reach the settings
  // or the selection.
  if (n < 1 || n > 20) return;
  colorPickedOnColorPicker(presetColor(n));
}

QColor QVColorPickerVC::getColorWithRed(double red, double green, double blue) {
  return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), 1.0f);
}

QColor QVColorPickerVC::presetColor(int n) {
  if (n < 1 || n > 20) return {};
  const int* c = kPresets[n - 1];
  return getColorWithRed(c[0], c[1], c[2]);
}

void QVColorPickerVC::colorPickedOnColorPicker(const QColor& color) {
  setColorToColorPicker(color);
  QVSettings* st = QVHelper::instance()->settings();
  QVPdfContainerState* state = QVPdfContainerState::instance();
  const int cmd = st->currentCommand();
  // Every command ends at the return below, so one without a branch here changes the swatch and
  // nothing else.
  if (cmd != COMMAND_NONE) {
    ShapeLayer* sketch = sketchLayer(commands_);
    if (cmd == COMMAND_DRAW_SHAPE) {
      st->setNormalShapeColor(color);
      if (sketch) sketch->setStrokeColor(st->normalShapeColor());
    } else if (cmd == COMMAND_MARK_SHAPE) {
      // The mark tool's colour is stored at half opacity, while the swatch keeps the opaque pick.
      st->setMarkShapeColor(half(color));
      if (sketch) sketch->setStrokeColor(st->markShapeColor());
    } else if (cmd == COMMAND_DRAW_AREA) {
      st->setAreaShapeColor(color);
      if (sketch) sketch->setStrokeColor(st->areaShapeColor());
    }
    return;
  }
  Layer* selected = state->selectedObject().get();
  switch (state->selectedObjectType()) {
    case SELECTED_OBJECT_SHAPE: {
      QVShapeLayer* shape = objkind::shape(selected);
      if (!shape) return;
      const int type = shape->shapeType();
      shape->setStrokeColor(type == SHAPE_TYPE_MARK ? half(color) : color);
      // Rulers and areas share the measurement text and the ruler colour setting. The text of the
      // canvas's current shape path is recoloured too, so both match.
      if (type == SHAPE_TYPE_RULER || type == SHAPE_TYPE_AREA) {
        if (shape->rulerTextLayer()) shape->rulerTextLayer()->updateColor(color);
        st->setRulerShapeColor(color);
        if (QVPdfObjectsView* c = canvasOf(commands_))
          if (c->shapePath()) c->shapePath()->rulerTextLayer()->updateColor(color);
        if (type == SHAPE_TYPE_AREA) shape->updateAreaFillColor(color);
      } else if (type == SHAPE_TYPE_LINE) {
        st->setLineShapeColor(color);
      }
      break;
    }
    case SELECTED_OBJECT_TEXT: {
      QVTextLayer* t = objkind::text(selected);
      if (!t) return;
      t->setTextColor(color);
      // The outline follows the font size: 30 gives a border of 2.
      t->setBorderWidth(t->fontSize() / 15.0);
      t->setBorderColor(t->textColor());
      // The text field on the drawing screen takes the same colour, so text being edited there
      // matches its layer.
      if (auto* s = commands_) {
        QPalette pal = s->tempTextField()->palette();
        pal.setColor(QPalette::Text, color);
        s->tempTextField()->setPalette(pal);
      }
      break;
    }
    // These kinds take no colour, but they leave by break and so still reach the update flag. The
    // early returns skip it.
    case SELECTED_OBJECT_CAMERA:
    case SELECTED_OBJECT_SYMBOL:
      break;
    default:
      return;
  }
  state->setIsPdfDataUpdated(true);
}

namespace {

void stepWidth(QVPdfContainerVCCommands* commands, bool up) {
  QVSettings* st = QVHelper::instance()->settings();
  QVPdfContainerState* state = QVPdfContainerState::instance();
  const int cmd = st->currentCommand();
  if (cmd != COMMAND_NONE) {
    float w;
    switch (cmd) {
      case COMMAND_DRAW_SHAPE:
        // The assignment inside the call keeps the new width in `w` for the sketch below; the
        // default case returns before `w` could be read unset.
        st->setNormalShapeWidthDefault(w = stepped(st->normalShapeWidthDefault(), up));
        break;
      case COMMAND_MARK_SHAPE:
        st->setMarkShapeWidthDefault(w = stepped(st->markShapeWidthDefault(), up));
        break;
      case COMMAND_DRAW_AREA:
        st->setAreaShapeWidthDefault(w = stepped(st->areaShapeWidthDefault(), up));
        break;
      case COMMAND_DRAW_LINE:
        st->setLineShapeWidthDefault(w = stepped(st->lineShapeWidthDefault(), up));
        break;
      default:
        return;
    }
    if (ShapeLayer* sketch = sketchLayer(commands)) sketch->setLineWidth(w);
    return;
  }
  if (state->selectedObjectType() != SELECTED_OBJECT_SHAPE) return;
  QVShapeLayer* shape = objkind::shape(state->selectedObject().get());
  // A ruler's width is not adjustable here.
  if (!shape || shape->shapeType() == SHAPE_TYPE_RULER) return;
  // The next step starts from the user-defined width, so it is written together with the drawn
  // line width.
  const float w = stepped(float(shape->lineWidthUserDefined()), up);
  shape->setLineWidthUserDefined(w);
  shape->setLineWidth(w);
  state->setIsPdfDataUpdated(true);
}

}  // namespace

void QVColorPickerVC::btnPlus_clicked() { stepWidth(commands_, true); }
void QVColorPickerVC::btnMinus_clicked() { stepWidth(commands_, false); }

// The outlets belong to the panel's widget tree; nothing to drop here.
void QVColorPickerVC::didReceiveMemoryWarning() {}
