// The viewer's command line, information lines, settings file and hand-driven clock.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "solidview/scope/settings.h"
#include "solidview/scope/start.h"
#include "testing/scratch.h"

using namespace solidview::scope;
using testing_support::Scratch;

namespace {

// Grouping stays as the base class has it, so no thousands separators appear. The std::locale that
// receives the facet owns and deletes it.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// The process's locale with "," as decimal separator while it lives.
class GermanNumbers {
public:
    // The C library's locale and the C++ global locale are separate settings, so both are changed.
    // Where setlocale fails, C++ streams still write the comma.
    GermanNumbers() {
        std::setlocale(LC_ALL, "de_DE.UTF-8");  // when the system has it
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    // Goes back to the "C" locale on both sides, not to one remembered, so an inner instance would
    // end the comma for an outer one too.
    ~GermanNumbers() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

}  // namespace

TEST(StartUp, InformationLinesFromTheArguments) {
    // A single blank stands for a line without a value: the argument is left out, empty or "-1".
    // Text that is no number also blanks the weight line, but reports an error.
    struct Case {
        std::vector<std::string> arguments;
        std::array<std::string, 3> lines;
        bool weightError;
    } cases[] = {
        {{}, {" ", " ", " "}, false},
        {{"gear.vzk3d", "Gear", "S235", "12,5"},
         {"Part Name: Gear", "Material: S235", "Weight: 12.50"},
         false},
        {{"gear.vzk3d", "-1", "S235", "-1"}, {" ", "Material: S235", " "}, false},
        {{"gear.vzk3d", "Gear", "-1", "-1,0"}, {"Part Name: Gear", " ", " "}, false},
        {{"gear.vzk3d", "", "", " 3.456 "}, {" ", " ", "Weight: 3.46"}, false},
        {{"gear.vzk3d", "Gear", "S235", "1e3"},
         {"Part Name: Gear", "Material: S235", "Weight: 1000.00"},
         false},
        {{"gear.vzk3d", "Gear", "S235", "12kg"}, {"Part Name: Gear", "Material: S235", " "}, true},
        {{"gear.vzk3d", "Gear", "S235", "1,2,3"}, {"Part Name: Gear", "Material: S235", " "}, true},
    };
    for (bool german : {false, true}) {
        // The optional ends with each pass of the outer loop, so the same cases run once without
        // and once with the comma locale.
        std::optional<GermanNumbers> locale;
        if (german) locale.emplace();
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.arguments) + (german ? " de" : ""));
            const StartArguments start = ParseStartArguments(c.arguments);
            const WeightArgument weight = ParseWeightArgument(start.weight);
            EXPECT_EQ(InformationLines(start.partName, start.material, weight.weight), c.lines);
            EXPECT_EQ(weight.error.has_value(), c.weightError);
        }
    }
}

TEST(StartUp, AWeightThatIsNoNumberSaysSo) {
    const WeightArgument weight = ParseWeightArgument("12kg");
    ASSERT_TRUE(weight.error);
    EXPECT_EQ(*weight.error, "\"12kg\" is not a valid floating point value");
    EXPECT_EQ(weight.weight, kNoWeight);
}

TEST(StartUp, WeightsWithTwoDecimals) {
    EXPECT_EQ(FormatWeight(12.5f), "12.50");
    EXPECT_EQ(FormatWeight(-0.0f), "0.00");
    EXPECT_EQ(FormatWeight(0.125f), "0.12");  // halves to even, as the float holds it
    // 15 significant digits of what the float holds; beyond 15 digits before the point the
    // exponent form.
    EXPECT_EQ(FormatWeight(2e15f), "1.99999997398221E+15");
}

TEST(StartUp, TheDemoPartWithoutAFile) {
    EXPECT_EQ(PartFileToLoad(ParseStartArguments({}), "/opt/Tools"), "/opt/Tools/DemoVZK3D.vzk3d");
    EXPECT_EQ(PartFileToLoad(ParseStartArguments({"/b/gear.vzk3d"}), "/opt/Tools"),
              "/b/gear.vzk3d");
}

TEST(StartUp, TheCaptionCarriesTheOpenGlState) {
    EXPECT_EQ(FrameCaption("no error"), "VZK 3D VIEWER - Version 22nd of June (OpenGL: no error)");
    // Both radii fit half the shorter side less 10, with the fraction dropped: 500 / 2 - 10 = 240,
    // and 301 / 2 - 10 = 140.5 gives 140.
    EXPECT_EQ(BallRadius(800, 500), 240);
    EXPECT_EQ(BallRadius(301, 400), 140);
}

TEST(StartUp, NavigationStyleFromTheSettingsFile) {
    Scratch scratch;
    const auto file = scratch.path("vzk3d.ini");
    // Section and key match in any case, with blanks around the equals sign allowed. The value
    // must be 1; "True" reads as off, like a missing section or file.
    struct Case {
        const char* text;
        bool asCatia;
    } cases[] = {
        {"[steuernwiecatia]\r\nChecked=1\r\n", true},
        {"[SteuernWieCatia]\r\nCHECKED=1\r\n", true},
        {"[STEUERNWIECATIA]\r\nchecked = 1\r\n", true},
        {"[steuernwiecatia]\r\nChecked=0\r\n", false},
        {"[steuernwiecatia]\r\nChecked=True\r\n", false},
        {"[other]\r\nChecked=1\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scratch.write("vzk3d.ini", c.text);
        EXPECT_EQ(ReadNavigationStyle(file), c.asCatia);
    }
    EXPECT_FALSE(ReadNavigationStyle(scratch.path("missing.ini")));
}

TEST(StartUp, TheStyleIsWrittenAsCheckedAndReadBack) {
    Scratch scratch;
    const auto file = scratch.write("vzk3d.ini", "[Other]\r\nKeep=yes\r\n");
    ASSERT_TRUE(WriteNavigationStyle(file, true));
    EXPECT_TRUE(ReadNavigationStyle(file));
    // The text itself is checked as well, because reading back alone would not show which key was
    // written or that the other section survived.
    EXPECT_NE(Scratch::read(file).find("Checked=1"), std::string::npos);
    EXPECT_NE(Scratch::read(file).find("Keep=yes"), std::string::npos);
    ASSERT_TRUE(WriteNavigationStyle(file, false));
    EXPECT_FALSE(ReadNavigationStyle(file));
}

TEST(StartUp, TimersOfTheHandDrivenClock) {
    ManualClock clock;
    std::vector<std::pair<char, uint32_t>> ticks;
    const int fast = clock.addTimer([&] { ticks.push_back({'f', clock.now()}); });
    // Declared ahead of its timer, because the callback captures the id by reference and needs it
    // to stop itself.
    int slow = -1;
    slow = clock.addTimer([&] {
        ticks.push_back({'s', clock.now()});
        clock.setTimer(slow, false, 100);
        clock.setTimer(fast, false, 30);
    });
    clock.setTimer(fast, true, 30);
    clock.setTimer(slow, true, 100);
    clock.advance(50);
    clock.setTimer(fast, true, 30);  // running already: no new start
    clock.advance(1000);
    // The fast timer ticks at 30; setting it again at 50 leaves the next tick at 60 instead of 80.
    // After 90 the slow timer fires at 100 and stops both, so nothing comes at 120. Inside a
    // callback now() is the tick's due time, while the clock itself ends at 50 + 1000.
    EXPECT_EQ(ticks, (std::vector<std::pair<char, uint32_t>>{
                         {'f', 30}, {'f', 60}, {'f', 90}, {'s', 100}}));
    EXPECT_FALSE(clock.timerEnabled(fast));
    EXPECT_EQ(clock.now(), 1050u);
}
