// morveth cutting a text into screen lines: one line of 1 to 32 MB, and the
// same bytes in lines of 79 characters. The time per MB should stay flat as
// the size grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "companions/morveth/pager.h"

namespace {

constexpr int kRuns = 5;

// Median milliseconds of cutting the text.
double MedianMs(const std::string& text, size_t& lines) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> out = PagerLines(text);
    auto t1 = std::chrono::steady_clock::now();
    lines = out.size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  std::printf("%-12s %8s %10s %10s %10s\n", "text", "MB", "lines", "ms", "ms per MB");
  for (bool oneLine : {true, false}) {
    for (size_t mb = 1; mb <= 32; mb *= 2) {
      std::string text;
      text.reserve(mb << 20);
      while (text.size() < (mb << 20))
        text += oneLine ? "0123456789"
                        : "0123456789012345678901234567890123456789"
                          "012345678901234567890123456789012345678\n";
      text.resize(mb << 20);
      size_t lines = 0;
      double ms = MedianMs(text, lines);
      std::printf("%-12s %8zu %10zu %10.1f %10.2f\n", oneLine ? "one line" : "79 a line", mb, lines, ms,
                  ms / double(mb));
    }
  }
  return 0;
}
