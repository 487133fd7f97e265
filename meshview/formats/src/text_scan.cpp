/*
 * Finds the first line end or the first occurrence of a word in text held in memory. With SSE2
 * both searches test 16 positions at a time, and a plain loop finishes the tail; without it that
 * loop does all the work.
 */
#include "meshview/formats/text_scan.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace meshview {

const char* FindLineEnd(const char* text, const char* end) {
    const char* at = text;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n'), ret = _mm_set1_epi8('\r');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, ret)));
        // Bit i of the mask stands for at[i], so the lowest set bit is the earliest line end.
        if (mask) return at + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; at < end; ++at)
        if (*at == '\n' || *at == '\r') return at;
    return end;
}

size_t FindWord(std::string_view text, std::string_view word) {
    const size_t n = text.size(), k = word.size();
    if (k == 0) return 0;
    // Without this check n - k would wrap around to a huge value.
    if (n < k) return std::string_view::npos;
    const char* s = text.data();
    const size_t last = n - k;  // the last position a match can start at
    size_t i = 0;
#ifdef __SSE2__
    // Candidates where the word's first and last characters both match, 16 starts at a time.
    if (k >= 2) {
        const __m128i first = _mm_set1_epi8(word[0]), final = _mm_set1_epi8(word[k - 1]);
        // Keeps the second load inside the text: with n = 20 and k = 5, last is 15, so one block
        // runs and b covers bytes 4 to 19.
        for (; i + 15 <= last; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1));
            unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
            for (; mask; mask &= mask - 1) {
                const size_t at = i + size_t(__builtin_ctz(mask));
                if (std::memcmp(s + at + 1, word.data() + 1, k - 2) == 0) return at;
            }
        }
    }
#endif
    for (; i <= last; ++i)
        if (s[i] == word[0] && std::memcmp(s + i, word.data(), k) == 0) return i;
    return std::string_view::npos;
}

}  // namespace meshview
