#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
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

bool IsFinite(const cVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Leaves out of the welded facets (three vertex indices each) every facet with a corner that is
// no finite number, counting them in `skipped`, and drops the vertices that only such facets
// use. False when memory ran out.
bool LeaveOutNonFiniteFacets(cMesh* mesh, tBigArray<uint32_t>& indices, size_t& facets,
                             size_t& skipped) {
    tBigArray<uint8_t> used;
    if (!used.Resize(mesh->GetVertexCount())) return false;
    size_t kept = 0;
    for (size_t f = 0; f < facets; ++f) {
        const uint32_t corner[3] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]};
        if (!IsFinite(mesh->Vertex(corner[0])) || !IsFinite(mesh->Vertex(corner[1])) ||
            !IsFinite(mesh->Vertex(corner[2]))) {
            ++skipped;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            used[corner[k]] = 1;
            indices[3 * kept + k] = corner[k];
        }
        ++kept;
    }
    facets = kept;
    tBigArray<uint32_t> newIndex;
    if (!mesh->KeepVertices(used.data(), newIndex)) return false;
    for (size_t i = 0; i < 3 * kept; ++i)
        indices[i] = newIndex[indices[i]];
    return true;
}

// Welds the corners of the facets, frees their source as soon as the weld has read it, leaves out
// the facets with a corner that is no finite number (counted in `skipped`) and adds the
// triangles. With `shared`, the weld counts its progress there (3 per facet) and stops when
// asked to.
template <class Source>
bool WeldFacets(const Source& corners, size_t facets, cMesh* mesh,
                const std::function<void()>& release, size_t& skipped,
                stSharedProgress* shared = nullptr) {
    tBigArray<uint32_t> indices;
    if (!mesh->WeldVertices(corners, facets * 3, kStlWeldTolerance, indices, shared, release))
        return false;
    if (!mesh->AllVerticesFinite() && !LeaveOutNonFiniteFacets(mesh, indices, facets, skipped))
        return false;
    return mesh->AddTriangles(indices.data(), facets);
}

// The corners of a binary file's facets read block by block straight from the file (50-byte
// facet records after the 84-byte header, three corners of 12 bytes from byte 12 of each), so
// that neither the file nor a copy of it has to be held in memory. Blocks are read on several
// threads at once; the first failure is kept.
class cFacetCornerReader {
public:
    // `size`: the file's size; the last facet may lack its attribute bytes.
    cFacetCornerReader(int fd, uint64_t size) : fd_(fd), size_(size) {}

    bool operator()(size_t first, size_t n, float* out) {
        if (n == 0) return true;
        const size_t firstFacet = first / 3, facets = (first + n - 1) / 3 - firstFacet + 1;
        // One buffer per thread for all its blocks: a fresh one for every block would be taken
        // from and given back to the system each time, its pages touched anew.
        thread_local std::vector<char> records;
        if (records.size() < facets * 50) records.resize(facets * 50);
        const uint64_t at = 84 + 50 * uint64_t(firstFacet);
        const size_t bytes = size_t(std::min<uint64_t>(facets * 50, size_ - at));
        if (!ReadAt(fd_, records.data(), bytes, at, error_)) return false;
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
    uint64_t size_;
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
                         std::string* reason, std::vector<std::string>* notes) {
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
        size_t skipped = 0;
        if (!WeldFacets(
                tPositionBlocks(readCorners), facets, mesh, [&] { corners.Release(); }, skipped))
            return finish(failed(kNoMemory));
        if (skipped && notes) notes->push_back(NonFiniteNote(skipped));
        return finish(eReadResult::Ok);
    } catch (const std::bad_alloc&) {
        return finish(failed(kNoMemory));
    }
}

eReadResult ReadBinaryStl(FILE* file, IProcProgress* progressIn, cTexturedMesh* mesh,
                          std::string* reason, std::vector<std::string>* notes) {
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
    uint32_t counted;
    std::memcpy(&counted, header + 80, 4);
    // A file cut short gives the facets it holds: those whose 48 bytes of normal and corners
    // are there (the attribute bytes of the last may be missing).
    const uint32_t count = uint32_t(std::min<uint64_t>(counted, (size - 84 + 2) / 50));
    progress.SetRange(0, float(count));
    mesh->ClearWeldIndex();
    mesh->weldIndexOn = true;
    auto finish = [&](eReadResult result) {
        mesh->ClearWeldIndex();
        mesh->weldIndexOn = false;
        if (result != eReadResult::Ok) mesh->Clear();
        return result;
    };
    if (uint64_t(count) * 3 >= kNoIndex) return finish(failed(kTooManyCorners));
    try {
        // The weld of a large file runs on all cores while this thread reports every twentieth
        // of the triangles as the weld passes it, and polls for a cancel there; a small file is
        // done before a report could be seen, so its positions are reported when it is.
        cStepReporter reporter(&progress, count, 20, true);
        cFacetCornerReader fromFile(fd, size);
        size_t skipped = 0;
        auto weld = [&](stSharedProgress* shared) {
            if (plain)
                return WeldFacets(tPositionBlocks(std::ref(fromFile)), count, mesh, {}, skipped,
                                  shared);
            return WeldFacets(
                stPositionRecords{view.Data() + 84 + 12, 50, 3, 12}, count, mesh,
                [&] { view.Release(); }, skipped, shared);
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
        if (notes) {
            if (count < counted)
                notes->push_back("it is cut short: " + std::to_string(count) + " of the " +
                                 std::to_string(counted) + " facets its header counts were read");
            if (skipped) notes->push_back(NonFiniteNote(skipped));
        }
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
    std::vector<std::string> notes;
    eReadResult result = ascii ? ReadAsciiStl(file, &progress, mesh, &reason, &notes)
                               : ReadBinaryStl(file, &progress, mesh, &reason, &notes);
    std::fclose(file);
    if (result == eReadResult::Failed) return refuse(reason);
    if (problems)
        for (const std::string& note : notes)
            problems->Add(L"Mesh file", path, note);
    progress.SetText(L"%ls", Localize(L"Building Mesh Topology...").c_str());
    mesh->AttachProgress(&progress);
    mesh->Rebuild();
    mesh->DetachProgress();
    return true;
}

// ---- writing ----

namespace {

// The file a save to `path` replaces: `path` itself, or what its chain of symbolic links leads
// to (a link is kept, and the file it points to is written). A chain that loops is left to the
// writing, which then fails with the system's reason.
std::filesystem::path SaveTarget(std::filesystem::path path) {
    for (int level = 0; level < 40; ++level) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Writes through `write` into a fresh file beside the file `path` names and renames it over that
// file only when everything was written; otherwise the fresh file is removed. The new file gets
// the permissions of the one it replaces (a group the user cannot give it takes away the group's
// rights beyond those of others). `write` returns false on a failed write, with errno set, or on
// a cancel, with errno 0.
template <class Write>
bool WriteReplacing(const std::filesystem::path& path, std::string* error, Write&& write) {
    auto fail = [&](int reason) {
        if (error) *error = reason ? std::strerror(reason) : "";
        return false;
    };
    const std::filesystem::path target = SaveTarget(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::random_device random;
    int fd = -1;
    std::filesystem::path temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            folder / ("." + target.filename().string() + "." + std::to_string(random()) + ".tmp");
        // A replacing file starts as the owner's alone and gets the old one's rights below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    auto discard = [&](int reason) {
        ::unlink(temporary.c_str());
        return fail(reason);
    };
    if (replacing) {
        mode_t mode = existing.st_mode & 07777;
        if (existing.st_gid != ::getegid() && ::fchown(fd, uid_t(-1), existing.st_gid) != 0)
            mode = (mode & ~mode_t(S_IRWXG)) | ((mode & S_IRWXO) << 3);
        if (::fchmod(fd, mode) != 0) {
            const int reason = errno;
            ::close(fd);
            return discard(reason);
        }
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int reason = errno;
        ::close(fd);
        return discard(reason);
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    bool ok = write(file);
    int reason = ok ? 0 : errno;  // none after a cancel
    auto failedAt = [&](bool done) {
        if (done) return;
        if (ok || !reason) reason = errno ? errno : EIO;
        ok = false;
    };
    failedAt(std::fflush(file) == 0);
    failedAt(std::fclose(file) == 0);
    if (!ok) return discard(reason);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return discard(errno);
    return true;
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

// Polls after triangle i when i is a multiple of 500; false on a cancel, with errno 0 (no
// failure to report).
bool KeepWriting(IProcProgress& progress, uint32_t i) {
    if (i % 500 != 0) return true;
    progress.SetPosition(float(i));
    if (progress.PollCancel() != kProgressCancelled) return true;
    errno = 0;
    return false;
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

bool WriteBinaryStl(const std::filesystem::path& path, IProcProgress* progressIn, cMesh* mesh,
                    std::string* error) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    if (!mesh) return false;
    const uint32_t count = mesh->GetTriangleCount();
    progress.SetRange(0, float(count));
    return WriteReplacing(path, error, [&](FILE* file) {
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

bool WriteAsciiStl(const std::filesystem::path& path, IProcProgress* progressIn, cMesh* mesh,
                   std::string* error) {
    cProcProgressNull local;
    IProcProgress& progress = OrNull(progressIn, local);
    if (!mesh) return false;
    const uint32_t count = mesh->GetTriangleCount();
    progress.SetRange(0, float(count));
    return WriteReplacing(path, error, [&](FILE* file) {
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
                  bool binary, std::string* error) {
    cProcProgressNull local;
    if (!progress) progress = &local;
    if (!mesh) return false;
    return binary ? WriteBinaryStl(path, progress, mesh, error)
                  : WriteAsciiStl(path, progress, mesh, error);
}

bool SaveMeshAsStl(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                   bool binary, std::string* error) {
    return WriteStlFile(path, progress, mesh, binary, error);
}

}  // namespace meshview
