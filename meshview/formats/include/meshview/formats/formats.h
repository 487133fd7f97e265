#pragma once
// The viewer's file formats: STL (text and binary) reading and writing, Wavefront OBJ with its
// MTL material library, the RSM mesh format, and texture pictures. Readers and writers return a
// Boolean and show nothing; the frame reports "Failed to load the file", and can add what the
// readers put into a stReadProblems.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "meshview/core/progress.h"
#include "meshview/model/bin_stream.h"
#include "meshview/model/textured_mesh.h"

namespace meshview {

// What a reader could not read, and why: one line per file, naming the file. A failed read says
// here why it failed; a read that succeeded names what it left out (the materials of an OBJ file
// it could not read, the facets a cut file lacks, facets with corners that are no finite
// numbers), so that a caller that passes a list can tell the user more than "Failed to load the
// file", or that the mesh shown is not all of the file.
struct stReadProblems {
    std::vector<std::wstring> lines;

    // Adds "<what> "<file>": <reason>", `what` translated.
    void Add(const wchar_t* what, const std::filesystem::path& file, const std::string& reason);
    bool Empty() const { return lines.empty(); }
    // The lines, one below the other.
    std::wstring Text() const;
};

// A corner with a coordinate that is no finite number (NaN, infinite) makes its facet corrupt:
// the readers leave such facets out, and such vertices of the formats that number their vertices.
// The note that says how many: "3 facets with a corner that is no finite number were skipped";
// with `vertices`, "2 vertices with a coordinate that is no finite number were skipped, and the
// 3 facets that use them".
std::string NonFiniteNote(size_t facets, size_t vertices = 0);

// Files are read only when they are regular files up to the size of their kind, so that a
// device, FIFO or huge file under the name neither holds the load up nor fills the memory.
// Material libraries: a real one stays far below this.
constexpr uint64_t kMaxMaterialLibraryBytes = uint64_t(64) << 20;
// Texture pictures: beyond this the platform's picture reader would not decode one anyway.
constexpr uint64_t kMaxTexturePictureBytes = uint64_t(1) << 30;
// Mesh files (STL, OBJ, RSM): 32 GiB is nearly 700 million triangles of binary STL, more than the
// viewer can hold in the memory of a workstation; real scans and exports stay well below.
constexpr uint64_t kMaxMeshFileBytes = uint64_t(32) << 30;

// ---- STL ----

constexpr float kStlWeldTolerance = 0.0001f;

struct stStlFacet {
    float normal[3] = {0, 0, 0};
    float corner[3][3] = {};
};

enum class eReadResult { Ok, Cancelled, Failed };

// Opens the file, recognises its form, reads it and builds the topology. False when the file
// cannot be opened or read, or a text file ends inside a facet; the mesh is then empty and
// `problems` says why. A binary file shorter than its facet count says gives the facets it holds,
// and `problems` says how many of how many.
bool ReadStlFile(IProcProgress* progress, cTexturedMesh* mesh, const std::filesystem::path& path,
                 stReadProblems* problems = nullptr);
// The two readers, on an open stream at the file's start. Both fill the (emptied) mesh with
// welded vertices and triangles, leaving out facets with a corner that is no finite number; a
// failed or cancelled read leaves the mesh empty, and a failed one says why in `reason`. A read
// that left something out says what in `notes`.
eReadResult ReadAsciiStl(FILE* file, IProcProgress* progress, cTexturedMesh* mesh,
                         std::string* reason = nullptr, std::vector<std::string>* notes = nullptr);
eReadResult ReadBinaryStl(FILE* file, IProcProgress* progress, cTexturedMesh* mesh,
                          std::string* reason = nullptr, std::vector<std::string>* notes = nullptr);
// True when these first bytes of a file are the text form.
bool IsAsciiStl(const char* head, size_t size);
// Welds the three corners and adds their triangle.
void AddStlFacet(const stStlFacet& facet, cMesh* mesh);

// Writes the mesh to a temporary file beside the file and renames it over the file when
// complete, so a failed or cancelled save leaves any earlier file as it was. An existing file
// keeps its permissions (and its group where the user may give it); a symbolic link stays and the
// file it points to is replaced. A failed write says why in `error` (what the system said; empty
// after a cancel).
bool SaveMeshAsStl(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                   bool binary, std::string* error = nullptr);
bool WriteStlFile(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                  bool binary, std::string* error = nullptr);
bool WriteBinaryStl(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                    std::string* error = nullptr);
bool WriteAsciiStl(const std::filesystem::path& path, IProcProgress* progress, cMesh* mesh,
                   std::string* error = nullptr);

// ---- OBJ and MTL ----

struct stObjImportContext {
    cTexturedMesh* mesh = nullptr;
    std::string libraryName;             // the name given by the last "mtllib" line
    stReadProblems* problems = nullptr;  // where the files that could not be read are named
};

// False, with the mesh empty, when the OBJ file itself cannot be opened or read (or memory ran
// out); otherwise true: what cannot be read is simply not in the mesh, and `problems` names it
// (material libraries, texture pictures, vertices that are no finite numbers and the facets that
// use them).
bool ReadObjFile(IProcProgress* progress, const std::filesystem::path& path, cTexturedMesh* mesh,
                 stReadProblems* problems = nullptr);
// Reads the library only when it is a regular file of at most kMaxMaterialLibraryBytes, and
// texture pictures only when they are regular files of at most kMaxTexturePictureBytes.
bool ReadMtlFile(stObjImportContext& context, const std::filesystem::path& folder,
                 const std::string& libraryName);
// The file `relative` (with "\" or "/" separators) below `folder`; when it does not exist as
// written, a file whose path matches it ignoring letter case.
std::filesystem::path ResolveFilePath(const std::filesystem::path& folder,
                                      const std::string& relative);

// ---- RSM ----

constexpr uint32_t kRsmMagic = 0x7174E32E;

bool ReadRsmFile(const std::filesystem::path& path, cMesh* mesh, IProcProgress* progress,
                 stReadProblems* problems = nullptr);
bool ReadRsmStream(IBinStream* stream, IProcProgress* progress, cMesh* mesh);
bool ReadRsmVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh);
bool ReadRsmColoredVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh);
bool ReadRsmTriangles(IBinStream* stream, IProcProgress* progress, cMesh* mesh);

// ---- Pictures ----

// Any picture format the platform reads, as 24-bit rows with 4-byte alignment; only a regular file
// is read. False, with the reason in `reason`, when it cannot be had.
bool LoadTextureImage(const std::filesystem::path& path, cRGBImage& image,
                      std::string* reason = nullptr);

}  // namespace meshview
