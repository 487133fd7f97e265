#pragma once
// The test process under a German number format: the C library's locale where the system has
// one, and a decimal comma in the C++ global locale in any case.

#include <clocale>
#include <locale>

namespace substro_test {

class GermanLocale {
public:
    GermanLocale() {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "de_DE.utf8");
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    ~GermanLocale() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

private:
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
};

}  // namespace substro_test
