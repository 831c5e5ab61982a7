// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <QApplication>
#include <QtGlobal>

namespace {

// A widget test that stalls (a modal loop that nobody closes, a cover slide that never ends)
// would sit until CTest kills the binary without a word. This watch ends the process with the
// test's name once a test has run longer than ZUMBRELO_STALL_SECONDS (default 45, within CTest's
// time-out of 60; 0: no watch).
class StallWatch : public ::testing::EmptyTestEventListener {
 public:
  explicit StallWatch(int seconds) : limit_(seconds), thread_([this] { Run(); }) {}

  ~StallWatch() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    deadline_ = std::chrono::steady_clock::now() + limit_;
    armed_ = true;
    changed_.notify_all();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (!armed_) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                 std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "\n[  STALLED ] %s: still running after %lld s; ended\n",
                     name_.c_str(), static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false, done_ = false;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace

// The widget tests need one application object for the whole run. They run without a display;
// test discovery starts this binary without the test environment, so default to offscreen here.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int stallSeconds = qEnvironmentVariableIsSet("ZUMBRELO_STALL_SECONDS")
                               ? qEnvironmentVariableIntValue("ZUMBRELO_STALL_SECONDS")
                               : 45;
  if (stallSeconds > 0)
    ::testing::UnitTest::GetInstance()->listeners().Append(new StallWatch(stallSeconds));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
