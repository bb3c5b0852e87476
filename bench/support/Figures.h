// Figures for `make bench`. A bench program reports each figure it measured with one call:
//
//   pl::bench::Report({.benchmark = "race_bench", .measure = "whole race, simulated s per wall s",
//                      .value = simPerWall, .unit = "x", .baseline = bulletSimPerWall,
//                      .baselineName = "Bullet stepped alone",
//                      .goal = pl::bench::Goal::RatioAtLeast(1.0 / 1.2)});
//
// - value and baseline are in the same unit; the ratio is value / baseline (no baseline: 0).
// - goal judges either the ratio or the value against a limit; Goal{} means no goal.
// - Report again with the same benchmark and measure to replace a figure (Google Benchmark
//   runs a function several times while it settles; the last report of a run counts).
//
// Each report prints one line and, when PITLANE_FIGURES names a file, appends one JSON line to
// it. scripts/bench.sh runs every bench program several times and prints the median of each
// figure with its spread as one table, and writes the same to build/bench.json.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace pl::bench {

struct Goal {
  enum class On { kNone, kRatio, kValue };
  On on = On::kNone;
  bool atMost = true;
  double limit = 0.0;

  static Goal RatioAtMost(double l) { return {On::kRatio, true, l}; }
  static Goal RatioAtLeast(double l) { return {On::kRatio, false, l}; }
  static Goal ValueAtMost(double l) { return {On::kValue, true, l}; }
  static Goal ValueAtLeast(double l) { return {On::kValue, false, l}; }
};

struct Figure {
  std::string benchmark;  // the program, "engine_bench"
  std::string measure;    // what the value is, short: "frame, 1,000 behaviours"
  double value = 0.0;
  std::string unit;       // "ms", "s", "MB", "x" (a rate), "calls"
  double baseline = 0.0;  // same unit as value; 0 when the figure has no baseline
  std::string baselineName;
  Goal goal;
  std::string configuration;  // what was measured, when the measure alone does not say
};

inline double RatioOf(const Figure& f) { return f.baseline != 0.0 ? f.value / f.baseline : 0.0; }

inline bool Met(const Figure& f) {
  if (f.goal.on == Goal::On::kNone) return true;
  double x = f.goal.on == Goal::On::kRatio ? RatioOf(f) : f.value;
  return f.goal.atMost ? x <= f.goal.limit : x >= f.goal.limit;
}

inline void Report(const Figure& f) {
  std::printf("figure: %s | %s | %.4g %s | baseline %.4g (%s) | ratio %.3g%s\n", f.benchmark.c_str(),
              f.measure.c_str(), f.value, f.unit.c_str(), f.baseline, f.baselineName.c_str(), RatioOf(f),
              f.goal.on == Goal::On::kNone ? "" : (Met(f) ? " | met" : " | NOT met"));
  if (!f.configuration.empty()) std::printf("  measured: %s\n", f.configuration.c_str());
  std::fflush(stdout);
  const char* path = std::getenv("PITLANE_FIGURES");
  if (!path || !*path) return;
  nlohmann::json j = {{"benchmark", f.benchmark}, {"measure", f.measure}, {"value", f.value},
                      {"unit", f.unit},           {"baseline", f.baseline}, {"baseline_name", f.baselineName}};
  if (!f.configuration.empty()) j["configuration"] = f.configuration;
  if (f.goal.on != Goal::On::kNone) {
    j["goal"] = {{"on", f.goal.on == Goal::On::kRatio ? "ratio" : "value"},
                 {"op", f.goal.atMost ? "<=" : ">="},
                 {"limit", f.goal.limit}};
  }
  std::ofstream(path, std::ios::app) << j.dump() << '\n';
}

}  // namespace pl::bench
