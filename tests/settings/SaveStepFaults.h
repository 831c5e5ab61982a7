// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/FileStore.h"

namespace zumbrelo {

// The save's file steps with faults on demand; the default plan makes none.
class SaveStepFaults : public SaveSteps {
 public:
  enum class Step { None, Open, Write, Sync, Close, Rename };
  struct Plan {
    // Every call of this step fails with `error`; for writes, see failAt.
    Step step = Step::None;
    // At a write, 0 fails by reporting no progress.
    int error = EIO;
    // The most bytes one write moves, so that short writes must be completed.
    std::size_t chunk = SIZE_MAX;
    // The failing write, counted from 1 over the whole save.
    int failAt = 1;
    // Every write after that one fails too, so that no fallback write gets through either.
    bool laterWritesFail = false;
  };

  explicit SaveStepFaults(const Plan& plan) : plan_(plan) {}

  int Open(const std::string& path, unsigned mode, int& fd) override {
    return plan_.step == Step::Open ? plan_.error : SaveSteps::Open(path, mode, fd);
  }
  int Write(int fd, const char* data, std::size_t size, std::size_t& written) override {
    ++writes_;
    if (plan_.step == Step::Write &&
        (writes_ == plan_.failAt || (plan_.laterWritesFail && writes_ > plan_.failAt))) {
      written = 0;
      return plan_.error;
    }
    return SaveSteps::Write(fd, data, std::min(size, plan_.chunk), written);
  }
  int Sync(int fd) override { return plan_.step == Step::Sync ? plan_.error : SaveSteps::Sync(fd); }
  int Close(int fd) override {
    // The descriptor is closed either way, as a failing close(2) does.
    const int rc = SaveSteps::Close(fd);
    return plan_.step == Step::Close ? plan_.error : rc;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return plan_.step == Step::Rename ? plan_.error : SaveSteps::Rename(from, to);
  }

 private:
  Plan plan_;
  int writes_ = 0;
};

inline std::unique_ptr<SaveStepFaults> Faulty(const SaveStepFaults::Plan& plan) {
  return std::make_unique<SaveStepFaults>(plan);
}

}  // namespace zumbrelo
