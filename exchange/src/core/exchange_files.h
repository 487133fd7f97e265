#pragma once
// The files of one exchange: the zip's name, the file list the user sees, the entries of the zip.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip.h"

namespace exchange {

// "<output folder>/<base name>_NNN.zip" for the first NNN from 000 upwards whose file does not
// exist yet (three digits with leading zeros; 1000 and beyond have more).
std::filesystem::path zipName(const std::filesystem::path& outputFolder,
                              const std::string& baseName);

// The zip's base name without ".zip": the exchange id.
std::string exchangeId(const std::filesystem::path& zip);

// The zip's path with ".pdf" in place of ".zip": the confirmation beside it.
std::filesystem::path confirmationPdfOf(const std::filesystem::path& zip);

// The names of the entries of the exchange folder whose names have an extension (a "."), in name
// order; files and folders, "." and ".." left out. The list the user sees and the report names.
std::vector<std::string> listedFiles(const std::filesystem::path& folder);

// Every file below the exchange folder, with its path relative to the folder ("/"-separated) as
// its name in the zip, in name order. Links to folders are not entered.
std::vector<platform::zip::Entry> zipEntries(const std::filesystem::path& folder);

// Writes the zip of the exchange folder: deflate at the fastest level, no encryption, no Zip64;
// progress 0 to 100. False with the reason.
bool createZip(const std::filesystem::path& folder, const std::filesystem::path& zip,
               const platform::zip::Progress& progress, std::string* error);

// Copies the additional attachment into the exchange folder under its own name; a file of that
// name already there is kept. False with the reason when the copy fails.
bool copyAttachment(const std::filesystem::path& attachment, const std::filesystem::path& folder,
                    std::string* error);

}  // namespace exchange
