// The format tests run with a process locale whose decimal separator is a comma: the C locale
// is set to de_DE.UTF-8 when the system has it, and the C++ global locale always gets a comma
// decimal point, so no reader may depend on the locale for its numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>

namespace {

struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class GermanNumbers : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
            std::fprintf(stderr, "note: de_DE.UTF-8 is not installed; C locale stays as it is\n");
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    void TearDown() override {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GermanNumbers);

}  // namespace
