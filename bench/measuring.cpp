/*
 * Turns repeated measurements into one row of a table. Compare collects samples from both sides
 * and reduces each to its median, and the print functions scale the resulting Figures by a unit
 * for display. The ratio comes from the unscaled figures, so the unit does not affect it.
 */
#include "bench/measuring.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace quorvanta::bench {
namespace {

constexpr int kTitleWidth = 72;

}  // namespace

double ProcessorSeconds() {
  constexpr double kSecondsPerTick = 100e-9;
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    throw std::runtime_error("cannot read the processor time");
  }
  // A FILETIME is two 32-bit halves, low one first, which on a little-endian machine has the
  // layout of a uint64_t. It counts in steps of 100 ns.
  return static_cast<double>(std::bit_cast<uint64_t>(kernel) + std::bit_cast<uint64_t>(user)) *
         kSecondsPerTick;
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  // Needs at least one sample. Of five, it takes index 2 after sorting.
  return samples[samples.size() / 2];
}

Figures Compare(int rounds, const Measurement& work, const Measurement& against) {
  std::vector<double> of_work, of_against;
  for (int round = 0; round < rounds; ++round) {
    // Three rounds run as work, against, against, work, work, against.
    const bool work_first = round % 2 == 0;
    if (work_first) of_work.push_back(work());
    of_against.push_back(against());
    if (!work_first) of_work.push_back(work());
  }
  return {Median(of_work), Median(of_against)};
}

void PrintHeading() {
  std::printf("%-*s %9s %9s %6s %8s\n", kTitleWidth, "Work / against", "Work", "Against", "Ratio",
              "At most");
}

void PrintRow(const char* title, const Figures& figures, const Unit& unit, double highest_ratio) {
  const double ratio = figures.work / figures.against;
  // The verdict uses the unrounded ratio: 1.204 against a target of 1.2 prints as 1.20 and MISSED.
  std::printf("%-*s %6.0f %s %6.0f %s %6.2f %8.2f  %s\n", kTitleWidth, title,
              figures.work / unit.size, unit.name, figures.against / unit.size, unit.name, ratio,
              highest_ratio, ratio <= highest_ratio ? "met" : "MISSED");
  std::fflush(stdout);
}

void PrintReference(const char* title, const Figures& figures, const Unit& unit) {
  std::printf("%-*s %6.0f %s %6.0f %s %6.2f %8s\n", kTitleWidth, title, figures.work / unit.size,
              unit.name, figures.against / unit.size, unit.name, figures.work / figures.against,
              "-");
  std::fflush(stdout);
}

}  // namespace quorvanta::bench
