#pragma once
// What the mail and file-transfer sessions share (mail.h, ftp.h).

#include <cstdint>
#include <functional>
#include <string>

namespace platform::net {

// Bytes transferred so far and in all (0 while unknown), reported while a transfer runs.
using TransferProgress = std::function<void(uint64_t done, uint64_t total)>;

// The trusted roots of TLS connections are the system's; a CA file named in this environment
// variable replaces them (tests bring their own authority).
inline constexpr const char* kCaFileVariable = "TESSA_CA_FILE";

// How long a server may keep silent (connect, answers, a stalled transfer) before the session
// gives up.
inline constexpr long kTimeoutSeconds = 30;

// The text of a transfer that requestAbort() ended.
inline constexpr const char* kAbortedText = "Operation aborted by the user";

}  // namespace platform::net
