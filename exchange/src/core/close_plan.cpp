/*
 * Decides whether the exchange folder may be deleted at close, and deletes it.
 * exchangeFolderAtStart resolves the folder first; deleteExchangeFolder takes that result and asks
 * mayDeleteExchangeFolder before it hands the path to DeletePath. Paths are resolved before they
 * are compared, because one folder can be named in several ways.
 */
#include "core/close_plan.h"

#include <algorithm>

#include "myfunctions/files.h"

namespace exchange {
namespace fs = std::filesystem;

namespace {

fs::path realPath(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal() : real;
}

// True when `inner` is `outer` or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
    auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // With outer /a/b, inner /a/b/c uses up all of outer and counts as within, while /a/bc differs
    // at the last name. An outer with a trailing slash ends in an empty element, which may stay
    // unmatched.
    return mismatch.first == outer.end() ||
           (std::next(mismatch.first) == outer.end() && mismatch.first->empty());
}

}  // namespace

std::optional<fs::path> exchangeFolderAtStart(const std::string& argument1) {
    if (argument1.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(argument1, ec)) return std::nullopt;
    fs::path real = fs::canonical(argument1, ec);
    if (ec) return std::nullopt;
    return real;
}

bool mayDeleteExchangeFolder(const fs::path& folder, const fs::path& tempFolder,
                             const fs::path& outputFolder) {
    const fs::path real = realPath(folder);
    if (!tempFolder.empty() && real == realPath(tempFolder)) return false;
    if (!outputFolder.empty() && within(realPath(outputFolder), real)) return false;
    return true;
}

bool deleteExchangeFolder(const std::optional<fs::path>& folder, const fs::path& tempFolder,
                          const fs::path& outputFolder) {
    if (!folder || !mayDeleteExchangeFolder(*folder, tempFolder, outputFolder)) return false;
    return MyFunctions::DeletePath(folder->string());
}

}  // namespace exchange
