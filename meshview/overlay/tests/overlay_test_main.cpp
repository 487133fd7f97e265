// The overlay tests run headless on the offscreen platform. Text is measured with "Arial" as
// fontconfig resolves it, limited to the fonts of fonts-liberation2, so that what else the
// machine has installed changes nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const char* const kLiberationFolder = "/usr/share/fonts/truetype/liberation2";

// Writes a fontconfig file that knows only the Liberation fonts and maps Arial to Liberation
// Sans (same metrics); answers the folder to remove at the end.
std::filesystem::path PinFonts() {
    namespace fs = std::filesystem;
    if (!fs::exists(fs::path(kLiberationFolder) / "LiberationSans-Regular.ttf")) {
        std::fprintf(stderr, "%s is missing: install fonts-liberation2\n", kLiberationFolder);
        std::exit(1);
    }
    std::string pattern = (fs::temp_directory_path() / "overlay-fonts-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const fs::path folder = pattern;
    std::ofstream(folder / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << kLiberationFolder << "</dir>\n"
        << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n"
        << "  <alias binding=\"same\"><family>Arial</family>"
        << "<prefer><family>Liberation Sans</family></prefer></alias>\n"
        << "</fontconfig>\n";
    setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path fonts = PinFonts();
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(fonts, ignored);
    return result;
}
