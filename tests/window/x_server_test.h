// A test fixture with a private X server for the whole suite (started once, as it takes a
// while) and a connection to it for each test; the suite is skipped without Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/window/x_harness.h"

namespace window_harness {

// `Suite` is the deriving fixture, so that each suite has a server of its own.
template <typename Suite>
class XServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!FindXvfb().empty()) server_ = Xvfb::Start(&server_error_);
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_) << server_error_;
    x_ = std::make_unique<XConnection>(server_->display_name());
    ASSERT_TRUE(*x_) << "cannot connect to " << server_->display_name();
  }

  // What a program started here needs to open its window on this server.
  static std::map<std::string, std::string> DisplayEnvironment() {
    return {{"DISPLAY", server_->display_name()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}};
  }
  Display* display() const { return x_->get(); }

  static inline std::unique_ptr<Xvfb> server_;
  static inline std::string server_error_;
  std::unique_ptr<XConnection> x_;
};

}  // namespace window_harness
