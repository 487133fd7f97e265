#pragma once
// The reads of the text STL form, over a text in memory or read piecewise from a file.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "meshview/formats/text_scan.h"

namespace meshview {

constexpr size_t kReadChars = 99;  // one read of the text reader: at most 99 characters

// The first of the failures that several threads may meet; empty while none happened.
class cFirstError {
public:
    bool Set(const char* why) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_.empty()) error_ = why;
        return false;
    }
    std::string Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

private:
    std::mutex mutex_;
    std::string error_;
};

// Reads [at, at + n) of a file into out, however many reads that takes; false (with the reason
// in `error`) when the file cannot be read or has become shorter.
bool ReadAt(int fd, char* out, size_t n, uint64_t at, cFirstError& error);

// The text of the file: in memory, or read piecewise from a plain file by each reader on its own
// (mapping a large file costs more than reading it through a small buffer, and holds it all).
struct stText {
    const char* data = nullptr;  // the whole text, or none when read from `fd`
    int fd = -1;
    size_t size = 0;
    cFirstError* error = nullptr;
};

// The reads of the text form: each line (its end "\n", "\r\n" or "\r" counting as one
// character) is taken in pieces of at most 99 characters, each piece counting as a line. A piece
// stays valid until the next line is read.
class cPieceReader {
public:
    // `window`: the bytes read at once when the text is read from a file.
    cPieceReader(const stText& text, size_t at, size_t window = size_t(1) << 18)
        : text_(text), n_(text.size), at_(at), window_(std::max<size_t>(1, window)) {
        if (text.data) {
            base_ = text.data;
            windowEnd_ = n_;
        }
    }

    // The start of the line the next piece belongs to.
    size_t LineStart() const { return at_; }

    bool Next(std::string_view& piece) {
        if (!inLine_) {
            if (at_ >= n_ || !FindLine()) return false;
            offset_ = 0;
            inLine_ = true;
        }
        size_t total = contentLength_ + (hasEnd_ ? 1 : 0);
        size_t from = offset_, to = std::min(offset_ + kReadChars, total);
        piece = std::string_view(Byte(at_) + std::min(from, contentLength_),
                                 std::min(to, contentLength_) - std::min(from, contentLength_));
        offset_ = to;
        if (offset_ >= total) {
            inLine_ = false;
            at_ = next_;
        }
        return true;
    }

private:
    const char* Byte(size_t at) const { return base_ + (at - windowBegin_); }

    // The line at at_: it ends at the first '\n' or '\r'; "\r\n" counts as one end. The
    // line and the byte after its end are brought into the window first.
    bool FindLine() {
        if (at_ < windowBegin_ || at_ >= windowEnd_) {
            windowBegin_ = windowEnd_ = at_;
            if (!ReadMore()) return false;
        }
        size_t scanFrom = at_;
        for (;;) {
            const char* end = Byte(windowEnd_);
            const char* stop = FindLineEnd(Byte(scanFrom), end);
            const size_t stopAt = windowBegin_ + size_t(stop - base_);
            const bool needMore = stop == end || (*stop == '\r' && stopAt + 1 == windowEnd_);
            if (needMore && windowEnd_ < n_) {
                scanFrom = stopAt;
                if (!ReadMore()) return false;
                continue;
            }
            contentLength_ = stopAt - at_;
            hasEnd_ = stopAt < n_;
            next_ = stopAt + (hasEnd_ ? 1 : 0);
            if (hasEnd_ && *stop == '\r' && stopAt + 1 < n_ && stop[1] == '\n') ++next_;
            return true;
        }
    }

    // Keeps the window from at_ on and reads what follows it; the buffer grows with a line that
    // fills it.
    bool ReadMore() {
        const size_t keep = windowEnd_ - at_;
        if (keep && at_ != windowBegin_) std::memmove(buffer_.data(), Byte(at_), keep);
        windowBegin_ = at_;
        if (buffer_.size() < std::max(window_, 2 * keep))
            buffer_.resize(std::max(window_, 2 * keep));
        base_ = buffer_.data();
        const size_t want = std::min(buffer_.size() - keep, n_ - windowEnd_);
        if (!ReadAt(text_.fd, buffer_.data() + keep, want, windowEnd_, *text_.error)) return false;
        windowEnd_ += want;
        return true;
    }

    const stText& text_;
    size_t n_;
    size_t at_;
    size_t window_;
    const char* base_ = nullptr;  // the byte at windowBegin_
    size_t windowBegin_ = 0, windowEnd_ = 0;
    std::vector<char> buffer_;
    bool inLine_ = false;
    size_t contentLength_ = 0, next_ = 0, offset_ = 0;
    bool hasEnd_ = false;
};

}  // namespace meshview
