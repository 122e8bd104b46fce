// An engine fixture whose key-value store lives in a fresh folder of its own,
// and whose context runs for the whole test, so the test body may call the
// game's static operations directly.
#pragma once

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

#include "engine/data/KeyValueStore.h"
#include "tests/support/EngineFixture.h"

namespace towline::testing {

class FoundationFixture : public engine::testing::EngineFixture {
 protected:
  FoundationFixture() {
    static std::atomic<int> counter{0};
    dataDir =
        std::filesystem::temp_directory_path() /
        ("towline_foundation_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    store().SetDataDirectory(dataDir);
  }
  ~FoundationFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }

  engine::KeyValueStore& store() { return ctx.Get<engine::KeyValueStore>(); }

  std::filesystem::path dataDir;
  engine::Context::Running running{ctx};
};

}  // namespace towline::testing
