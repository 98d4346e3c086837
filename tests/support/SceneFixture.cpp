/*
 * Sets up a temporary folder, a captured log and a runtime, and takes them down in the opposite
 * order.
 */
#include "tests/support/SceneFixture.h"

#include <unistd.h>

#include <filesystem>

namespace testing_support {

SceneFixture::SceneFixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "carfactory-test-XXXXXX").string();
    dataDir = ::mkdtemp(tmpl.data());
    options.dataDir = dataDir;
    engine::Log::SetEchoToStderr(false);
    engine::Log::StartCapture();
    runtime_ = std::make_unique<engine::Runtime>(options);
}

SceneFixture::~SceneFixture() {
    // TearDown has normally emptied this already, and a second reset does nothing.
    runtime_.reset();
    engine::Log::StopCapture();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void SceneFixture::TearDown() {
    runtime_.reset();
}

void SceneFixture::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) runtime_->Frame(dt);
}

void SceneFixture::Restart() {
    // The old runtime goes first, so two never share the data folder.
    runtime_.reset();
    runtime_ = std::make_unique<engine::Runtime>(options);
}

}  // namespace testing_support
