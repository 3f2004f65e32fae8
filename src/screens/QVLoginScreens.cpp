/*
 * Ties the splash and login identifiers to the screen factory, each with one function that calls
 * instance() and one that calls newInstance(). Neither screen is built by install() itself; that
 * happens when a registered function is called.
 */
#include "screens/QVLoginScreens.h"

#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"

namespace loginscreens {

void install() {
  QVScreenFactory::registerScreen(QVScreenFactory::InitialScreen,
                                  {[] { return static_cast<ui::Screen*>(QVInitialVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVInitialVC::newInstance()); }});
  QVScreenFactory::registerScreen(QVScreenFactory::LoginScreen,
                                  {[] { return static_cast<ui::Screen*>(QVLoginVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVLoginVC::newInstance()); }});
}

}  // namespace loginscreens
