#pragma once
// How long a mail run waits before it gives up on a silent server.

#include <chrono>

namespace velmora {

struct MailTimeouts {
    std::chrono::milliseconds connect{30000}; // until the connection (and implicit TLS) is up
    std::chrono::milliseconds reply{60000};   // between two pieces of data from the server
};

} // namespace velmora
