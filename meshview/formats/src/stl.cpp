#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string_view>

#include "meshview/core/localisation.h"
#include "meshview/formats/file_view.h"
#include "meshview/formats/formats.h"
#include "meshview/formats/numbers.h"
#include "meshview/formats/text_pieces.h"
#include "meshview/formats/text_scan.h"
#include "meshview/model/reporting.h"

namespace meshview {

namespace {

constexpr size_t kHeadBytes = 300;
constexpr uint32_t kWatchedFacets = 1 << 16;  // fewer facets are welded without a watcher
constexpr const char* kNoMemory = "memory ran out";
constexpr const char* kEndsInAFacet = "it ends in the middle of a facet";
constexpr const char* kTooManyCorners = "it holds more corners than a mesh can number";

IProcProgress& OrNull(IProcProgress* progress, cProcProgressNull& local) {
    return progress ? *progress : local;
}

bool Contains(std::string_view text, std::string_view word) {
    return ContainsWord(text, word);
}

struct stAsciiPart {
    size_t begin = 0, end = 0;
    float* corners = nullptr;    // 9 per facet, in the part's own region of the shared array
    uint16_t* parsed = nullptr;  // per facet, one bit per coordinate that was read
    size_t facets = 0;
    bool anyMissing = false;
    unsigned spill = 0;      // corner reads taken from lines at or after `end`
    bool truncated = false;  // the file ended among a facet's corner lines
    bool outerAtStart = false;
};

// Reads the facets whose "outer loop" read starts in [begin, end), skipping the first `skip`
// reads (corner lines of a facet begun before `begin`).
void ParseAsciiPart(const stText& text, stAsciiPart& part, unsigned skip,
                    stSharedProgress* shared) {
    part.facets = 0;
    part.anyMissing = part.truncated = false;
    part.spill = 0;
    cPieceReader reader(text, part.begin);
    std::string_view piece;
    size_t reported = part.begin;
    while (reader.LineStart() < part.end) {
        if (shared && reader.LineStart() - reported > (1u << 20)) {
            shared->done += reader.LineStart() - reported;
            reported = reader.LineStart();
            if (shared->stop) return;
        }
        if (!reader.Next(piece)) break;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!Contains(piece, "outer loop")) continue;
        float facet[9] = {};
        uint16_t parsed = 0;
        for (int c = 0; c < 3; ++c) {
            if (reader.LineStart() >= part.end) ++part.spill;
            if (!reader.Next(piece)) {
                part.truncated = true;
                if (part.spill) --part.spill;
                break;
            }
            size_t vertex = FindWord(piece, "vertex");
            if (vertex == std::string_view::npos || vertex + 7 > piece.size()) continue;
            const char* at = piece.data() + vertex + 7;
            const char* end = piece.data() + piece.size();
            for (int k = 0; k < 3 && at; ++k) {
                at = ParseFloat(at, end, facet[3 * c + k]);
                if (at) parsed |= uint16_t(1u << (3 * c + k));
            }
        }
        if (part.truncated) break;
        std::memcpy(part.corners + 9 * part.facets, facet, sizeof(facet));
        part.parsed[part.facets++] = parsed;
        if (parsed != 0x1FF) part.anyMissing = true;
    }
    if (shared) shared->done += std::min(part.end, text.size) - reported;
}

// True when any of the first `reads` reads from `begin` holds "outer loop".
bool OuterAmongFirstReads(const stText& text, size_t begin, unsigned reads) {
    cPieceReader reader(text, begin);
    std::string_view piece;
    for (unsigned i = 0; i < reads && reader.Next(piece); ++i)
        if (Contains(piece, "outer loop")) return true;
    return false;
}

// Welds the corners of the facets, frees their source as soon as the weld has read it, and adds
// the triangles. With `shared`, the weld counts its progress there (3 per facet) and stops when
// asked to.
template <class Source>
bool WeldFacets(const Source& corners, size_t facets, cMesh* mesh,
                const std::function<void()>& release, stSharedProgress* shared = nullptr) {
    tBigArray<uint32_t> indices;
    if (!mesh->WeldVertices(corners, facets * 3, kStlWeldTolerance, indices, shared, release))
        return false;
    return mesh->AddTriangles(indices.data(), facets);
}

// The corners of a binary file's facets read block by block straight from the file (50-byte
// facet records after the 84-byte header, three corners of 12 bytes from byte 12 of each), so
// that neither the file nor a copy of it has to be held in memory. Blocks are read on several
// threads at once; the first failure is kept.
class cFacetCornerReader {
public:
    explicit cFacetCornerReader(int fd) : fd_(fd) {}

    bool operator()(size_t first, size_t n, float* out) {
        if (n == 0) return true;
        const size_t firstFacet = first / 3, facets = (first + n - 1) / 3 - firstFacet + 1;
        // One buffer per thread for all its blocks: a fresh one for every block would be taken
        // from and given back to the system each time, its pages touched anew.
        thread_local std::vector<char> records;
        if (records.size() < facets * 50) records.resize(facets * 50);
        if (!ReadAt(fd_, records.data(), facets * 50, 84 + 50 * uint64_t(firstFacet), error_))
            return false;
        for (size_t i = 0; i < n; ++i) {
            const size_t corner = first + i;
            std::memcpy(out + 3 * i,
                        records.data() + (corner / 3 - firstFacet) * 50 + 12 + (corner % 3) * 12,
                        12);
        }
        return true;
    }
    // Why a read failed; empty when none did.
    std::string Error() { return error_.Get(); }

private:
    int fd_;
    cFirstError error_;
};

// The offset after the first '\n' at or after `at`, or the size when there is none (or the text
// cannot be read, which the readers of the parts then meet).
size_t AfterNewline(const stText& text, size_t at) {
    if (text.data) {
        const void* newline = std::memchr(text.data + at, '\n', text.size - at);
        return newline ? size_t(static_cast<const char*>(newline) - text.data) + 1 : text.size;
    }
    char block[4096];
    while (at < text.size) {
        const size_t n = std::min(sizeof(block), text.size - at);
        if (!ReadAt(text.fd, block, n, at, *text.error)) return text.size;
        if (const void* newline = std::memchr(block, '\n', n))
            return at + size_t(static_cast<const char*>(newline) - block) + 1;
        at += n;
    }
    return text.size;
}

// Every facet needs its own "outer loop" read of 10 characters, so a part of n bytes holds at
// most n / 10 + 1 facets; each part gets a region of that size in the shared arrays.
size_t FacetSlot(size_t begin, unsigned part) {
    return begin / 10 + part;
}

}  // namespace

bool IsAsciiStl(const char* head, size_t size) {
    std::string_view text(head, strnlen(head, size));
    return Contains(text, "solid") && Contains(text, "facet") && Contains(text, "vertex");
}

void AddStlFacet(const stStlFacet& facet, cMesh* mesh) {
    uint32_t v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = mesh->WeldVertex(facet.corner[c][0], facet.corner[c][1], facet.corner[c][2],
                                kStlWeldTolerance);
    if (v[0] != kNoIndex && v[1] != kNoIndex && v[2] != kNoIndex)
        mesh->AddTriangle(v[0], v[1], v[2]);
}

eReadResult ReadAsciiStl(FILE* file, IProcProgress* progressIn, cTexturedMesh* mesh,
                         std::string* reason) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    auto failed = [&](const char* why) {
        if (reason) *reason = why;
        return eReadResult::Failed;
    };
    // A plain file is read piecewise by the parts; anything else is read whole first.
    cFileView view;
    cFirstError readError;
    stText text;
    text.error = &readError;
    const int fd = file ? fileno(file) : -1;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.fd = fd;
        text.size = size_t(info.st_size);
    } else {
        if (!view.Load(file)) return failed(std::strerror(errno));
        text.data = view.Data();
        text.size = view.Size();
    }
    const size_t n = text.size;
    auto unreadable = [&] {
        const std::string why = readError.Get();
        if (reason) *reason = why;
        return why.empty() ? eReadResult::Ok : eReadResult::Failed;
    };
    progress.SetRange(0, float(n));
    mesh->ClearWeldIndex();
    mesh->weldIndexOn = true;
    auto finish = [&](eReadResult result) {
        mesh->ClearWeldIndex();
        mesh->weldIndexOn = false;
        if (result != eReadResult::Ok) mesh->Clear();
        return result;
    };
    try {
        // Parts begin at line starts ("\n"); each part reads the facets that begin in it.
        unsigned parts = WorkerCount(n, 1 << 20) * 4;
        std::vector<stAsciiPart> pieces(parts);
        size_t at = 0;
        for (unsigned p = 0; p < parts; ++p) {
            pieces[p].begin = at;
            size_t end = std::max(at, n * (p + 1) / parts);
            if (end < n) end = AfterNewline(text, end);
            if (p + 1 == parts) end = n;
            pieces[p].end = at = end;
        }
        tBigArray<float> corners(9 * (FacetSlot(n, parts) + 1));
        tBigArray<uint16_t> parsedBits(FacetSlot(n, parts) + 1);
        for (unsigned p = 0; p < parts; ++p) {
            pieces[p].corners = corners.data() + 9 * FacetSlot(pieces[p].begin, p);
            pieces[p].parsed = parsedBits.data() + FacetSlot(pieces[p].begin, p);
        }
        bool finished = RunReporting(&progress, parts, WorkerCount(n, 1 << 20), 0.0f,
                                     [&](size_t begin, size_t end, unsigned, stSharedProgress& s) {
                                         for (size_t p = begin; p < end && !s.stop; ++p)
                                             ParseAsciiPart(text, pieces[p], 0, &s);
                                     });
        if (!finished) return finish(eReadResult::Cancelled);
        if (unreadable() != eReadResult::Ok) return finish(eReadResult::Failed);
        // A facet begun at the end of one part took its corner lines from the next; those reads
        // are no "outer loop" reads of the next part. Parse a part again only where that matters.
        unsigned carry = 0;
        for (stAsciiPart& part : pieces) {
            if (carry > 0 && OuterAmongFirstReads(text, part.begin, carry))
                ParseAsciiPart(text, part, carry, nullptr);
            unsigned readsHere = 0;
            if (carry > 0) {
                cPieceReader reader(text, part.begin);
                std::string_view piece;
                while (readsHere < carry && reader.LineStart() < part.end && reader.Next(piece))
                    ++readsHere;
            }
            carry = part.spill + (carry - readsHere);
            if (unreadable() != eReadResult::Ok) return finish(eReadResult::Failed);
            if (part.truncated) return finish(failed(kEndsInAFacet));
        }
        // Coordinates a corner line did not give keep those of the same corner of the facet
        // before (once that facet has its own).
        float previous[9] = {};
        std::vector<size_t> facetStart{0};  // the parts' first facets in file order
        for (stAsciiPart& part : pieces) {
            if (part.anyMissing) {
                for (size_t f = 0; f < part.facets; ++f) {
                    float* facet = part.corners + 9 * f;
                    for (int k = 0; k < 9; ++k)
                        if (!(part.parsed[f] & (1u << k))) facet[k] = previous[k];
                    std::copy(facet, facet + 9, previous);
                }
            } else if (part.facets) {
                std::copy(part.corners + 9 * (part.facets - 1), part.corners + 9 * part.facets,
                          previous);
            }
            facetStart.push_back(facetStart.back() + part.facets);
        }
        const size_t facets = facetStart.back();
        parsedBits.Release();
        view.Release();
        if (facets * 3 >= kNoIndex) return finish(failed(kTooManyCorners));
        // The weld reads the corners where the parts left them.
        auto readCorners = [&](size_t first, size_t n, float* out) {
            size_t part = size_t(std::upper_bound(facetStart.begin(), facetStart.end(), first / 3) -
                                 facetStart.begin()) -
                          1;
            for (size_t corner = first; corner < first + n; ++corner, out += 3) {
                while (corner / 3 >= facetStart[part + 1])
                    ++part;
                const float* at = pieces[part].corners + 3 * (corner - 3 * facetStart[part]);
                std::copy(at, at + 3, out);
            }
            return true;
        };
        if (!WeldFacets(tPositionBlocks(readCorners), facets, mesh, [&] { corners.Release(); }))
            return finish(failed(kNoMemory));
        return finish(eReadResult::Ok);
    } catch (const std::bad_alloc&) {
        return finish(failed(kNoMemory));
    }
}

eReadResult ReadBinaryStl(FILE* file, IProcProgress* progressIn, cTexturedMesh* mesh,
                          std::string* reason) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    auto failed = [&](const std::string& why) {
        if (reason) *reason = why;
        return eReadResult::Failed;
    };
    // A plain file is read block by block as the weld goes; anything else is read whole first.
    cFileView view;
    const int fd = file ? fileno(file) : -1;
    struct stat info {};
    const bool plain = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    uint64_t size = uint64_t(info.st_size);
    char header[84];
    if (plain) {
        if (size >= 84) {
            const ssize_t got = ::pread(fd, header, 84, 0);
            if (got < 0) return failed(std::strerror(errno));
            if (got != 84) return failed("it became shorter while it was read");
        }
    } else {
        if (!view.Load(file)) return failed(std::strerror(errno));
        size = view.Size();
        if (size >= 84) std::memcpy(header, view.Data(), 84);
    }
    if (size < 84) return failed("it is shorter than the 84 bytes of a binary STL header");
    uint32_t count;
    std::memcpy(&count, header + 80, 4);
    progress.SetRange(0, float(count));
    mesh->ClearWeldIndex();
    mesh->weldIndexOn = true;
    auto finish = [&](eReadResult result) {
        mesh->ClearWeldIndex();
        mesh->weldIndexOn = false;
        if (result != eReadResult::Ok) mesh->Clear();
        return result;
    };
    // A file shorter than its triangle count says is truncated.
    if (84 + 50 * uint64_t(count) > size)
        return finish(failed("it is shorter than its triangle count says"));
    if (uint64_t(count) * 3 >= kNoIndex) return finish(failed(kTooManyCorners));
    try {
        // The weld of a large file runs on all cores while this thread reports every twentieth
        // of the triangles as the weld passes it, and polls for a cancel there; a small file is
        // done before a report could be seen, so its positions are reported when it is.
        cStepReporter reporter(&progress, count, 20, true);
        cFacetCornerReader fromFile(fd);
        auto weld = [&](stSharedProgress* shared) {
            if (plain)
                return WeldFacets(tPositionBlocks(std::ref(fromFile)), count, mesh, {}, shared);
            return WeldFacets(
                stPositionRecords{view.Data() + 84 + 12, 50, 3, 12}, count, mesh,
                [&] { view.Release(); }, shared);
        };
        bool welded = false, finished = true;
        if (count < kWatchedFacets)
            welded = weld(nullptr);
        else
            finished = RunWatched(
                1, 1,
                [&](size_t, size_t, unsigned, stSharedProgress& shared) { welded = weld(&shared); },
                [&](size_t cornersDone) { return reporter.ReachWhileRunning(cornersDone / 3); });
        if (finished && welded) finished = reporter.ReachTo(count);
        if (!finished) return finish(eReadResult::Cancelled);
        const std::string readError = fromFile.Error();
        if (!readError.empty()) return finish(failed(readError));
        if (!welded) return finish(failed(kNoMemory));
        return finish(eReadResult::Ok);
    } catch (const std::bad_alloc&) {
        return finish(failed(kNoMemory));
    }
}

bool ReadStlFile(IProcProgress* progressIn, cTexturedMesh* mesh, const std::filesystem::path& path,
                 stReadProblems* problems) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    if (!mesh) return false;
    auto refuse = [&](const std::string& reason) {
        if (problems) problems->Add(L"Mesh file", path, reason);
        return false;
    };
    cBigMemoryScope scope;
    std::string opening;
    FILE* file = OpenRegularStream(path, kMaxMeshFileBytes, opening);
    if (!file) return refuse(opening);
    char head[kHeadBytes];
    size_t got = std::fread(head, 1, sizeof(head), file);
    if (got == 0) {
        std::string reason = std::ferror(file) ? std::strerror(errno) : "it is empty";
        std::fclose(file);
        return refuse(reason);
    }
    bool ascii = IsAsciiStl(head, got);
    mesh->ClearAll();
    std::rewind(file);
    std::string reason;
    eReadResult result = ascii ? ReadAsciiStl(file, &progress, mesh, &reason)
                               : ReadBinaryStl(file, &progress, mesh, &reason);
    std::fclose(file);
    if (result == eReadResult::Failed) return refuse(reason);
    progress.SetText(L"%ls", Localize(L"Building Mesh Topology...").c_str());
    mesh->AttachProgress(&progress);
    mesh->Rebuild();
    mesh->DetachProgress();
    return true;
}

// ---- writing ----

namespace {

// Writes through `write` into a fresh file beside `path` and renames it over `path` only when
// everything was written; otherwise the fresh file is removed.
template <class Write>
bool WriteReplacing(const std::filesystem::path& path, Write&& write) {
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::random_device random;
    int fd = -1;
    std::filesystem::path temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            folder / ("." + path.filename().string() + "." + std::to_string(random()) + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    bool ok = write(file);
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

void MeanNormal(cMesh* mesh, const stMeshTriangle& t, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (int k = 0; k < 3; ++k) {
        if (t.v[k] >= mesh->GetVertexCount()) continue;
        const cVertex& v = mesh->Vertex(t.v[k]);
        out[0] += v.nx, out[1] += v.ny, out[2] += v.nz;
    }
    for (int a = 0; a < 3; ++a)
        out[a] /= 3.0f;
}

void Corner(cMesh* mesh, uint32_t index, float out[3]) {
    if (index >= mesh->GetVertexCount()) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const cVertex& v = mesh->Vertex(index);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

// Polls after triangle i when i is a multiple of 500; false on a cancel.
bool KeepWriting(IProcProgress& progress, uint32_t i) {
    if (i % 500 != 0) return true;
    progress.SetPosition(float(i));
    return progress.PollCancel() != kProgressCancelled;
}

void AppendFixed3(std::string& out, float value) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    if (error == std::errc()) out.append(buffer, end);
}

void AppendTriple(std::string& out, const char* prefix, const float v[3]) {
    out += prefix;
    for (int a = 0; a < 3; ++a) {
        if (a) out += ' ';
        AppendFixed3(out, v[a]);
    }
    out += "\r\n";
}

}  // namespace

bool WriteBinaryStl(const std::filesystem::path& path, IProcProgress* progressIn, cMesh* mesh) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    if (!mesh) return false;
    const uint32_t count = mesh->GetTriangleCount();
    progress.SetRange(0, float(count));
    return WriteReplacing(path, [&](FILE* file) {
        char header[84] = "STL_File";
        std::memset(header + 8, 0, 72);
        std::memcpy(header + 80, &count, 4);
        if (std::fwrite(header, 84, 1, file) != 1) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const stMeshTriangle& t = mesh->Triangle(i);
            float record[12];
            MeanNormal(mesh, t, record);
            for (int k = 0; k < 3; ++k)
                Corner(mesh, t.v[k], record + 3 + 3 * k);
            char bytes[50];
            std::memcpy(bytes, record, 48);
            bytes[48] = bytes[49] = 0x20;
            if (std::fwrite(bytes, 50, 1, file) != 1) return false;
            if (!KeepWriting(progress, i)) return false;
        }
        return true;
    });
}

bool WriteAsciiStl(const std::filesystem::path& path, IProcProgress* progressIn, cMesh* mesh) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    if (!mesh) return false;
    const uint32_t count = mesh->GetTriangleCount();
    progress.SetRange(0, float(count));
    return WriteReplacing(path, [&](FILE* file) {
        std::string text = "solid unnamed\r\n";
        for (uint32_t i = 0; i < count; ++i) {
            const stMeshTriangle& t = mesh->Triangle(i);
            float normal[3], corner[3];
            MeanNormal(mesh, t, normal);
            AppendTriple(text, "\tfacet normal ", normal);
            text += "\t\touter loop\r\n";
            for (int k = 0; k < 3; ++k) {
                Corner(mesh, t.v[k], corner);
                AppendTriple(text, "\t\t\tvertex ", corner);
            }
            text += "\t\tendloop\r\n\tendfacet\r\n";
            if (text.size() > (1 << 20)) {
                if (std::fwrite(text.data(), text.size(), 1, file) != 1) return false;
                text.clear();
            }
            if (!KeepWriting(progress, i)) return false;
        }
        text += "endsolid unnamed";
        return std::fwrite(text.data(), text.size(), 1, file) == 1;
    });
}

bool WriteStlFile(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                  bool binary) {
    cProcProgressNull local;
    if (!progress) progress = &local;
    if (!mesh) return false;
    return binary ? WriteBinaryStl(path, progress, mesh) : WriteAsciiStl(path, progress, mesh);
}

bool SaveMeshAsStl(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                   bool binary) {
    return WriteStlFile(path, progress, mesh, binary);
}

}  // namespace meshview
