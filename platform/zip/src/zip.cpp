#include "platform/zip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "platform/failure.h"
#include "zip_crypto.h"

namespace platform::zip {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kFlagEncrypted = 0x1;
constexpr uint16_t kFlagDataDescriptor = 0x8;
constexpr uint16_t kFlagUtf8 = 0x800;
constexpr size_t kCryptHeaderSize = 12;

using platform::fail;

// Code points of the bytes 0x80..0xFF of code page 850.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

bool inflateRaw(const unsigned char* data, size_t size, std::string& output, size_t expected) {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    output.resize(expected + 1);  // one spare byte shows an entry longer than announced
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = reinterpret_cast<Bytef*>(output.data());
    zs.avail_out = static_cast<uInt>(output.size());
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != expected) return false;
    output.resize(produced);
    return true;
}

std::string passwordBytes(std::string_view password) {
    // Windows programs key the cipher with the password in the ANSI code page.
    return platform::utf8ToCp1252(password);
}

std::string randomSuffix() {
    unsigned int value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value)
        value = static_cast<unsigned int>(::getpid());
    return std::to_string(value);
}

timespec dosTime(uLong dosDate) {
    std::tm local{};
    local.tm_year = static_cast<int>(((dosDate >> 25) & 0x7F) + 80);
    local.tm_mon = static_cast<int>(((dosDate >> 21) & 0x0F) - 1);
    local.tm_mday = static_cast<int>((dosDate >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosDate >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosDate >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((dosDate & 0x1F) * 2);
    local.tm_isdst = -1;
    std::time_t when = std::mktime(&local);
    return {when == -1 ? 0 : when, when == -1 ? UTIME_OMIT : 0};
}

// A folder descriptor that closes itself.
struct Folder {
    int fd = -1;
    explicit Folder(int descriptor = -1) : fd(descriptor) {}
    Folder(Folder&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Folder& operator=(Folder&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Folder() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the folder `relative` ("a/b") below the open folder `base`, making the missing ones. No
// link on the way is followed: a link inside the target would lead the files out of it.
bool openFolderInside(const Folder& base, const fs::path& baseName, const std::string& relative,
                      Folder& result, std::string* error) {
    Folder current(::dup(base.fd));
    fs::path shown = baseName;
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        shown /= part;
        if (::mkdirat(current.fd, part.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(error, "Cannot create \"" + shown.string() + "\": " + strerror(errno));
        Folder next(
            ::openat(current.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            const int reason = errno;
            struct stat info {};
            if (::fstatat(current.fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                return fail(error, "\"" + shown.string() + "\" is a link, which is not followed");
            return fail(error, "Cannot open \"" + shown.string() + "\": " + strerror(reason));
        }
        current = std::move(next);
    }
    result = std::move(current);
    return true;
}

// Writes the file `name` in the open folder, never through a link in its place.
bool writeWholeFile(const Folder& folder, const std::string& name, const fs::path& shown,
                    const std::string& bytes, mode_t mode, uLong dosDate, std::string* error) {
    int fd = ::openat(folder.fd, name.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        const int reason = errno;
        struct stat info {};
        if (::fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode))
            return fail(error,
                        "\"" + shown.string() + "\" is a link, which is not written through");
        return fail(error, "Cannot create \"" + shown.string() + "\": " + strerror(reason));
    }
    // A file that was there keeps its old mode through O_TRUNC: the entry's mode is set here.
    if (::fchmod(fd, mode) != 0) {
        int savedErrno = errno;
        ::close(fd);
        return fail(error,
                    "Cannot set the mode of \"" + shown.string() + "\": " + strerror(savedErrno));
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == bytes.size();
    int savedErrno = errno;
    const timespec modified = dosTime(dosDate);
    const timespec times[2] = {modified, modified};
    ::futimens(fd, times);
    if (::close(fd) != 0) ok = false;
    if (!ok) return fail(error, "Cannot write \"" + shown.string() + "\": " + strerror(savedErrno));
    return true;
}

// The extra field 0x7075: version 1, CRC-32 of the stored name, the name in UTF-8.
std::string unicodePathField(const std::string& storedName, const std::string& utf8) {
    std::string field;
    auto put16 = [&](uint32_t v) {
        field += static_cast<char>(v & 0xFF);
        field += static_cast<char>((v >> 8) & 0xFF);
    };
    uint32_t crc = crc32Update(0, reinterpret_cast<const unsigned char*>(storedName.data()),
                               storedName.size());
    put16(0x7075);
    put16(static_cast<uint32_t>(5 + utf8.size()));
    field += '\x01';
    put16(crc & 0xFFFF);
    put16(crc >> 16);
    field += utf8;
    return field;
}

struct EntryInfo {
    std::string name;  // UTF-8
    unz_file_info64 info{};

    // The Unix mode when the archive was made on a Unix system (host 3), else 0.
    uint32_t unixMode() const { return (info.version >> 8) == 3 ? info.external_fa >> 16 : 0; }
    bool isLink() const { return S_ISLNK(unixMode()); }
    bool isExecutable() const {
        const uint32_t mode = unixMode();
        return (mode & 0111) != 0 && (S_ISREG(mode) || (mode & S_IFMT) == 0);
    }
};

bool currentEntry(unzFile uf, EntryInfo& entry) {
    if (unzGetCurrentFileInfo64(uf, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::string raw(entry.info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(uf, &entry.info, raw.data(), raw.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    entry.name = (entry.info.flag & kFlagUtf8) ? raw : oemToUtf8(raw);
    return true;
}

// Calls fn for each entry of the archive; stops at the first false.
template <class Fn>
bool forEachEntry(unzFile uf, std::string* error, Fn fn) {
    int rc = unzGoToFirstFile(uf);
    while (rc == UNZ_OK) {
        EntryInfo entry;
        if (!currentEntry(uf, entry)) return fail(error, "The archive's directory is damaged");
        if (!fn(entry)) return false;
        rc = unzGoToNextFile(uf);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return fail(error, "The archive's directory is damaged");
    return true;
}

// Deflate cannot shrink data by more than about 1032 to 1: an entry announcing more than that is
// damaged, and its announced size must not decide what is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool readEntry(unzFile uf, const EntryInfo& entry, const std::string& password,
               uint64_t archiveSize, std::string& content, std::string* error) {
    const std::string& name = entry.name;
    const unz_file_info64& info = entry.info;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return fail(error, "\"" + name + "\" uses an unknown compression method");
    if (info.uncompressed_size >= 0xFFFFFFFFu || info.compressed_size >= 0xFFFFFFFFu)
        return fail(error, "\"" + name + "\" is too large");
    // The sizes come from the archive's directory: an entry larger than the archive itself, or one
    // that would grow beyond what deflate can give, is damaged.
    const uint64_t mostUncompressed = info.compression_method == 0
                                          ? info.compressed_size
                                          : info.compressed_size * kMaxDeflateRatio + 64;
    if (info.compressed_size > archiveSize || info.uncompressed_size > mostUncompressed)
        return fail(error, "\"" + name + "\" is damaged");
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK)
        return fail(error, "Cannot open \"" + name + "\" in the archive");
    std::string raw(info.compressed_size, '\0');
    size_t got = 0;
    while (got < raw.size()) {
        int n =
            unzReadCurrentFile(uf, raw.data() + got,
                               static_cast<unsigned>(std::min<size_t>(raw.size() - got, 1 << 30)));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    unzCloseCurrentFile(uf);
    if (got != raw.size()) return fail(error, "\"" + name + "\" is truncated");

    auto* data = reinterpret_cast<unsigned char*>(raw.data());
    size_t size = raw.size();
    if (info.flag & kFlagEncrypted) {
        if (password.empty()) return fail(error, "\"" + name + "\" is encrypted");
        if (size < kCryptHeaderSize) return fail(error, "\"" + name + "\" is damaged");
        ZipCrypto cipher(password);
        cipher.decrypt(data, size);
        unsigned char check = (info.flag & kFlagDataDescriptor)
                                  ? static_cast<unsigned char>(info.dosDate >> 8)
                                  : static_cast<unsigned char>(info.crc >> 24);
        if (data[kCryptHeaderSize - 1] != check)
            return fail(error, "Wrong password for \"" + name + "\"");
        data += kCryptHeaderSize;
        size -= kCryptHeaderSize;
    }
    if (info.compression_method == 0) {
        if (size != info.uncompressed_size) return fail(error, "\"" + name + "\" is damaged");
        content.assign(reinterpret_cast<char*>(data), size);
    } else if (!inflateRaw(data, size, content, info.uncompressed_size)) {
        return fail(error, "\"" + name + "\" is damaged or the password is wrong");
    }
    if (crc32Update(0, reinterpret_cast<const unsigned char*>(content.data()), content.size()) !=
        info.crc)
        return fail(error, "\"" + name + "\" has a bad checksum or the password is wrong");
    return true;
}

// Big files are read and deflated in chunks, on all workers at once; each chunk after the first
// is primed with the 32 KiB before it, so the deflate stream loses next to nothing against one
// made in a single pass. Chunks end on a byte boundary (a sync flush), the last one ends the
// stream, so the compressed chunks are simply written one after the other.
constexpr size_t kChunkSize = size_t(1) << 20;
constexpr size_t kDictionarySize = 32768;
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;  // sizes and offsets without Zip64
constexpr size_t kMaxEntries = 0xFFFF;

// One entry as planned before any byte is read.
struct PlannedEntry {
    uint64_t size = 0;
    uint32_t chunks = 1;
    size_t firstTask = 0;
    tm_zip time{};
    mode_t mode = 0;
};

// One chunk of one entry, deflated (and nothing else) by a worker.
struct Piece {
    std::string data;
    uint32_t crc = 0;
    uint64_t length = 0;
    std::string error;
};

// The cores this process may run on (fewer than the machine's under a CPU affinity mask).
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

tm_zip zipTime(std::time_t modified) {
    std::tm local{};
    localtime_r(&modified, &local);
    if (local.tm_year < 80) local = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    return {static_cast<uInt>(local.tm_sec),  static_cast<uInt>(local.tm_min),
            static_cast<uInt>(local.tm_hour), static_cast<uInt>(local.tm_mday),
            static_cast<uInt>(local.tm_mon),  static_cast<uInt>(local.tm_year + 1900)};
}

// Reads exactly `size` bytes at `offset`; false when the file ends before.
bool readAt(int fd, char* buffer, size_t size, uint64_t offset) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

class FileHandle {
public:
    explicit FileHandle(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

// A deflate stream kept by a worker thread for all the chunks it packs.
class ChunkDeflater {
public:
    ChunkDeflater() {
        ok_ = deflateInit2(&zs_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ChunkDeflater() {
        if (ok_) deflateEnd(&zs_);
    }
    ChunkDeflater(const ChunkDeflater&) = delete;
    ChunkDeflater& operator=(const ChunkDeflater&) = delete;

    // Deflates input (primed with the dictionary) into output; the last chunk ends the stream.
    bool run(std::string_view dictionary, std::string_view input, bool last, std::string& output) {
        if (!ok_ || deflateReset(&zs_) != Z_OK) return false;
        if (!dictionary.empty() &&
            deflateSetDictionary(&zs_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size())) != Z_OK)
            return false;
        // deflateBound covers the end of the stream; a sync flush adds at most a few bytes.
        output.resize(deflateBound(&zs_, input.size()) + 16);
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        zs_.avail_in = static_cast<uInt>(input.size());
        zs_.next_out = reinterpret_cast<Bytef*>(output.data());
        zs_.avail_out = static_cast<uInt>(output.size());
        int rc = deflate(&zs_, last ? Z_FINISH : Z_SYNC_FLUSH);
        output.resize(output.size() - zs_.avail_out);
        if (last) return rc == Z_STREAM_END;
        return rc == Z_OK && zs_.avail_in == 0 && zs_.avail_out > 0;
    }

private:
    z_stream zs_{};
    bool ok_ = false;
};

// Reads and deflates one chunk of an entry.
Piece packChunk(const Entry& entry, const PlannedEntry& plan, uint32_t chunk,
                ChunkDeflater& deflater, std::string& buffer) {
    Piece piece;
    const uint64_t start = uint64_t(chunk) * kChunkSize;
    piece.length = std::min<uint64_t>(kChunkSize, plan.size - std::min(plan.size, start));
    const size_t primed = chunk == 0 ? 0 : kDictionarySize;
    FileHandle file(entry.source);
    struct stat info {};
    if (file.fd() < 0) {
        piece.error = "Cannot open " + quoted(entry.source);
        return piece;
    }
    if (::fstat(file.fd(), &info) != 0 || uint64_t(info.st_size) != plan.size) {
        piece.error = quoted(entry.source) + " changed while it was being packed";
        return piece;
    }
    buffer.resize(primed + piece.length);
    if (!readAt(file.fd(), buffer.data(), buffer.size(), start - primed)) {
        piece.error = "Cannot read " + quoted(entry.source);
        return piece;
    }
    const std::string_view all(buffer);
    const std::string_view data = all.substr(primed);
    piece.crc = crc32Update(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (!deflater.run(all.substr(0, primed), data, chunk + 1 == plan.chunks, piece.data))
        piece.error = "Cannot compress " + quoted(entry.source);
    return piece;
}

// The CRC-32 of a whole file, read in chunks: an encrypted entry needs it before its first byte.
bool fileCrc(const fs::path& source, uint64_t size, uint32_t& crc, std::string& error) {
    FileHandle file(source);
    if (file.fd() < 0) {
        error = "Cannot open " + quoted(source);
        return false;
    }
    std::string buffer(kChunkSize, '\0');
    crc = 0;
    for (uint64_t at = 0; at < size; at += kChunkSize) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunkSize, size - at));
        if (!readAt(file.fd(), buffer.data(), length, at)) {
            error = "Cannot read " + quoted(source);
            return false;
        }
        crc = crc32Update(crc, reinterpret_cast<const unsigned char*>(buffer.data()), length);
    }
    return true;
}

// The archive file as minizip writes it: buffered by stdio, with the system's reason for the
// first write, seek or close that failed (a full disk shows only there).
struct ArchiveSink {
    FILE* file = nullptr;
    int error = 0;

    void failed() {
        if (error == 0) error = errno != 0 ? errno : EIO;
    }

    static ArchiveSink& of(voidpf stream) { return *static_cast<ArchiveSink*>(stream); }
    static voidpf open(voidpf opaque, const void*, int) {
        return static_cast<ArchiveSink*>(opaque)->file ? opaque : nullptr;
    }
    static uLong read(voidpf, voidpf stream, void* buffer, uLong size) {
        return static_cast<uLong>(std::fread(buffer, 1, size, of(stream).file));
    }
    static uLong write(voidpf, voidpf stream, const void* buffer, uLong size) {
        ArchiveSink& sink = of(stream);
        errno = 0;
        const size_t written = std::fwrite(buffer, 1, size, sink.file);
        if (written != size) sink.failed();
        return static_cast<uLong>(written);
    }
    static ZPOS64_T tell(voidpf, voidpf stream) {
        const off_t at = ::ftello(of(stream).file);
        return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
    }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        ArchiveSink& sink = of(stream);
        const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                           : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                              : SEEK_SET;
        errno = 0;
        // A seek writes out the buffer first: a write's failure may show here.
        if (::fseeko(sink.file, static_cast<off_t>(offset), whence) == 0) return 0;
        sink.failed();
        return -1;
    }
    static int close(voidpf, voidpf stream) {
        ArchiveSink& sink = of(stream);
        errno = 0;
        const int rc = std::fclose(sink.file);
        sink.file = nullptr;
        if (rc != 0) sink.failed();
        return rc;
    }
    static int testError(voidpf, voidpf stream) {
        const ArchiveSink& sink = of(stream);
        return sink.error != 0 || (sink.file && std::ferror(sink.file));
    }

    zlib_filefunc64_def functions() {
        zlib_filefunc64_def f{};
        f.zopen64_file = &ArchiveSink::open;
        f.zread_file = &ArchiveSink::read;
        f.zwrite_file = &ArchiveSink::write;
        f.ztell64_file = &ArchiveSink::tell;
        f.zseek64_file = &ArchiveSink::seek;
        f.zclose_file = &ArchiveSink::close;
        f.zerror_file = &ArchiveSink::testError;
        f.opaque = this;
        return f;
    }
};

// "<archive name>.part" followed by digits: the name of a write's temporary file.
bool isTemporaryOf(const std::string& name, const std::string& archiveName) {
    const std::string prefix = archiveName + ".part";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// True when the descriptor's file is still the one under `path`.
bool stillNamed(int fd, const fs::path& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The temporary files of earlier writes of the archive that no write holds any more: a write
// keeps its own locked until it is renamed or removed. A leftover that cannot be removed (a file
// of another user in a shared folder) stays; the write goes on all the same.
void removeLeftovers(const fs::path& archive) {
    const fs::path folder = archive.has_parent_path() ? archive.parent_path() : fs::path(".");
    const std::string archiveName = archive.filename().string();
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (!isTemporaryOf(item.path().filename().string(), archiveName)) continue;
        if (!item.is_regular_file(ec) || item.is_symlink(ec)) continue;
        const int fd = ::open(item.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, item.path()))
            ::unlink(item.path().c_str());
        ::close(fd);
    }
}

// Creates the write's temporary file beside the archive and locks it; the lock stays as long as
// `fd` is open. A leftover removal of another write that took the file before the lock is seen
// by its name no longer leading to the file: another name is drawn then.
bool createTemporary(const fs::path& archive, fs::path& temporary, int& fd, std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = archive;
        temporary += ".part" + randomSuffix();
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(error, "Cannot create \"" + archive.string() + "\": " + strerror(errno));
        }
        if (::flock(fd, LOCK_EX) == 0 && stillNamed(fd, temporary)) return true;
        ::close(fd);
        fd = -1;
    }
    return fail(error, "Cannot create \"" + archive.string() + "\"");
}

// A size for a message: "420 bytes", "3.1 KB", "1.2 GB".
std::string sizeText(uint64_t bytes) {
    const char* units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / 1000;
    size_t unit = 0;
    while (value >= 1000 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

// The free space of the folder, or of its nearest folder that exists.
std::optional<uint64_t> freeSpace(fs::path folder) {
    for (;;) {
        struct statvfs info {};
        if (::statvfs(folder.c_str(), &info) == 0)
            return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
        if (errno != ENOENT || !folder.has_relative_path()) return std::nullopt;
        folder = folder.parent_path();
    }
}

// The limits against the count and the sizes of an archive's entries.
bool withinLimits(const fs::path& archive, const fs::path& target, size_t entries, uint64_t bytes,
                  const ExtractLimits& limits, std::string* reason) {
    const std::string name = quoted(archive.filename());
    if (limits.maxEntries != 0 && entries > limits.maxEntries)
        return fail(reason, name + " holds " + std::to_string(entries) + " files, more than the " +
                                std::to_string(limits.maxEntries) + " it may hold.");
    if (limits.maxBytes != 0 && bytes > limits.maxBytes)
        return fail(reason, name + " would unpack to " + sizeText(bytes) + ", more than the " +
                                sizeText(limits.maxBytes) + " it may unpack to.");
    if (limits.checkFreeSpace) {
        const std::optional<uint64_t> free = freeSpace(fs::absolute(target));
        if (!free)
            return fail(reason,
                        "Cannot find the free space of " + quoted(target) + ": " + strerror(errno));
        if (bytes > *free || *free - bytes < limits.keepFree)
            return fail(reason, "There is not enough free space to unpack " + name + ": it needs " +
                                    sizeText(bytes) + " and " + sizeText(limits.keepFree) +
                                    " to spare, but only " + sizeText(*free) + " are free in " +
                                    quoted(target) + ".");
    }
    return true;
}

}  // namespace

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size) {
    // zlib's crc32 is the fast one; the table above serves the cipher.
    while (size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(::crc32(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

ZipCrypto::ZipCrypto(std::string_view password) {
    for (char c : password)
        update(static_cast<unsigned char>(c));
}

bool utf8ToOem(std::string_view utf8, std::string& oem) {
    oem.clear();
    for (char32_t cp : platform::utf8ToCodePoints(utf8)) {
        if (cp < 0x80) {
            oem += static_cast<char>(cp);
            continue;
        }
        const char16_t* found = std::find(std::begin(kOemHigh), std::end(kOemHigh), cp);
        if (found == std::end(kOemHigh) || cp == 0xFFFD) return false;
        oem += static_cast<char>(0x80 + (found - std::begin(kOemHigh)));
    }
    return true;
}

std::string oemToUtf8(std::string_view oem) {
    std::string utf8;
    for (char c : oem) {
        auto byte = static_cast<unsigned char>(c);
        platform::appendUtf8(utf8, byte < 0x80 ? byte : kOemHigh[byte - 0x80]);
    }
    return utf8;
}

bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool writeArchive(const fs::path& archive, const std::vector<Entry>& entries,
                  std::string_view password, const Progress& progress, std::string* error,
                  const ReplaceCheck& beforeReplace) {
    const std::string key = passwordBytes(password);
    if (entries.size() > kMaxEntries)
        return fail(error, "More than " + std::to_string(kMaxEntries) +
                               " files do not fit into a zip archive without Zip64");

    // Sizes and times first: a missing file or one past the limits fails before anything is
    // written, and the work is cut into chunks.
    std::vector<PlannedEntry> plans(entries.size());
    size_t taskCount = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        struct stat info {};
        if (::stat(entries[i].source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return fail(error, "Cannot open " + quoted(entries[i].source));
        PlannedEntry& plan = plans[i];
        plan.size = static_cast<uint64_t>(info.st_size);
        if (plan.size >= kZip32Limit)
            return fail(error, quoted(entries[i].source) +
                                   " is too large for a zip archive without Zip64 (4 GB)");
        plan.chunks =
            static_cast<uint32_t>(std::max<uint64_t>(1, (plan.size + kChunkSize - 1) / kChunkSize));
        plan.firstTask = taskCount;
        plan.time = zipTime(info.st_mtime);
        plan.mode = info.st_mode;
        taskCount += plan.chunks;
        total += plan.size + 1;
    }
    struct Task {
        size_t entry;
        uint32_t chunk;
    };
    std::vector<Task> tasks;
    tasks.reserve(taskCount);
    for (size_t i = 0; i < entries.size(); ++i)
        for (uint32_t c = 0; c < plans[i].chunks; ++c)
            tasks.push_back({i, c});

    removeLeftovers(archive);
    fs::path temporary;
    int lock = -1;
    if (!createTemporary(archive, temporary, lock, error)) return false;
    ArchiveSink sink;
    const int sinkFd = ::dup(lock);
    sink.file = sinkFd < 0 ? nullptr : ::fdopen(sinkFd, "wb");
    zlib_filefunc64_def functions = sink.functions();
    zipFile zf = sink.file
                     ? zipOpen2_64(temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &functions)
                     : nullptr;
    if (!zf) {
        const std::string reason = strerror(errno);
        if (sink.file)
            std::fclose(sink.file);
        else if (sinkFd >= 0)
            ::close(sinkFd);
        ::unlink(temporary.c_str());
        ::close(lock);
        return fail(error, "Cannot create \"" + archive.string() + "\": " + reason);
    }
    // The system's reason when a write, a seek or the close failed.
    auto writeFailure = [&] {
        const std::string failed = "Cannot write \"" + archive.string() + "\"";
        return sink.error != 0 ? failed + ": " + strerror(sink.error) : failed;
    };

    // Chunks are read and deflated by worker threads, each with its own deflate stream, and
    // written in their order by this thread; the workers stay at most `window` chunks ahead, so
    // memory stays bounded whatever the size of the files.
    const size_t workers =
        std::min<size_t>(std::max<size_t>(tasks.size(), 1), std::clamp(usableCores(), 1u, 16u));
    const size_t window = 2 * workers + 2;
    std::vector<Piece> pieces(tasks.size());
    std::vector<char> ready(tasks.size(), 0);
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0, consumed = 0;
    bool stop = false;
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            ChunkDeflater deflater;
            std::string buffer;
            for (;;) {
                size_t index;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] {
                        return stop || next >= tasks.size() || next < consumed + window;
                    });
                    if (stop || next >= tasks.size()) return;
                    index = next++;
                }
                const Task& task = tasks[index];
                Piece piece =
                    packChunk(entries[task.entry], plans[task.entry], task.chunk, deflater, buffer);
                std::lock_guard lock(mutex);
                pieces[index] = std::move(piece);
                ready[index] = 1;
                changed.notify_all();
            }
        });
    auto takePiece = [&](size_t index) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ready[index] != 0; });
        Piece piece = std::move(pieces[index]);
        consumed = index + 1;
        changed.notify_all();
        return piece;
    };

    std::string failure;
    uint64_t done = 0, offset = 0, centralSize = 0;
    for (size_t i = 0; i < entries.size() && failure.empty(); ++i) {
        const PlannedEntry& plan = plans[i];
        // An executable file carries its mode, which only a Unix host field holds; its name then
        // goes as UTF-8, since readers take names from Unix hosts as they stand.
        const bool executable = (plan.mode & 0111) != 0;
        std::string name;
        bool oem = utf8ToOem(entries[i].name, name);
        if (executable && name != entries[i].name) oem = false;
        if (!oem) name = entries[i].name;  // not in the OEM code page: stored as UTF-8
        const bool unixHost = executable || !oem;
        // Non-ASCII OEM names also carry their UTF-8 form (Info-ZIP's Unicode path field), so
        // that tools on systems without the OEM code page show them right.
        std::string extra;
        if (oem && name != entries[i].name) extra = unicodePathField(name, entries[i].name);

        // An encrypted entry starts with a check byte from the CRC of its whole content.
        Piece first = takePiece(plan.firstTask);
        uint32_t wholeCrc = first.crc;
        if (!first.error.empty()) {
            failure = first.error;
            break;
        }
        if (!key.empty() && plan.chunks > 1 &&
            !fileCrc(entries[i].source, plan.size, wholeCrc, failure))
            break;

        zip_fileinfo zi{};
        zi.tmz_date = plan.time;
        zi.external_fa = unixHost ? ((executable ? 0100755u : 0100644u) << 16) | 0x20 : 0x20;
        uLong madeBy = unixHost ? (3 << 8) | 20 : 20;
        uLong flags = (key.empty() ? 0 : kFlagEncrypted) | (oem ? 0 : kFlagUtf8);
        int rc = zipOpenNewFileInZip4_64(
            zf, name.c_str(), &zi, extra.data(), static_cast<uInt>(extra.size()), extra.data(),
            static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED, 1, 1, -MAX_WBITS, DEF_MEM_LEVEL,
            Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, flags, 0);
        uint64_t compressed = 0;
        std::optional<ZipCrypto> cipher;
        if (rc == ZIP_OK && !key.empty()) {
            unsigned char header[kCryptHeaderSize];
            if (getrandom(header, 10, 0) != 10) {
                failure = "No random numbers for the encryption";
                break;
            }
            header[10] = static_cast<unsigned char>(wholeCrc >> 16);
            header[11] = static_cast<unsigned char>(wholeCrc >> 24);  // the password check byte
            cipher.emplace(key);
            cipher->encrypt(header, kCryptHeaderSize);
            rc = zipWriteInFileInZip(zf, header, kCryptHeaderSize);
            compressed += kCryptHeaderSize;
        }
        uint32_t crc = 0;
        for (uint32_t c = 0; c < plan.chunks && rc == ZIP_OK; ++c) {
            Piece piece = c == 0 ? std::move(first) : takePiece(plan.firstTask + c);
            if (!piece.error.empty()) {
                failure = piece.error;
                break;
            }
            crc = c == 0 ? piece.crc
                         : static_cast<uint32_t>(
                               crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.length)));
            if (cipher)
                cipher->encrypt(reinterpret_cast<unsigned char*>(piece.data.data()),
                                piece.data.size());
            rc = zipWriteInFileInZip(zf, piece.data.data(),
                                     static_cast<unsigned>(piece.data.size()));
            compressed += piece.data.size();
            done += piece.length;
            if (progress && c + 1 < plan.chunks) progress(total ? 100.0 * done / total : 100.0);
        }
        if (!failure.empty()) break;
        // A write that failed left the entry short: that, not its checksum, is the reason.
        if (rc == ZIP_OK && cipher && crc != wholeCrc) {
            failure = quoted(entries[i].source) + " changed while it was being packed";
            break;
        }
        if (rc == ZIP_OK) rc = zipCloseFileInZipRaw64(zf, plan.size, crc);
        if (rc != ZIP_OK) {
            failure = writeFailure();
            break;
        }
        offset += 30 + name.size() + extra.size() + compressed;
        centralSize += 46 + name.size() + extra.size();
        if (offset + centralSize + 22 >= kZip32Limit) {
            failure = "\"" + archive.string() +
                      "\" would grow past 4 GB, the limit of a zip archive without Zip64";
            break;
        }
        done += 1;
        if (progress) progress(total ? 100.0 * done / total : 100.0);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (auto& thread : threads)
        thread.join();
    if (zipClose(zf, nullptr) != ZIP_OK && failure.empty()) failure = writeFailure();
    if (sink.file) std::fclose(sink.file);  // only when minizip failed before it closed it
    if (failure.empty() && beforeReplace && !beforeReplace(temporary, &failure) && failure.empty())
        failure = "\"" + archive.string() + "\" was not replaced";
    if (failure.empty() && ::rename(temporary.c_str(), archive.c_str()) != 0)
        failure = "Cannot replace \"" + archive.string() + "\": " + strerror(errno);
    if (!failure.empty()) ::unlink(temporary.c_str());
    ::close(lock);  // the lock goes only once the file is renamed or removed
    if (!failure.empty()) return fail(error, failure);
    return true;
}

bool listArchive(const fs::path& archive, std::vector<std::string>& names, std::string* error) {
    unzFile uf = unzOpen64(archive.c_str());
    if (!uf) return fail(error, "\"" + archive.string() + "\" is no zip archive");
    names.clear();
    bool ok = forEachEntry(uf, error, [&](const EntryInfo& entry) {
        names.push_back(entry.name);
        return true;
    });
    unzClose(uf);
    return ok;
}

bool listArchive(const fs::path& archive, std::vector<ListedEntry>& entries, std::string* error) {
    unzFile uf = unzOpen64(archive.c_str());
    if (!uf) return fail(error, "\"" + archive.string() + "\" is no zip archive");
    entries.clear();
    bool ok = forEachEntry(uf, error, [&](const EntryInfo& entry) {
        entries.push_back({entry.name, entry.isExecutable(), entry.isLink()});
        return true;
    });
    unzClose(uf);
    return ok;
}

bool checkExtractLimits(const fs::path& archive, const fs::path& target,
                        const ExtractLimits& limits, std::string* reason) {
    unzFile uf = unzOpen64(archive.c_str());
    if (!uf) return true;  // no archive: extractArchive says so
    size_t entries = 0;
    uint64_t bytes = 0;
    const bool listed = forEachEntry(uf, nullptr, [&](const EntryInfo& entry) {
        ++entries;
        bytes += entry.info.uncompressed_size;
        return true;
    });
    unzClose(uf);
    return !listed || withinLimits(archive, target, entries, bytes, limits, reason);
}

bool extractArchive(const fs::path& archive, const fs::path& target, std::string_view password,
                    const Progress& progress, std::string* error, const StopRequest& stop,
                    const ExtractLimits& limits) {
    unzFile uf = unzOpen64(archive.c_str());
    if (!uf) return fail(error, "\"" + archive.string() + "\" is no zip archive");
    struct Closer {
        unzFile uf;
        ~Closer() { unzClose(uf); }
    } closer{uf};

    // Every name, and what the entries add up to, is checked before anything is written.
    uint64_t total = 0, bytes = 0;
    size_t entries = 0;
    bool ok = forEachEntry(uf, error, [&](const EntryInfo& entry) {
        total += entry.info.uncompressed_size + 1;
        bytes += entry.info.uncompressed_size;
        ++entries;
        // A link could point anywhere, and later entries would be written through it.
        if (entry.isLink())
            return fail(error,
                        "The entry \"" + entry.name + "\" is a link, which is not extracted");
        if (isSafeEntryName(entry.name)) return true;
        return fail(error, "The entry \"" + entry.name + "\" would leave the target folder");
    });
    if (!ok || !withinLimits(archive, target, entries, bytes, limits, error)) return false;

    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) return fail(error, "Cannot create \"" + target.string() + "\": " + ec.message());
    // The target itself may be reached through a link (the user chose it so); below it, nothing is.
    const Folder top(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.fd < 0)
        return fail(error, "Cannot open \"" + target.string() + "\": " + strerror(errno));
    const std::string key = passwordBytes(password);
    const uint64_t archiveSize = fs::file_size(archive, ec);
    if (ec) return fail(error, "Cannot read \"" + archive.string() + "\": " + ec.message());
    uint64_t done = 0;
    return forEachEntry(uf, error, [&](const EntryInfo& entry) {
        if (stop && stop()) return fail(error, kStoppedMessage);
        std::string relative = entry.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        Folder folder;
        if (relative.back() == '/') {
            if (!openFolderInside(top, target, relative, folder, error)) return false;
        } else {
            std::string content;
            if (!readEntry(uf, entry, key, archiveSize, content, error)) return false;
            const size_t slash = relative.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
            const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
            if (!openFolderInside(top, target, parent, folder, error) ||
                !writeWholeFile(folder, name, target / relative, content,
                                entry.isExecutable() ? 0755 : 0644, entry.info.dosDate, error))
                return false;
        }
        done += entry.info.uncompressed_size + 1;
        if (progress) progress(total ? 100.0 * done / total : 100.0);
        return true;
    });
}

}  // namespace platform::zip
