/*
 * Checks the translation hook and the reading of language files, using small UTF-16LE files
 * written to a scratch folder. Localize goes through the registry installed with
 * SetServiceRegistry, so the test supplies a fake service whose translator upper-cases its input.
 * The language tests write their files first, then read one name or build the whole list from the
 * folder.
 */
#include "meshview/core/localisation.h"

#include <gtest/gtest.h>

#include <testing/hostile_files.h>
#include <testing/scratch.h>
#include <algorithm>
#include <fstream>

using namespace meshview;

namespace {

// A UTF-16LE file with a byte-order mark.
std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    // Low byte first: L'D' (0x44) becomes 44 00. A character above 0xFFFF would lose its upper
    // bits, so test texts must stay below that.
    for (wchar_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char((c >> 8) & 0xFF));
    }
    return bytes;
}

struct Upper : ITranslator {
    std::wstring Translate(const std::wstring& text) override {
        std::wstring out = text;
        for (wchar_t& c : out)
            c = towupper(c);
        return out;
    }
};

struct OneService : IServiceRegistry {
    stTranslationService service;
    stTranslationService* FindTranslationService(const std::wstring& name) override {
        return name == L"Localisation" ? &service : nullptr;
    }
};

}  // namespace

TEST(Localisation, TextsPassUnchangedWithoutAService) {
    EXPECT_EQ(Localize(L"Generating Mesh ..."), L"Generating Mesh ...");
    Upper upper;
    OneService registry;
    registry.service.translator = &upper;
    SetServiceRegistry(&registry);
    EXPECT_EQ(Localize(L"Saving"), L"Saving");  // not enabled
    registry.service.enabled = true;
    EXPECT_EQ(Localize(L"Saving"), L"SAVING");
    // The installed pointer would outlive this test, so it is cleared before the local registry
    // and translator go out of scope.
    SetServiceRegistry(nullptr);
}

TEST(Localisation, LanguageNameComesFromTheFirstLanguageLine) {
    testing_support::Scratch scratch;
    struct Case {
        std::wstring content;
        std::wstring expected;
    } cases[] = {
        {L"[Header]\r\nLANGUAGE=Deutsch\r\nX=1\r\n", L"Deutsch"},
        {L"  LANGUAGE=Wrong\nLANGUAGE=Right\n", L"Right"},
        {L"LANGUAGE=Last line", L"Last line"},
        {L"language=lower\n", L""},
        {L"nothing here\n", L""},
        {std::wstring(5000, L'x') + L"\nLANGUAGE=After long\n", L"After long"},
    };
    // The key must start its line in capitals: two leading spaces rule out the first line of the
    // second case, and the lower-case key gives no name. A last line needs no line end, and a line
    // of 5000 characters does not stop the search.
    for (const Case& c : cases) {
        auto file = scratch.write("lang.txt", Utf16File(c.content));
        EXPECT_EQ(ReadLanguageName(file), c.expected);
    }
    EXPECT_EQ(ReadLanguageName(scratch.path("missing.lng")), L"");
    // Nothing that is no language file holds the list up or fills the memory.
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        const auto file = scratch.path(std::string(testing_support::describe(kind)) + ".lng");
        testing_support::makeHostile(kind, file, kMaxLanguageFileBytes);
        EXPECT_EQ(ReadLanguageName(file), L"") << testing_support::describe(kind);
    }
}

TEST(Localisation, LanguageListNamesTheFilesOfTheLanguageFolder) {
    testing_support::Scratch scratch;
    std::vector<stLanguageEntry> list;
    BuildLanguageList(list, scratch.root());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, L"none");
    EXPECT_EQ(list[0].displayName, L"System");

    scratch.write("Language/Deutsch.lng", Utf16File(L"; comment\r\nLANGUAGE=Deutsch\r\n"));
    scratch.write("Language/original.lng", Utf16File(L"LANGUAGE=Original text\n"));
    scratch.write("Language/Original.txt", Utf16File(L"LANGUAGE=Capital\n"));
    scratch.write("Language/noextension", Utf16File(L"LANGUAGE=Bare\n"));
    BuildLanguageList(list, scratch.root());
    // The fixed entry plus three of the four files; the second build replaces the old list instead
    // of adding to it. A key is the part before the extension, empty for a name without one. The
    // file original.lng is left out while Original.txt is listed.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].key, L"none");
    auto has = [&](const std::wstring& key, const std::wstring& name) {
        return std::any_of(list.begin(), list.end(), [&](const stLanguageEntry& e) {
            return e.key == key && e.displayName == name;
        });
    };
    EXPECT_TRUE(has(L"Deutsch", L"Deutsch"));
    EXPECT_TRUE(has(L"Original", L"Capital"));
    EXPECT_TRUE(has(L"", L"Bare"));
    EXPECT_FALSE(has(L"original", L"Original text"));
}
