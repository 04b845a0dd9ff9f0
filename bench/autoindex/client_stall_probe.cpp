// client-stall-probe: sends the mail client stand-in's main window a message every 10 ms from another process and
// measures each round trip (how long the client's thread took to answer), until the stop file exists or the time
// is up. Prints "rounds N", "median_ms", "p99_ms", "max_ms", "over_50ms" and "over_200ms", one per line.
//
//   client-stall-probe <seconds> <stop file>
#include <windows.h>
#include <timeapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kClientWindowClass[] = L"EdmaxStandinMainWindow";
constexpr DWORD kPeriodMilliseconds = 10;
constexpr UINT kAnswerTimeoutMilliseconds = 10000;

double Percentile(std::vector<double> sorted, double share) {
  if (sorted.empty()) return 0;
  const std::size_t at =
      std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())));
  return sorted[at];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: client-stall-probe <seconds> <stop file>\n");
    return 2;
  }
  const double seconds = std::wcstod(argv[1], nullptr);
  const std::wstring stopFile = argv[2];
  HWND client = nullptr;
  for (int i = 0; i < 600 && !client; ++i) {
    client = FindWindowW(kClientWindowClass, nullptr);
    if (!client) Sleep(100);
  }
  if (!client) {
    std::fprintf(stderr, "no client window\n");
    return 1;
  }
  timeBeginPeriod(1);
  LARGE_INTEGER frequency, start, before, after;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  auto elapsed = [&](const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  };
  std::vector<double> rounds;
  for (;;) {
    QueryPerformanceCounter(&before);
    if (elapsed(start, before) > seconds * 1000.0) break;
    if (GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(client, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMilliseconds, &result)) {
      if (!IsWindow(client)) break;
    }
    QueryPerformanceCounter(&after);
    rounds.push_back(elapsed(before, after));
    Sleep(kPeriodMilliseconds);
  }
  timeEndPeriod(1);
  std::sort(rounds.begin(), rounds.end());
  const auto over = [&](double limit) {
    return std::count_if(rounds.begin(), rounds.end(), [&](double r) { return r > limit; });
  };
  std::printf("rounds %zu\nmedian_ms %.2f\np99_ms %.2f\nmax_ms %.2f\nover_50ms %ld\nover_200ms %ld\n", rounds.size(),
              Percentile(rounds, 0.5), Percentile(rounds, 0.99), rounds.empty() ? 0.0 : rounds.back(),
              static_cast<long>(over(50)), static_cast<long>(over(200)));
  return 0;
}
