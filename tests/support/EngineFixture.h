// A fresh engine context and a headless host for one test, logging captured
// and kept off standard error. Each test gets a user data directory of its own
// (under the build tree's XDG_DATA_HOME), so stored values never leak between
// tests running side by side.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"

namespace engine::testing {

// Points XDG_DATA_HOME at a fresh folder for the life of the object.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    const char* base = std::getenv("XDG_DATA_HOME");
    if (base == nullptr) {
      return;
    }
    previous_ = base;
    dir_ = std::filesystem::path(base) / ("test-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::create_directories(dir_, ec);
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (dir_.empty()) {
      return;
    }
    ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  std::string previous_;
  std::filesystem::path dir_;
};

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

  ScopedDataHome dataHome;
  Context ctx;
  HeadlessHost host;
};

}  // namespace engine::testing
