/*
 * Turns the hand-back file's lines into elements, decides which may be ticked, builds the answer
 * lines and works out where the dialog goes. Elements, ticks and answers are matched by position
 * alone, so a caller must keep all three in the same order and leave none out. The functions keep
 * no state between calls.
 */
#include "swapwell_list.h"

#include <algorithm>

#include "myfunctions/fields.h"

namespace swapwell {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Swapwell";
    p.abortFlag = AbortFlag::UserAbbort;
    p.abortFlagWrite = AbortFlagWrite::ShowAndApply;
    p.closer = false;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::Own;  // over two monitors
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::None;
    p.storedSize = StoredSize::RestoreAndStore;
    // The steps run at every activation: also when one of its own messages gives the focus
    // back.
    p.activationSteps = ActivationSteps::EveryActivation;
    return p;
}

// Field 0, the number, is not kept. A line with too few fields still gives an element, with the
// missing ones empty, so the numbers of later answers do not shift.
std::vector<Element> elementsOf(const std::vector<std::string>& lines) {
    std::vector<Element> elements;
    for (const std::string& line : lines)
        elements.push_back(Element{MyFunctions::GetField(line, 1), MyFunctions::GetField(line, 2),
                                   MyFunctions::GetField(line, 3)});
    return elements;
}

// The comparison is exact, so an element with an empty type can be ticked.
bool tickable(const Element& element) {
    return element.type != "Publication";
}

std::vector<bool> allTicks(const std::vector<Element>& elements) {
    std::vector<bool> ticks;
    for (const Element& element : elements)
        ticks.push_back(tickable(element));
    return ticks;
}

std::vector<std::string> answerLines(const std::vector<bool>& ticked) {
    std::vector<std::string> lines;
    // The number comes from the position, not from the line that was read.
    for (size_t i = 0; i < ticked.size(); ++i)
        lines.push_back(std::to_string(i + 1) + (ticked[i] ? ";" : ";skip"));
    return lines;
}

namespace {

// The monitor that holds the point, else the nearest one.
const ScreenRect& monitorAt(const std::vector<ScreenRect>& monitors, int x, int y) {
    auto distance = [&](const ScreenRect& r) {
        const long long dx = x < r.left              ? r.left - x
                             : x >= r.left + r.width ? x - r.left - r.width + 1
                                                     : 0;
        const long long dy = y < r.top               ? r.top - y
                             : y >= r.top + r.height ? y - r.top - r.height + 1
                                                     : 0;
        return dx * dx + dy * dy;
    };
    // On equal distances the earlier monitor wins. The list must not be empty here; placement()
    // returns before that.
    return *std::min_element(
        monitors.begin(), monitors.end(),
        [&](const ScreenRect& a, const ScreenRect& b) { return distance(a) < distance(b); });
}

}  // namespace

FormPosition placement(std::optional<int> storedTop, std::optional<int> storedLeft, int w, int h,
                       const std::vector<ScreenRect>& monitors) {
    if (monitors.empty()) return {storedTop.value_or(25), storedLeft.value_or(25)};
    const ScreenRect& first = monitors[0];
    FormPosition position = centredOn(first, w, h);
    int totalWidth = first.width;
    if (monitors.size() > 1) {
        const ScreenRect& second = monitors[1];
        // The middle of the second monitor, less half the dialog: (1920 + 2 * 1920 - 548) / 2 =
        // 2606.
        position.left =
            roundHalfEven(static_cast<long long>(second.width) + 2LL * first.width - w, 2);
        position.top = roundHalfEven(static_cast<long long>(second.height) - h, 2);
        totalWidth = first.width + second.width;
    }
    if (storedTop) position.top = *storedTop;
    if (storedLeft) position.left = *storedLeft;
    // Chosen by the dialog's centre before any limit applies, so a place off every screen still
    // finds the nearest monitor.
    const ScreenRect& own = monitorAt(monitors, position.left + w / 2, position.top + h / 2);
    position.top = std::min(position.top, own.height - h - 40);
    position.left = std::min(position.left, totalWidth - w - 25);
    // The lower limit comes last and so wins for a dialog larger than the screen: height 1200 on
    // 1080 gives -160 above, then 25.
    position.top = std::max(position.top, 25);
    position.left = std::max(position.left, 25);
    return position;
}

}  // namespace swapwell
