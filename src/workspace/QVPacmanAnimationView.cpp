/*
 * Runs a sprite across its parent widget in straight lines and paints a broad white trail behind
 * it. Each one-second tick reads the sprite label's position, moves it on and extends pathRef_,
 * which paintEvent strokes. pathRef_ is also the running switch: starting sets it, stopping
 * empties it, and ticks and painting do nothing without it. A second timer only swaps the sprite's
 * two frames.
 */
#include "workspace/QVPacmanAnimationView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace {
constexpr int kSprite = 100;
constexpr int kStep = 60;
// The trail ends at the sprite's rear edge.
constexpr int kTrailBehind = 50;
}  // namespace

QVPacmanAnimationView* QVPacmanAnimationView::startOver(QWidget* screenView, Random random) {
  // The start position is taken modulo the view's size.
  if (!screenView || screenView->width() < 1 || screenView->height() < 1) return nullptr;
  auto* view = new QVPacmanAnimationView(screenView->rect(), screenView, std::move(random));
  view->raise();
  view->startPacmanAnimation();
  return view;
}

QVPacmanAnimationView::QVPacmanAnimationView(const QRect& frame, QWidget* parent, Random random)
    : QWidget(parent), random_(std::move(random)) {
  setObjectName("QVPacmanAnimationView");
  if (!random_) random_ = [] { return QRandomGenerator::global()->generate(); };
  setGeometry(frame);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  addPacmanSymbols();
  connect(&pacmanTimer_, &QTimer::timeout, this, &QVPacmanAnimationView::pacmanTimerTriggered);
  // The sprite's two frames take a second together.
  spriteTimer_.setInterval(500);
  connect(&spriteTimer_, &QTimer::timeout, this, [this] {
    spriteFrame_ = 1 - spriteFrame_;
    showSpriteFrame();
  });
  // A new view begins stopped, hidden and without a path; startPacmanAnimation must follow.
  stopPacmanAnimation();
}

QPixmap QVPacmanAnimationView::spriteImage(int frame) {
  QPixmap pm(kSprite, kSprite);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 45, 0), 2));
  p.setBrush(QColor(255, 214, 0));
  const QRectF body(4, 4, 92, 92);
  // Mouth wide open, then nearly shut; facing right.
  const double mouth = frame == 0 ? 45.0 : 10.0;
  // drawPie counts sixteenths of a degree, counter-clockwise from the right. Frame 0 starts at 45
  // * 16 = 720 and spans 270 * 16 = 4320, leaving a 90 degree gap centred on the right.
  p.drawPie(body, int(mouth * 16), int((360.0 - 2 * mouth) * 16));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(54, 26), 6, 6);
  return pm;
}

void QVPacmanAnimationView::addPacmanSymbols() {
  pacmanView_ = new QLabel(this);
  pacmanView_->setObjectName("pacmanView");
  pacmanView_->setGeometry(0, 0, kSprite, kSprite);
  pacmanView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  pacmanView_->setProperty("angle", 0.0);
  showSpriteFrame();
  pacmanView_->hide();
}

void QVPacmanAnimationView::showSpriteFrame() {
  if (!pacmanView_) return;
  const double angle = pacmanView_->property("angle").toDouble();
  QPixmap pm = spriteImage(spriteFrame_);
  // The frame is drawn afresh each time, so turns don't add up. A quarter turn keeps the pixmap
  // 100 x 100; an oblique angle would enlarge it past the label.
  if (angle != 0) pm = pm.transformed(QTransform().rotate(angle));
  pacmanView_->setPixmap(pm);
}

void QVPacmanAnimationView::startPacmanAnimation() {
  show();
  pacmanView_->show();
  spriteTimer_.start();
  // Must come before setNewPathAndPosition, which sets the trail's starting point only on an
  // existing path.
  pathRef_ = QPainterPath();
  setNewPathAndPosition();
  startTimer();
  update();
}

void QVPacmanAnimationView::stopPacmanAnimation() {
  pacmanTimer_.stop();
  spriteTimer_.stop();
  hide();
  if (pacmanView_) pacmanView_->hide();
  pathRef_.reset();
  update();
}

void QVPacmanAnimationView::startTimer() { pacmanTimer_.start(1000); }

QPointF QVPacmanAnimationView::pacmanCenter() const {
  // Through QRectF the centre is exactly 50 from the corner; QRect's integer centre would give 49
  // and the sprite would drift with each step.
  return pacmanView_ ? QRectF(pacmanView_->geometry()).center() : QPointF();
}

void QVPacmanAnimationView::setPacmanCenter(QPointF c) {
  pacmanView_->move(int(std::lround(c.x() - kSprite / 2.0)), int(std::lround(c.y() - kSprite / 2.0)));
}

void QVPacmanAnimationView::setNewPathAndPosition() {
  const quint32 W = quint32(width()), H = quint32(height());
  if (W < 1 || H < 1) return;
  const quint32 a = random_() % W;
  const quint32 b = random_() % H;
  // In a 1000 x 700 view, a = 300 and b = 500 run rightwards from (0, 500); a = 600 and b = 200
  // run down from (600, 0). A tie runs down.
  isHorizontalAnimation_ = a < b;
  QPointF start;
  if (isHorizontalAnimation_) {
    start = QPointF(0, b);
    pacmanView_->setProperty("angle", 0.0);
  } else {
    start = QPointF(a, 0);
    // A quarter turn clockwise: the sprite faces down.
    pacmanView_->setProperty("angle", 90.0);
  }
  showSpriteFrame();
  setPacmanCenter(start);
  // moveTo opens a new subpath, so earlier trails stay and no line joins them to this one.
  if (pathRef_) pathRef_->moveTo(start);
}

void QVPacmanAnimationView::pacmanTimerTriggered() {
  if (!pathRef_) return;
  const QPointF c = pacmanCenter();
  const double W = width(), H = height();
  if (isHorizontalAnimation_) {
    const double x = c.x() + kStep;
    // With W = 1000 the centre goes 60, 120 and so on to 960; the next step, 1020, instead
    // finishes the trail at 1000 and starts another run.
    if (x > W) {
      pathRef_->lineTo(W, c.y());
      update();
      setNewPathAndPosition();
    } else {
      setPacmanCenter(QPointF(x, c.y()));
      pathRef_->lineTo(x - kTrailBehind, c.y());
    }
  } else {
    const double y = c.y() + kStep;
    if (y > H) {
      pathRef_->lineTo(c.x(), H);
      update();
      setNewPathAndPosition();
    } else {
      setPacmanCenter(QPointF(c.x(), y));
      pathRef_->lineTo(c.x(), y - kTrailBehind);
    }
  }
  update();
}

void QVPacmanAnimationView::handleTapGestureRecognizer() {
  stopPacmanAnimation();
  QWidget* screenView = parentWidget();
  if (!screenView) {
    deleteLater();
    return;
  }
  for (QObject* child : screenView->children())
    if (auto* v = qobject_cast<QVPacmanAnimationView*>(child)) {
      // Deletion is deferred because this view is still handling its event, and deleting a child
      // now would change the list being walked.
      v->hide();
      v->deleteLater();
    }
}

void QVPacmanAnimationView::paintEvent(QPaintEvent*) {
  if (!pathRef_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The square cap adds 50 points beyond the path's end, so the paint reaches under the sprite's
  // centre.
  p.setPen(QPen(Qt::white, kSprite, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(*pathRef_);
}

void QVPacmanAnimationView::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  event->accept();
}

void QVPacmanAnimationView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Only a release that follows a press on this view counts as a tap.
  if (!pressed_) return;
  pressed_ = false;
  handleTapGestureRecognizer();
}
