#pragma once
#include <string>
#include <vector>

namespace avs {

// One line for one connected peer. `disconnectAfter` asks the transport to close the
// connection once the line has gone out (refused logins).
struct Outgoing {
  int peer = 0;
  std::string line;
  bool disconnectAfter = false;
};

using Outbox = std::vector<Outgoing>;

}  // namespace avs
