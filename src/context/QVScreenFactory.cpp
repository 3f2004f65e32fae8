/*
 * Hands out the application's root screens and performs root swaps and stack pushes with them. A
 * registered entry supplies the screen if it has the needed function; otherwise a placeholder
 * does, kept in one process-wide State. Placeholders are marked as retained, and retireScreen ends
 * that and deletes the screen now or leaves it to its container.
 */
#include "context/QVScreenFactory.h"

#include <QPointer>
#include <map>

#include "context/QVHelper.h"
#include "context/QVPlaceholderScreen.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"

namespace {

struct State {
  std::map<QVScreenFactory::Which, QVScreenFactory::Entry> entries;
  // A QPointer turns null when its screen is destroyed elsewhere, and instance then makes a new
  // one.
  std::map<QVScreenFactory::Which, QPointer<ui::Screen>> placeholders;
};

State& state() {
  static State s;
  return s;
}

QString kindOf(QVScreenFactory::Which which) {
  switch (which) {
    case QVScreenFactory::InitialScreen: return "splash";
    case QVScreenFactory::LoginScreen: return "login";
    case QVScreenFactory::PdfContainerScreen: return "drawing";
    case QVScreenFactory::SettingsScreen: return "settings";
  }
  return "screen";
}

ui::Screen* makePlaceholder(QVScreenFactory::Which which) {
  auto* s = new QVPlaceholderScreen(kindOf(which), ui::Window::existingShelf());
  s->hide();
  s->setRetained(true);
  // This overwrites the stored pointer, so a live placeholder must be retired first, as
  // newInstance does.
  state().placeholders[which] = s;
  return s;
}

// A stack stands for itself and a screen for the stack it lies in; null or another widget gives
// null, and the callers then do nothing.
ui::NavigationStack* stackOf(QWidget* w) {
  if (auto* n = qobject_cast<ui::NavigationStack*>(w)) return n;
  if (auto* s = qobject_cast<ui::Screen*>(w)) return s->navigationStack();
  return nullptr;
}

}  // namespace

void QVScreenFactory::navigateToPdfContainerVC(bool isNewInstance) {
  ui::Screen* drawing = isNewInstance ? QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen)
                                      : QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen);
  if (!drawing) return;
  // A new stack each time; the drawing screen itself is kept unless rebuilt.
  auto* stack = new ui::NavigationStack(drawing);
  ui::Window::instance()->setRootScreen(stack);
}

void QVScreenFactory::navigateToRoot(Which which) {
  if (ui::Screen* s = QVScreenFactory::instance(which)) ui::Window::instance()->setRootScreen(s);
}

void QVScreenFactory::navigateToSettingsView() {
  ui::Screen* drawing = QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen);
  // The drawing screen must already lie in a stack, as after navigateToPdfContainerVC; otherwise
  // nothing is pushed.
  ui::NavigationStack* stack = drawing ? drawing->navigationStack() : nullptr;
  ui::Screen* settings = QVScreenFactory::instance(QVScreenFactory::SettingsScreen);
  if (stack && settings) stack->pushScreen(settings, true);
}

void QVScreenFactory::navigateToView(QWidget* view, QWidget* fromView) {
  auto* screen = qobject_cast<ui::Screen*>(view);
  if (ui::NavigationStack* stack = stackOf(fromView); stack && screen) stack->pushScreen(screen, true);
}

void QVScreenFactory::navigateToPreviousView(QWidget* navigationStack) {
  if (ui::NavigationStack* stack = stackOf(navigationStack)) stack->popScreen(true);
}

void QVScreenFactory::registerScreen(Which which, Entry entry) {
  state().entries[which] = std::move(entry);
}

ui::Screen* QVScreenFactory::instance(Which which) {
  auto& st = state();
  // The entry is looked up at each call, so a screen registered later takes over from its
  // placeholder.
  if (auto it = st.entries.find(which); it != st.entries.end() && it->second.instance)
    return it->second.instance();
  if (auto it = st.placeholders.find(which); it != st.placeholders.end() && it->second) return it->second;
  return makePlaceholder(which);
}

ui::Screen* QVScreenFactory::newInstance(Which which) {
  auto& st = state();
  if (auto it = st.entries.find(which); it != st.entries.end() && it->second.newInstance)
    return it->second.newInstance();
  if (auto it = st.placeholders.find(which); it != st.placeholders.end() && it->second)
    retireScreen(it->second);
  return makePlaceholder(which);
}

void QVScreenFactory::retireScreen(ui::Screen* screen) {
  if (!screen) return;
  screen->setRetained(false);
  // Still shown somewhere: its container lets it go when it is swapped out.
  ui::Window* w = ui::Window::exists() ? ui::Window::instance() : nullptr;
  ui::Screen* root = w ? w->rootScreen() : nullptr;
  // The screen may be the root itself or lie inside it, for example in a navigation stack.
  if (root && (root == screen || root->isAncestorOf(screen))) return;
  screen->hide();
  // Deferred deletion lets an event handler of the screen that is still running finish first.
  screen->deleteLater();
}

void QVScreenFactory::reset() {
  auto& st = state();
  st.entries.clear();
  // Retiring does not change the map, so it is safe to walk it here and clear it afterwards.
  for (auto& [which, s] : st.placeholders)
    if (s) retireScreen(s);
  st.placeholders.clear();
}

