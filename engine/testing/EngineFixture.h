// A fresh engine context and a headless host for one test, logging captured
// and kept off standard error.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"

namespace engine::testing {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() : host(ctx) {
    ctx.log().SetStderr(false);
    ctx.log().SetCapture(true);
  }

  // Objects go before the derived fixture's members they may point at.
  void TearDown() override { ctx.DestroyAllImmediate(); }

  GameObject& Make(const std::string& name = "GameObject", Transform* parent = nullptr) {
    return ctx.CreateObject(name, parent);
  }
  void Frames(int n = 1) { host.RunFrames(n); }

  Context ctx;
  HeadlessHost host;
};

}  // namespace engine::testing
