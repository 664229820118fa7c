// Feeds arbitrary lines from four peers, with clock jumps and disconnects, through the whole
// server core. Input: lines separated by '\n'; a line's first byte picks the peer (its value
// modulo 4) and the rest is sent; "#T<n>" advances the clock n ms, "#D<p>" disconnects peer p,
// "#C<p>" connects it again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ServerCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  avs::MemoryPlayerStore store;
  avs::ServerConfig cfg;
  cfg.seed = 3;
  cfg.testPassword = "pw";
  avs::ServerCore core(cfg, store, [](const std::string&) {}, 0);
  for (int p = 0; p < 4; ++p) core.connect(p, p < 2 ? avs::Port::Main : avs::Port::Test);
  uint64_t now = 0;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const size_t nl = input.find('\n');
    std::string_view line = input.substr(0, nl);
    input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
    if (line.empty()) continue;
    if (line.size() >= 3 && line[0] == '#') {
      const int p = static_cast<unsigned char>(line[2]) % 4;
      if (line[1] == 'T') {
        uint64_t ms = 0;
        for (char c : line.substr(2))
          if (c >= '0' && c <= '9') ms = (ms * 10 + static_cast<uint64_t>(c - '0')) % 200000;
        // Real steps, so timers fire as they would in the server.
        for (uint64_t end = now + ms; now < end;) {
          now = now + 25 < end ? now + 25 : end;
          core.tick(now);
        }
      } else if (line[1] == 'D') {
        core.disconnect(p);
      } else if (line[1] == 'C') {
        core.disconnect(p);
        core.connect(p, p < 2 ? avs::Port::Main : avs::Port::Test);
      }
    } else {
      core.handleLine(static_cast<unsigned char>(line[0]) % 4, line.substr(1));
    }
    // Outgoing lines must stay lines: no zero byte or line break inside.
    for (const avs::Outgoing& o : core.takeOutgoing())
      if (o.line.find('\0') != std::string::npos || o.line.find('\n') != std::string::npos) __builtin_trap();
  }
  core.tick(now + 1);
  core.takeOutgoing();
  return 0;
}
