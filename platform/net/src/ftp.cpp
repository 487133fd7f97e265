/*
 * Keeps one FTP login open and uses it to list names and to upload files so that a half-sent file
 * never stands under its final name. listNames(), commands() and upload() log in by themselves
 * when no handle exists, and they share that handle's control connection until quit(). An upload
 * goes to a ".part" name first, is renamed through commands() once it is whole, and is deleted
 * again when a step fails. Options set on the handle outlast a transfer, so the methods take back
 * those that would disturb the next one.
 */
#include "platform/ftp.h"

#include <cstdio>

#include "curl_handle.h"

namespace platform::net {

struct FtpSession::Handle {
    // The handle refers to the session's own abort flag, so a later reconnect watches the same
    // flag.
    explicit Handle(std::atomic<bool>& abort) : curl(abort) {}
    CurlHandle curl;
};

namespace {

// libcurl takes a return value other than size * count as a write error and ends the transfer, so
// the full amount is reported.
size_t collect(char* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

// Stands in for libcurl's default, which would write the received bytes to standard output.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t readFile(char* buffer, size_t size, size_t count, void* file) {
    const size_t n = std::fread(buffer, 1, size * count, static_cast<FILE*>(file));
    // A short count is normal at the end of the file, and 0 ends the upload. A read error has to
    // abort instead, or the server would take the truncated data for a complete file.
    return std::ferror(static_cast<FILE*>(file)) ? CURL_READFUNC_ABORT : n;
}

bool hasLineBreak(std::string_view text) {
    // FTP commands end at a line break, so one inside a name would start a second command. The NUL
    // needs a search of its own because the C string "\r\n" cannot contain it; it would cut the
    // name short in c_str().
    return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != text.npos;
}

// The address path of the folder: "/" for the login folder, else "/%2F" and the folder's
// segments, so that one CWD changes to the folder as the account names it.
std::string folderPath(const std::string& folder) {
    // The trailing "/" that all results but "/%2F" end with marks a folder for libcurl, so the
    // same path serves a listing, and upload() can append a file name to it directly.
    if (folder.empty()) return "/";
    std::string path = "/";
    size_t start = 0;
    if (folder.front() == '/') {
        path += "%2F";
        start = 1;
    }
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        // Empty segments are dropped: "/in/data/" gives "/%2Fin/data/", and "a//b" gives "/a/b/".
        if (end > start)
            path += percentEncoded(std::string_view(folder).substr(start, end - start)) + "/";
        start = end + 1;
    }
    return path;
}

}  // namespace

FtpSession::FtpSession(FtpAccount account) : account_(std::move(account)) {}

FtpSession::~FtpSession() {
    quit();
}

bool FtpSession::connect(std::string* error) {
    // Checked before a handle exists, so such login data never reach a server.
    if (hasLineBreak(account_.folder) || hasLineBreak(account_.user) ||
        hasLineBreak(account_.password))
        return fail(error, "The FTP login data hold a line break");
    handle_ = std::make_unique<Handle>(abort_);
    CURL* curl = handle_->curl.get();
    if (!handle_->curl.valid()) return fail(error, "The network library cannot be used");
    if (!handle_->curl.setUrl("ftp", account_.host, account_.port, folderPath(account_.folder),
                              error))
        return false;
    if (!account_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account_.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Login and the change of folder, nothing transferred; the control connection stays open.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (!handle_->curl.perform(error)) {
        // Without a handle the next call logs in afresh rather than going on with a failed login.
        handle_.reset();
        return false;
    }
    // NOBODY sticks to the handle; left on, later listings and uploads would transfer nothing.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    return true;
}

// Asks the server for one name in the account's folder. A refused name or a failed transfer gives
// nullopt, while an answer without names gives an empty vector; upload() relies on that
// difference.
std::optional<std::vector<std::string>> FtpSession::listNames(std::string_view name,
                                                              std::string* error) {
    if (!handle_ && !connect(error)) return std::nullopt;
    if (name.empty() || hasLineBreak(name)) {
        fail(error, "\"" + std::string(name) + "\" is no file name");
        return std::nullopt;
    }
    CURL* curl = handle_->curl.get();
    std::string listing;
    const std::string command = "NLST " + std::string(name);
    handle_->curl.setUrl("ftp", account_.host, account_.port, folderPath(account_.folder), error);
    // The address ends in a folder, so libcurl makes a listing, and this text replaces the command
    // it would send for it.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    const bool ok = handle_->curl.perform(error);
    // The handle lives on after this call, but the listing does not: the next transfer must
    // neither repeat this command nor write into a dead string.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    if (!ok) return std::nullopt;
    std::vector<std::string> names;
    size_t start = 0;
    // Lines may end in CR LF or LF, and the last may lack its end: "a.zip\r\nb.zip" gives "a.zip"
    // and "b.zip". Empty lines are skipped.
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        start = end + 1;
    }
    return names;
}

std::string FtpSession::partName(std::string_view remoteName) {
    return std::string(remoteName) + ".part";
}

// Runs the lines in order, after the change into the folder, so names in them are relative to it.
// The lines go out as they are; callers must have checked the names for line breaks.
bool FtpSession::commands(const std::vector<std::string>& lines, std::string* error) {
    if (!handle_ && !connect(error)) return false;
    CURL* curl = handle_->curl.get();
    if (!handle_->curl.setUrl("ftp", account_.host, account_.port, folderPath(account_.folder),
                              error))
        return false;
    curl_slist* list = nullptr;
    for (const std::string& line : lines)
        list = curl_slist_append(list, line.c_str());
    // After the change into the folder, with nothing transferred.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // libcurl keeps the pointer and does not copy the list, so the list is freed only after
    // perform() and after the option is cleared.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
    const bool ok = handle_->curl.perform(error);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_slist_free_all(list);
    return ok;
}

// Returns true only when the file is stored and renamed. On failure, error tells what went wrong
// with the upload, and leftover is filled only if a partial file may still lie on the server.
bool FtpSession::upload(const std::filesystem::path& file, std::string_view remoteName,
                        const TransferProgress& progress, std::string* error,
                        std::string* leftover) {
    if (leftover) leftover->clear();
    if (!handle_ && !connect(error)) return false;
    // A "/" would lead out of the account's folder, as in "../x.zip".
    if (remoteName.empty() || hasLineBreak(remoteName) ||
        remoteName.find('/') != std::string_view::npos)
        return fail(error, "\"" + std::string(remoteName) + "\" is no file name");
    FILE* in = std::fopen(file.c_str(), "rbe");
    if (!in) return fail(error, "Cannot open \"" + file.string() + "\"");
    std::error_code ec;
    // If the size cannot be read, -1 is passed below, which tells libcurl that the length is
    // unknown.
    const auto size = std::filesystem::file_size(file, ec);
    const std::string part = partName(remoteName);
    CURL* curl = handle_->curl.get();
    bool ok = handle_->curl.setUrl("ftp", account_.host, account_.port,
                                   folderPath(account_.folder) + percentEncoded(part), error);
    bool stored = false;
    if (ok) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, in);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(ec ? -1 : static_cast<curl_off_t>(size)));
        handle_->curl.setProgress(progress);
        stored = ok = handle_->curl.perform(error);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        // The file is closed next, so the handle must not keep the pointer.
        curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    }
    std::fclose(in);
    if (stored) {
        std::string reason;
        // Both commands travel in one call because RNTO has to follow its RNFR directly.
        if (commands({"RNFR " + part, "RNTO " + std::string(remoteName)}, &reason)) return true;
        ok = fail(error, "The uploaded file could not be renamed from \"" + part + "\" to \"" +
                             std::string(remoteName) + "\": " + reason);
    }
    // The transfer is over, whatever ended it: the clean-up is not to be cut short.
    abort_ = false;
    // The clean-up collects its failures in strings of its own, so error keeps the reason that
    // ended the upload.
    std::string reason;
    if (!commands({"DELE " + part}, &reason)) {
        // A server that answers, but knows no such file, has nothing left to remove.
        std::string listingFailure;
        const auto names = listNames(part, &listingFailure);
        // A listing can fail because the server refuses it, for instance with 550 for an unknown
        // name. That counts as an answer; code 0 means that nobody replied and the state of the
        // file is unknown.
        const bool answered = names.has_value() || handle_->curl.responseCode() != 0;
        if ((names && !names->empty()) || !answered) {
            if (leftover)
                *leftover = "The partly uploaded file \"" + part +
                            "\" could not be removed from the ftp server: " + reason;
        }
    }
    return ok;
}

// May be called repeatedly; the next operation simply logs in again.
void FtpSession::quit() {
    handle_.reset();  // says QUIT on an open connection
}

}  // namespace platform::net
