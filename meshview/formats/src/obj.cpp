/*
 * Reads an OBJ mesh and the material libraries it names into a cTexturedMesh. ReadObjFile loads
 * the whole file, counts its lines for the progress and then walks them again in file order, so a
 * face can use only what stands above it. An mtllib line runs ReadMtlFile at once, which adds
 * materials and pictures to the same mesh for later usemtl lines. cVertexNumbers keeps the file's
 * vertex numbers apart from the mesh's indices. A library or picture that cannot be read is only
 * reported, while an unreadable mesh file or exhausted memory clears the mesh.
 */
#include <platform/codepage.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <string_view>
#include <system_error>

#include "meshview/core/wide_text.h"
#include "meshview/formats/file_view.h"
#include "meshview/formats/formats.h"
#include "meshview/formats/numbers.h"
#include "meshview/formats/vertex_numbers.h"

namespace meshview {

namespace {

constexpr size_t kObjReadChars = 4095;  // a longer line is read in pieces of this size
constexpr const char* kMemoryRanOut = "memory ran out";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
// Changes ASCII letters only, whatever the locale: enough for keywords. File names go through
// SameNameNoCase instead.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Lines of a text file: "\n", "\r\n" and a lone "\r" end a line; a line longer than the line
// buffer is taken in pieces, each counting as a line.
template <class F>
void ForEachLine(const char* d, size_t n, F&& f) {
    size_t at = 0;
    while (at < n) {
        size_t end = at;
        while (end < n && d[end] != '\n' && d[end] != '\r')
            ++end;
        // "\r\n" is stepped over as one line end; taken singly, its two characters would yield an
        // extra empty line and raise the line count.
        size_t next = end;
        if (next < n) next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        // The `from == at` test lets an empty line reach f once. A line of 5000 characters gives
        // pieces of 4095 and 905; one of exactly 4095 gives a single piece, because the break
        // comes before an empty second one.
        for (size_t from = at; from < end || from == at; from += kObjReadChars) {
            f(std::string_view(d + from, std::min(kObjReadChars, end - from)));
            if (end - from <= kObjReadChars) break;
        }
        at = next;
    }
}

// The line without its comment, split into its first word and the rest.
bool SplitLine(std::string_view line, std::string_view& word, std::string_view& rest) {
    // The cut is made at the first '#' wherever it stands, so names in the rest of the line end
    // there too.
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    // False for a blank or comment-only line. On true the word has at least one character, which
    // ReadObjFile relies on when it looks at word[0]. The rest still starts with its blanks.
    if (end == start) return false;
    word = line.substr(start, end - start);
    rest = line.substr(end);
    return true;
}

// Returns how many numbers were read, stopping at the first that does not parse; `out` beyond that
// count is not to be used. ParseFloat skips the blanks between numbers itself, and text after the
// last wanted number is ignored.
int ReadFloats(std::string_view rest, float* out, int count) {
    const char* at = rest.data();
    const char* end = rest.data() + rest.size();
    int read = 0;
    for (; read < count; ++read) {
        at = ParseFloat(at, end, out[read]);
        if (!at) break;
    }
    return read;
}

// Bytes that are not valid UTF-8 are taken as code page 1252. Library and mesh names must both
// pass through here, or a "newmtl" and a "usemtl" with the same bytes could end up as different
// names.
std::wstring WideFromFileText(std::string_view bytes) {
    if (platform::isValidUtf8(bytes)) return FromUtf8(bytes);
    return FromUtf8(platform::cp1252ToUtf8(bytes));
}

// An OBJ number (1-based, negative counting back from the end) as an index below `count`;
// kNoIndex when it refers to nothing that exists.
uint32_t ResolveIndex(long long number, size_t count) {
    // With a count of 8, number 1 gives 0, 8 gives 7, -1 gives 7 and -8 gives 0; 0, 9 and -9 give
    // kNoIndex.
    long long index = number > 0 ? number - 1 : number < 0 ? (long long)count + number : -1;
    return index >= 0 && index < (long long)count ? uint32_t(index) : kNoIndex;
}

// Numbers as written in the file, not yet resolved. A vertex of 0 stands for one that could not be
// read, since ResolveIndex finds nothing for 0.
struct stFaceCorner {
    long long vertex = 0;
    long long texture = 0;
    bool hasTexture = false;
};

// The face rule: items "v", "v/t", "v/t/n", "v//n"; a first field that does not read as a
// number discards the line.
bool ReadFace(std::string_view rest, std::vector<stFaceCorner>& corners) {
    // The caller passes the same vector for each face, so its storage is reused and the previous
    // face's corners must go first.
    corners.clear();
    size_t at = 0;
    while (true) {
        while (at < rest.size() && (IsBlank(rest[at]) || rest[at] == '\r'))
            ++at;
        if (at >= rest.size()) break;
        size_t end = at;
        while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '\r')
            ++end;
        std::string_view item = rest.substr(at, end - at);
        at = end;
        stFaceCorner corner;
        size_t slash = item.find('/');
        int number = 0;
        if (slash == std::string_view::npos) {
            // An unreadable item without a slash drops the whole face. With a slash the vertex
            // becomes 0 instead, and only the triangles that use this corner are lost.
            if (!ParseInt(item.data(), item.data() + item.size(), number)) return false;
            corner.vertex = number;
        } else {
            std::string_view first = item.substr(0, slash), rest2 = item.substr(slash + 1);
            size_t slash2 = rest2.find('/');
            std::string_view second = rest2.substr(0, slash2);
            corner.vertex =
                ParseInt(first.data(), first.data() + first.size(), number) ? number : 0;
            // For "5//7" the text between the slashes is empty and does not parse, so the corner
            // has no texture. For "5/2/7" it is "2"; the normal's number is not looked at.
            if (ParseInt(second.data(), second.data() + second.size(), number)) {
                corner.texture = number;
                corner.hasTexture = true;
            }
        }
        corners.push_back(corner);
    }
    return true;
}

// The whole file behind the stream; false with the reason when it cannot be read or held.
bool LoadWhole(cFileView& view, FILE* file, std::string& reason) {
    try {
        if (view.Load(file)) return true;
        // errno has to be read straight after Load, before another call can change it.
        reason = std::strerror(errno);
    } catch (const std::bad_alloc&) {
        reason = kMemoryRanOut;
    }
    return false;
}

// The error code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Compares as wide characters, so letters beyond ASCII can match too, as far as the current
// locale's towlower knows them.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    std::wstring wa = FromUtf8(a), wb = FromUtf8(b);
    if (wa.size() != wb.size()) return false;
    for (size_t i = 0; i < wa.size(); ++i)
        if (std::towlower(wa[i]) != std::towlower(wb[i])) return false;
    return true;
}

}  // namespace

// Finds a file named by another file, whose name may have been written with backslashes or in
// other letter case. For "Tex\Wood.PNG" the path folder/Tex/Wood.PNG is tried as it stands;
// failing that, the walk can reach folder/tex/wood.png.
std::filesystem::path ResolveFilePath(const std::filesystem::path& folder,
                                      const std::string& relative) {
    std::string native = relative;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::filesystem::path direct = folder / native;
    if (IsFile(direct)) return direct;
    // Walk the path one component at a time, matching names without regard to letter case.
    std::filesystem::path at = native.size() && native[0] == '/' ? "/" : folder;
    for (const auto& component : std::filesystem::path(native).relative_path()) {
        std::filesystem::path exact = at / component;
        std::error_code ec;
        if (std::filesystem::exists(exact, ec)) {
            at = exact;
            continue;
        }
        bool found = false;
        // A folder that cannot be opened sets ec and yields no entries, so the component counts as
        // not found. Where several names differ only in case, the first one listed is taken.
        for (const auto& entry : std::filesystem::directory_iterator(at, ec)) {
            if (SameNameNoCase(entry.path().filename().string(), component.string())) {
                at = entry.path();
                found = true;
                break;
            }
        }
        // The path as asked for is returned, so that the caller's failure to open it is reported
        // under that name.
        if (!found) return direct;
    }
    return at;
}

bool ReadMtlFile(stObjImportContext& context, const std::filesystem::path& folder,
                 const std::string& libraryName) {
    context.libraryName = libraryName;
    const std::filesystem::path library = ResolveFilePath(folder, libraryName);
    // Always returns false so that a caller can report and leave in one statement; the picture
    // loop ignores the result and goes on.
    auto refuse = [&](const std::filesystem::path& file, const wchar_t* what,
                      const std::string& reason) {
        if (context.problems) context.problems->Add(what, file, reason);
        return false;
    };
    // A device, FIFO or huge file named by the OBJ file must neither hold the load up nor fill
    // the memory.
    std::string reason;
    FILE* file = OpenRegularStream(library, kMaxMaterialLibraryBytes, reason);
    if (!file) return refuse(library, L"Material library", reason);
    cFileView view;
    const bool loaded = LoadWhole(view, file, reason);
    // fclose stands first so that the stream is closed even when loading failed. The view stays
    // usable: neither a mapping nor a copied buffer depends on the open stream.
    if (std::fclose(file) != 0 || !loaded)
        return refuse(library, L"Material library", loaded ? "cannot be closed" : reason);
    struct Entry {
        std::string name, texture;
    };
    std::vector<Entry> entries;
    std::string current;
    // Set by "newmtl" and cleared by the first "map_Kd" after it: later maps of the same material
    // are passed over, and a material without one makes no entry.
    bool awaitingTexture = false;
    ForEachLine(view.Data(), view.Size(), [&](std::string_view line) {
        std::string_view word, rest;
        if (!SplitLine(line, word, rest)) return;
        rest = Trim(rest);
        if (word == "newmtl") {
            if (rest.empty()) return;
            current = std::string(rest);
            awaitingTexture = true;
        } else if (word == "map_Kd") {
            if (rest.empty() || !awaitingTexture) return;
            entries.push_back({current, std::string(rest)});
            awaitingTexture = false;
        }
    });
    for (const Entry& entry : entries) {
        stMaterial* material = context.mesh->AddMaterial(WideFromFileText(entry.name));
        if (!material) return refuse(library, L"Material library", kMemoryRanOut);
        const std::filesystem::path texture = ResolveFilePath(folder, entry.texture);
        if (LoadTextureImage(texture, material->picture, &reason))
            FlipImageRows(material->picture);
        else
            refuse(texture, L"Texture picture", reason);  // the material keeps no picture
    }
    return true;
}

bool ReadObjFile(IProcProgress* progressIn, const std::filesystem::path& path, cTexturedMesh* mesh,
                 stReadProblems* problems) {
    if (!mesh) return true;
    cBigMemoryScope scope;
    mesh->ClearAll();
    cProcProgressNull local;
    IProcProgress& progress = progressIn ? *progressIn : local;
    // Empties the mesh before reporting, so a failed load does not leave a partly filled one
    // behind.
    auto refuse = [&](const std::string& reason) {
        mesh->ClearAll();
        if (problems) problems->Add(L"Mesh file", path, reason);
        return false;
    };
    std::string reason;
    FILE* file = OpenRegularStream(path, kMaxMeshFileBytes, reason);
    if (!file) return refuse(reason);
    cFileView view;
    const bool loaded = LoadWhole(view, file, reason);
    std::fclose(file);
    if (!loaded) return refuse(reason);
    try {
        size_t lines = 0;
        // Counted with the same splitter as the reading pass, so pieces of long lines count alike
        // and the position stays within the range.
        ForEachLine(view.Data(), view.Size(), [&](std::string_view) { ++lines; });
        progress.SetRange(0, float(lines));
        stObjImportContext context;
        context.mesh = mesh;
        context.problems = problems;
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        size_t lineNumber = 0;
        std::vector<stFaceCorner> corners;
        cVertexNumbers numbers;
        size_t skippedFacets = 0;
        bool outOfMemory = false;
        ForEachLine(view.Data(), view.Size(), [&](std::string_view line) {
            // ForEachLine cannot be stopped from inside, so after a failure the remaining lines
            // fall through here.
            if (outOfMemory) return;
            if (lineNumber % 500 == 0) progress.SetPosition(float(lineNumber));
            ++lineNumber;
            std::string_view word, rest;
            if (!SplitLine(line, word, rest)) return;
            char first = Lower(word[0]);
            if (first == 'v' && word.size() == 1) {
                float v[3];
                // A line with fewer than three readable numbers takes no vertex number. A
                // non-finite vertex takes one but is not stored: if the second of three is left
                // out, the file's third becomes mesh index 1. MeshIndex thus counts on each stored
                // vertex taking the mesh's next index.
                if (ReadFloats(rest, v, 3) == 3 && numbers.Add(v[0], v[1], v[2]))
                    outOfMemory = mesh->AddVertex(v[0], v[1], v[2], false, 0.0001f) == kNoIndex;
            } else if (first == 'v' && word.size() == 2 && Lower(word[1]) == 't') {
                float t[2];
                if (ReadFloats(rest, t, 2) == 2) outOfMemory = !mesh->AddTexCoord(t[0], t[1]);
            } else if (first == 'f' && word.size() == 1) {
                if (!ReadFace(rest, corners) || corners.size() < 3) return;
                const size_t texCount = mesh->TexCoords().Count();
                auto texIndex = [&](const stFaceCorner& c) {
                    return c.hasTexture ? ResolveIndex(c.texture, texCount) : kNoIndex;
                };
                // A polygon becomes a fan of triangles around its first corner; a triangle
                // that names a vertex that does not exist is left out, and so is one with a
                // corner that is no finite number (counted).
                for (size_t k = 1; k + 1 < corners.size(); ++k) {
                    const stFaceCorner* c[3] = {&corners[0], &corners[k], &corners[k + 1]};
                    uint32_t v[3], t[3];
                    bool valid = true, finite = true;
                    for (int i = 0; i < 3; ++i) {
                        // Resolved against the file's count, left-out vertices included, since
                        // negative numbers count back over those as well.
                        const uint32_t inFile = ResolveIndex(c[i]->vertex, numbers.Count());
                        v[i] = inFile == kNoIndex ? kNoIndex : numbers.MeshIndex(inFile);
                        t[i] = texIndex(*c[i]);
                        valid = valid && inFile != kNoIndex;
                        finite = finite && v[i] != kNoIndex;
                    }
                    if (!valid) continue;
                    if (!finite) {
                        // Counts triangles, not face lines: a quad whose first corner was left out
                        // adds two.
                        ++skippedFacets;
                        continue;
                    }
                    if (t[0] == kNoIndex || t[1] == kNoIndex || t[2] == kNoIndex)
                        t[0] = t[1] = t[2] = kNoIndex;
                    // A triangle with three different vertices must raise the count, so an
                    // unchanged count is taken as memory running out. One that repeats a vertex
                    // may add nothing without being an error.
                    const uint32_t before = mesh->GetTriangleCount();
                    const bool distinct = v[0] != v[1] && v[1] != v[2] && v[0] != v[2];
                    if (!mesh->AddTexturedTriangle(v[0], v[1], v[2], t[0], t[1], t[2]) ||
                        (distinct && mesh->GetTriangleCount() == before)) {
                        outOfMemory = true;
                        return;
                    }
                }
            } else if (EqualsNoCase(word, "mtllib")) {
                std::string_view name = Trim(rest);
                size_t blank = 0;
                while (blank < name.size() && !IsBlank(name[blank]))
                    ++blank;
                name = name.substr(0, blank);
                // The result is not needed: failures are reported through the context, and the
                // mesh is read on without those materials.
                if (!name.empty()) ReadMtlFile(context, folder, std::string(name));
            } else if (EqualsNoCase(word, "usemtl")) {
                std::string_view name = Trim(rest);
                if (!name.empty()) mesh->SelectMaterial(WideFromFileText(name));
            }
            // "vn" (normals are computed), "g", "o", "s", "l", "p", ... are not kept.
        });
        if (outOfMemory) return refuse(kMemoryRanOut);
        if (numbers.LeftOut() && problems)
            problems->Add(L"Mesh file", path, NonFiniteNote(skippedFacets, numbers.LeftOut()));
    } catch (const std::bad_alloc&) {
        return refuse(kMemoryRanOut);
    }
    // Runs once, after the last triangle is in place; the failure paths return before it.
    mesh->Rebuild();
    return true;
}

}  // namespace meshview
