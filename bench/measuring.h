// Taking figures, and printing them beside their targets.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace quorvanta::bench {

class Stopwatch {
 public:
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  using Clock = std::chrono::steady_clock;

  const Clock::time_point start_ = Clock::now();
};

// What all threads of the process have used so far. The system counts it in steps of 10 ms or more.
double ProcessorSeconds();

// In seconds or in bytes.
struct Figures {
  double work;
  double against;
};

// Of an odd number of samples.
double Median(std::vector<double> samples);

// The median of each side. The sides take turns, also at going first, so that whatever else the
// machine is doing slows both.
using Measurement = std::function<double()>;
Figures Compare(int rounds, const Measurement& work, const Measurement& against);

struct Unit {
  const char* name;
  double size;
};

inline constexpr Unit kNanoseconds{"ns", 1e-9};
inline constexpr Unit kMilliseconds{"ms", 1e-3};
inline constexpr Unit kMegabytes{"MB", 1e6};

void PrintHeading();
void PrintRow(const char* title, const Figures& figures, const Unit& unit, double highest_ratio);

// A row that has no target, but tells what another row can hope for.
void PrintReference(const char* title, const Figures& figures, const Unit& unit);

}  // namespace quorvanta::bench
