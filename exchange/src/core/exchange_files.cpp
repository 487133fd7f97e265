/*
 * Names the zip of an exchange, lists the folder's content and packs it. Two views of the folder
 * exist side by side: listedFiles gives the top-level names for the user and the report,
 * zipEntries gives the files at every depth that createZip writes.
 */
#include "core/exchange_files.h"

#include <QString>
#include <algorithm>
#include <cstdio>

namespace exchange {
namespace fs = std::filesystem;

namespace {

bool nameLess(const std::string& a, const std::string& b) {
    const int order =
        QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    // Names that differ only in case, such as A.txt and a.txt, compare equal above; the plain
    // comparison gives them a fixed order.
    return order != 0 ? order < 0 : a < b;
}

}  // namespace

fs::path zipName(const fs::path& outputFolder, const std::string& baseName) {
    for (unsigned number = 0;; ++number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03u", number);
        fs::path candidate = outputFolder / (baseName + "_" + digits + ".zip");
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still makes its
        // name count as taken.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

std::string exchangeId(const fs::path& zip) {
    return zip.stem().string();
}

fs::path confirmationPdfOf(const fs::path& zip) {
    fs::path pdf = zip;
    return pdf.replace_extension(".pdf");
}

std::vector<std::string> listedFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // A file named README is left out here but is still packed by zipEntries.
        if (name.find('.') != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

std::vector<platform::zip::Entry> zipEntries(const fs::path& folder) {
    std::vector<platform::zip::Entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // This follows links, so a link to a file is entered, while folders get no entry of their
        // own and show up only in names such as sub/a.txt.
        if (!it->is_regular_file(statError)) continue;
        entries.push_back({it->path().lexically_relative(folder).generic_string(), it->path()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return nameLess(a.name, b.name); });
    return entries;
}

bool createZip(const fs::path& folder, const fs::path& zip, const platform::zip::Progress& progress,
               std::string* error) {
    return platform::zip::writeArchive(zip, zipEntries(folder), "", progress, error);
}

bool copyAttachment(const fs::path& attachment, const fs::path& folder, std::string* error) {
    std::error_code ec;
    const fs::path target = folder / attachment.filename();
    // Even a broken link of that name counts as present, and the call succeeds without copying.
    if (fs::exists(fs::symlink_status(target, ec))) return true;
    if (!fs::copy_file(attachment, target, fs::copy_options::skip_existing, ec)) {
        if (error) *error = "Cannot copy \"" + attachment.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace exchange
