/*
 * Reads a binary triangle mesh from a stream: a 144-byte header, a counted block of vertices, then
 * a counted block of triangles. The blocks have to be read in that order, since each reader starts
 * where the one before stopped and triangles name vertices by their place in the file. One
 * stRsmRead passes through both and carries the map from file numbers to mesh indices. ReadRsmFile
 * adds opening, closing and the reporting of problems, while the functions that take a stream
 * return only success or failure.
 */
#include <cerrno>
#include <cstring>

#include "meshview/formats/file_view.h"
#include "meshview/formats/formats.h"
#include "meshview/formats/vertex_numbers.h"

namespace meshview {

namespace {

constexpr size_t kRsmHeaderBytes = 144;
constexpr const char* kMemoryRanOut = "memory ran out";

// Works from the last byte down, so b[0] ends up lowest on any host: 2C 01 and six zero bytes give
// 300.
uint64_t U64(const uint8_t* b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

float F32(const uint8_t* b) {
    uint32_t bits =
        uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    // Copying the bits avoids the aliasing and alignment trouble of a pointer cast; 00 00 80 3F
    // gives 1.0.
    std::memcpy(&f, &bits, 4);
    return f;
}

constexpr const char* kNoRsm = "it is no RSM mesh, or it ends early";

// What a read of the vertex and triangle blocks found beyond its result: the file's vertex
// numbers against the mesh's, the facets left out, and why it failed.
struct stRsmRead {
    cVertexNumbers numbers;
    // Counts only facets with a corner that was left out, not those whose index is out of range.
    size_t skippedFacets = 0;
    std::string reason = kNoRsm;
};

bool ReadVertices(IBinStream* stream, IProcProgress* progressIn, cMesh* mesh, bool coloured,
                  stRsmRead& read) {
    IProcProgress& progress = progressIn ? *progressIn : SharedNullProgress();
    mesh->Clear();
    uint8_t count[8];
    if (!stream->Read(count, 8, nullptr)) return false;
    const uint64_t n = U64(count);
    if (n == 0) return false;
    // Vertices take the first third of the range and triangles the rest: 1000 vertices give a
    // range of 3000.
    progress.SetRange(0, 3.0f * float(n));
    const size_t recordSize = coloured ? 15 : 12;
    uint8_t record[15];
    for (uint64_t i = 0; i < n; ++i) {
        if (!stream->Read(record, recordSize, nullptr)) {
            mesh->Clear();
            return false;
        }
        const float x = F32(record), y = F32(record + 4), z = F32(record + 8);
        // A vertex that Add turns down still uses up its file number. If the second of three is
        // turned down, file number 2 becomes mesh index 1.
        if (read.numbers.Add(x, y, z)) {
            const uint32_t index = mesh->AddVertex(x, y, z, false, 0.0001f);
            if (index == kNoIndex) {
                read.reason = kMemoryRanOut;
                mesh->Clear();
                return false;
            }
            if (coloured) std::memcpy(mesh->Vertex(index).colour, record + 12, 3);
        }
        if (i % 5000 == 0) {
            progress.SetPosition(float(i));
            if (progress.PollCancel() == kProgressCancelled) {
                mesh->Clear();
                return false;
            }
        }
    }
    return true;
}

bool ReadTriangles(IBinStream* stream, IProcProgress* progressIn, cMesh* mesh, stRsmRead& read) {
    IProcProgress& progress = progressIn ? *progressIn : SharedNullProgress();
    uint8_t count[8];
    if (!stream->Read(count, 8, nullptr)) return false;
    const uint64_t m = U64(count);
    if (m == 0) return false;
    // Triangles go on from the last position reported. After 12000 vertices that is 10000 of
    // 36000, so 13000 triangles advance it by 2 each.
    const float p0 = progress.GetPosition();
    const float step = (progress.GetRangeLength() - p0) / float(m);
    const uint64_t vertexCount = read.numbers.Count();
    uint8_t record[24];
    for (uint64_t i = 0; i < m; ++i) {
        if (!stream->Read(record, 24, nullptr)) {
            mesh->Clear();
            return false;
        }
        uint32_t v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = uint32_t(U64(record + 8 * k));  // low 32 bits
        // The format does not guard its indices: a triangle naming a vertex that does not
        // exist is left out, and so is one with a corner that is no finite number (counted).
        if (v[0] < vertexCount && v[1] < vertexCount && v[2] < vertexCount) {
            // Translated only after the range check, so MeshIndex is asked only about numbers
            // below Count().
            for (uint32_t& index : v)
                index = read.numbers.MeshIndex(index);
            if (v[0] == kNoIndex || v[1] == kNoIndex || v[2] == kNoIndex) {
                ++read.skippedFacets;
            } else if (!mesh->AddTriangle(v[0], v[1], v[2]) && v[0] != v[1] && v[1] != v[2] &&
                       v[0] != v[2]) {
                // A refused facet with a repeated corner, such as 4, 4, 7, is passed over; only a
                // refusal of three different corners counts as a lack of memory.
                read.reason = kMemoryRanOut;
                mesh->Clear();
                return false;
            }
        }
        if (i % 5000 == 0) {
            progress.SetPosition(p0 + step * float(i));
            if (progress.PollCancel() == kProgressCancelled) return false;
        }
    }
    return true;
}

bool ReadRsm(IBinStream* stream, IProcProgress* progress, cMesh* mesh, stRsmRead& read) {
    if (!stream || !mesh) return false;
    uint8_t header[kRsmHeaderBytes];
    if (!stream->Read(header, sizeof(header), nullptr)) return false;
    uint32_t magic, zero;
    uint16_t version, zero16;
    std::memcpy(&magic, header, 4);
    std::memcpy(&zero, header + 4, 4);
    std::memcpy(&version, header + 8, 2);
    std::memcpy(&zero16, header + 10, 2);
    if (magic != kRsmMagic || zero != 0 || version != 1 || zero16 != 0) return false;
    try {
        // Byte 12 of the header chooses between records of 15 bytes with colour and 12 without; a
        // wrong choice would misplace everything after the first record.
        if (!ReadVertices(stream, progress, mesh, header[12] != 0, read) ||
            !ReadTriangles(stream, progress, mesh, read))
            return false;
    } catch (const std::bad_alloc&) {
        read.reason = kMemoryRanOut;
        mesh->Clear();
        return false;
    }
    mesh->Rebuild();
    return true;
}

}  // namespace

bool ReadRsmVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    stRsmRead read;
    return ReadVertices(stream, progress, mesh, false, read);
}

bool ReadRsmColoredVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    stRsmRead read;
    return ReadVertices(stream, progress, mesh, true, read);
}

bool ReadRsmTriangles(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    stRsmRead read;
    // No vertex block is read here, so the numbering comes from the vertices the mesh already
    // holds, which must be in place before the call.
    read.numbers = cVertexNumbers(mesh ? mesh->GetVertexCount() : 0);
    return ReadTriangles(stream, progress, mesh, read);
}

bool ReadRsmStream(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    stRsmRead read;
    return ReadRsm(stream, progress, mesh, read);
}

bool ReadRsmFile(const std::filesystem::path& path, cMesh* mesh, IProcProgress* progress,
                 stReadProblems* problems) {
    if (!mesh) return false;
    cBigMemoryScope scope;
    cBINFile* file = new cBINFile();
    std::string reason;
    FILE* stream = OpenRegularStream(path, kMaxMeshFileBytes, reason);
    const bool opened = stream != nullptr;
    stRsmRead read;
    if (opened) file->Adopt(stream);
    const bool ok = opened && file->Rewind() && ReadRsm(file, progress, mesh, read);
    file->Destroy();
    // If opening failed, the reason from OpenRegularStream stands; otherwise the read's own
    // replaces it.
    if (opened) reason = read.reason;
    if (problems) {
        if (!ok)
            problems->Add(L"Mesh file", path, reason);
        else if (read.numbers.LeftOut())
            problems->Add(L"Mesh file", path,
                          NonFiniteNote(read.skippedFacets, read.numbers.LeftOut()));
    }
    return ok;
}

}  // namespace meshview
