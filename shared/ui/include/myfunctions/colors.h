#pragma once
// Colours as the suite's forms state them: Windows colour numbers $00BBGGRR, red in the low byte
// ($F5F7F4 is red 0xF4, green 0xF7, blue 0xF5).

#include <QColor>
#include <cstdint>

namespace MyFunctions {

inline QColor WindowsColor(uint32_t bbggrr) {
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

inline uint32_t WindowsColorNumber(const QColor& color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

}  // namespace MyFunctions
