// SPDX-License-Identifier: GPL-3.0-or-later
// The history of thousands of attempts: its rows and totals, and the window filled and shown
// with them (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include "counter/Attempts.h"
#include "settings/SettingsFile.h"
#include "ui/records/HistoryWindow.h"

namespace {

// Attempt i runs from day 30000 + 2.5i for 1.75 days, leaving a 0.75-day gap, so attempts are in
// order and never overlap. With 5000 the last ends at 42499.25, still before the current start of
// 45000.
zumbrelo::TSettings WithAttempts(int count) {
  zumbrelo::TSettings s;
  s.StartTime = 45000.0;
  s.CigsPerDay = 20;
  s.YensPerBox = 280;
  for (int i = 0; i < count; ++i) s.History.push_back({30000.0 + i * 2.5, 30001.75 + i * 2.5});
  return s;
}

void Rows(benchmark::State& state) {
  const zumbrelo::TSettings s = WithAttempts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fixed "now", 3.25 days into the current attempt, keeps the work the same in every run.
    auto rows = zumbrelo::AttemptRows(s, 45003.25, '.');
    benchmark::DoNotOptimize(zumbrelo::Totals(rows));
  }
}
BENCHMARK(Rows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void OpenWindow(benchmark::State& state) {
  const zumbrelo::TSettings s = WithAttempts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zumbrelo::HistoryWindow window(nullptr, '.');
    window.Fill(s, 45003.25);
    window.show();
    // Handles the events that show() queued, so their cost falls inside the timed iteration.
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.Attempts->rowCount());
  }
}
BENCHMARK(OpenWindow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The settings file with the history: load, then a save with one attempt more.
void LoadAndSave(benchmark::State& state) {
  // Drops every message, so none can interrupt the timing.
  class Silent : public zumbrelo::IMessages {
   public:
    void MsgBox(const std::string&, char) override {}
  } silent;
  QTemporaryDir dir;
  const std::string path = (dir.path() + QStringLiteral("/Zumbrelo.ini")).toStdString();
  {
    zumbrelo::SettingsFile file(path, silent, '.');
    zumbrelo::TSettings s;
    zumbrelo::WindowBounds b;
    file.Load(s, b);
    // Only the history is replaced; the other settings stay as Load left them.
    s.History = WithAttempts(static_cast<int>(state.range(0))).History;
    file.Save(s, b);
  }
  for (auto _ : state) {
    zumbrelo::SettingsFile file(path, silent, '.');
    zumbrelo::TSettings s;
    zumbrelo::WindowBounds b;
    file.Load(s, b);
    s.History.push_back({45000.0, 45001.0});
    file.Save(s, b);
    // Saving again without the extra attempt puts the file back to its seeded count, so the
    // history doesn't grow between iterations. Each one therefore times one load and two saves.
    s.History.pop_back();
    file.Save(s, b);
  }
}
BENCHMARK(LoadAndSave)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
