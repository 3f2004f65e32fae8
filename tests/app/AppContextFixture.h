#pragma once
// The context as the application object holds it: its launch flow reaches
// the screens and the exchange.
#include <memory>

#include "context/ContextFixture.h"
#include "screens/QVApp.h"

class AppContextTest : public ContextTest {
 public:
  void SetUp() override {
    ContextTest::SetUp();
    app = std::make_unique<QVApp>();
  }
  void TearDown() override {
    app.reset();
    ContextTest::TearDown();
  }
  std::unique_ptr<QVApp> app;
};
