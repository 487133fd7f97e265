#pragma once
// Threads that live as long as the process, for passes split into independent parts. Starting
// threads anew for every pass costs milliseconds on a virtual machine, more than many passes take.

#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

// The cores this process may use, asked once.
unsigned coreCount();

// Runs call(context, part) for every part in [0, parts) on the pool's threads, the calling thread
// taking parts too; returns when all have ended. Parts may run on any thread, in any order, and
// may themselves run parts: a caller that waits works on its own parts meanwhile, so nothing
// waits for a thread that is not there. Parts must not wait for one another. An exception in a
// part is kept in errors[part].
void runParts(unsigned parts, void (*call)(void* context, unsigned part), void* context,
              std::vector<std::exception_ptr>& errors);

// Runs the parts as runParts does, but on the pool's threads alone, while the calling thread
// calls watch() about every 20 ms and once more after every part has ended. Not to be called
// from a part: the caller does not work on the parts it waits for.
void watchParts(unsigned parts, void (*call)(void* context, unsigned part), void* context,
                std::vector<std::exception_ptr>& errors, const std::function<void()>& watch);

// part(k) for every k in [0, parts) as runParts runs them; the exception of the lowest part that
// failed is thrown again once all have ended.
template <class Part>
void runParts(unsigned parts, Part&& part) {
    if (parts == 0) return;
    if (parts == 1) {
        part(0u);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    runParts(
        parts,
        [](void* context, unsigned k) {
            (*static_cast<std::remove_reference_t<Part>*>(context))(k);
        },
        &part, errors);
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace platform
