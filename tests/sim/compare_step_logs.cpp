// Compares the log entries that the steps of a recording wrote in two logs (step_log.h): the
// log of the recorded run and the log of its re-run. Usage: compare_step_logs RECORDING LOG LOG
#include <cstdio>
#include <exception>

#include "step_log.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RECORDING LOG LOG\n", argv[0]);
    return 2;
  }
  try {
    const auto a = simtest::stepLogEntries(argv[1], argv[2]);
    const auto b = simtest::stepLogEntries(argv[1], argv[3]);
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
      if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
      std::fprintf(stderr, "the steps' log entries differ at the %zu-th: %s\nand: %s\n", i + 1,
                   i < a.size() ? a[i].second.c_str() : "(none)", i < b.size() ? b[i].second.c_str() : "(none)");
      return 1;
    }
    if (a.empty()) {
      std::fprintf(stderr, "the steps wrote no log entry\n");
      return 1;
    }
    std::printf("%zu log entries of the steps, the same bytes in both logs\n", a.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
