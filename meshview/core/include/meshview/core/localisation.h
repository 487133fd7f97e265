#pragma once
// The translation hook every user-visible text of the viewer passes through, and the list of
// language files the settings dialog offers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace meshview {

class ITranslator {
public:
    virtual ~ITranslator() = default;
    virtual std::wstring Translate(const std::wstring& text) = 0;
};

// The service that `Localize` looks up under the name "Localisation".
struct stTranslationService {
    bool enabled = false;
    ITranslator* translator = nullptr;
};

class IServiceRegistry {
public:
    virtual ~IServiceRegistry() = default;
    virtual stTranslationService* FindTranslationService(const std::wstring& name) = 0;
};

// The program's service registry: none unless one is installed (the viewer installs none, so
// every text is shown as written).
IServiceRegistry* GetServiceRegistry();
void SetServiceRegistry(IServiceRegistry* registry);

std::wstring Localize(const std::wstring& text);

struct stLanguageEntry {
    std::wstring key;          // file name without its extension; "none" for the system entry
    std::wstring displayName;  // text after "LANGUAGE=", "System" for the system entry
};

// Language files larger than this are not read.
inline constexpr uint64_t kMaxLanguageFileBytes = uint64_t(64) << 20;

// The display name of a UTF-16LE language file; empty when it cannot be read, is no regular file
// of at most kMaxLanguageFileBytes or has no "LANGUAGE=" line.
std::wstring ReadLanguageName(const std::filesystem::path& path);

// ("none", "System") followed by the files of the "Language" folder below `programFolder`.
void BuildLanguageList(std::vector<stLanguageEntry>& list,
                       const std::filesystem::path& programFolder);
// The same for the folder of the running program.
void BuildLanguageList(std::vector<stLanguageEntry>& list);

// The folder of the running program's own file.
std::filesystem::path ProgramFolder();

}  // namespace meshview
