#include "meshview/core/localisation.h"
#include "platform/process.h"
#include "platform/regular_file.h"

#include <system_error>

namespace meshview {

namespace {
IServiceRegistry* g_serviceRegistry = nullptr;
constexpr size_t kLanguageLineChars = 4095;
}  // namespace

IServiceRegistry* GetServiceRegistry() {
    return g_serviceRegistry;
}
void SetServiceRegistry(IServiceRegistry* registry) {
    g_serviceRegistry = registry;
}

std::wstring Localize(const std::wstring& text) {
    IServiceRegistry* registry = GetServiceRegistry();
    if (!registry) return text;
    stTranslationService* service = registry->FindTranslationService(L"Localisation");
    if (service && service->enabled && service->translator)
        return service->translator->Translate(text);
    return text;
}

std::wstring ReadLanguageName(const std::filesystem::path& path) {
    // A file that cannot be read, or is no file (a folder, a FIFO, a device) or far larger than
    // any language file, names no language: it is left out of the list on purpose.
    std::string bytes;
    if (!platform::readRegularFile(path, kMaxLanguageFileBytes, bytes, nullptr)) return {};
    // Past the byte-order mark, UTF-16LE units; lines longer than the line buffer are taken in
    // pieces of 4095 characters, each piece counting as a line.
    std::wstring line;
    bool lineStart = true;
    auto finishLine = [&]() -> bool {
        static const std::wstring tag = L"LANGUAGE=";
        return line.compare(0, tag.size(), tag) == 0;
    };
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        wchar_t unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (lineStart) line.clear();
        lineStart = false;
        line.push_back(unit);
        if (unit == L'\n' || line.size() == kLanguageLineChars) {
            if (finishLine()) break;
            lineStart = true;
        }
    }
    if (lineStart || !finishLine()) return {};
    line.erase(0, 9);
    size_t end = line.find_first_of(L"\r\n");
    if (end != std::wstring::npos) line.resize(end);
    return line;
}

void BuildLanguageList(std::vector<stLanguageEntry>& list,
                       const std::filesystem::path& programFolder) {
    list.clear();
    list.push_back({L"none", L"System"});
    std::error_code ec;
    std::filesystem::directory_iterator it(programFolder / "Language", ec);
    if (ec) return;
    for (const auto& entry : it) {
        std::wstring name = entry.path().filename().wstring();
        size_t dot = name.rfind(L'.');
        // A name without a "." gives an empty key, as the list has always shown it.
        std::wstring key = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
        if (key == L"original") continue;
        list.push_back({key, ReadLanguageName(entry.path())});
    }
}

std::filesystem::path ProgramFolder() {
    std::filesystem::path folder = platform::process::ownProgramFolder();
    return folder.empty() ? std::filesystem::current_path() : folder;
}

void BuildLanguageList(std::vector<stLanguageEntry>& list) {
    BuildLanguageList(list, ProgramFolder());
}

}  // namespace meshview
