#include <cerrno>
#include <cstring>

#include "meshview/formats/file_view.h"
#include "meshview/formats/formats.h"

namespace meshview {

namespace {

constexpr size_t kRsmHeaderBytes = 144;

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
    std::memcpy(&f, &bits, 4);
    return f;
}

bool ReadVertices(IBinStream* stream, IProcProgress* progressIn, cMesh* mesh, bool coloured) {
    IProcProgress& progress = progressIn ? *progressIn : SharedNullProgress();
    mesh->Clear();
    uint8_t count[8];
    if (!stream->Read(count, 8, nullptr)) return false;
    const uint64_t n = U64(count);
    if (n == 0) return false;
    progress.SetRange(0, 3.0f * float(n));
    const size_t recordSize = coloured ? 15 : 12;
    uint8_t record[15];
    for (uint64_t i = 0; i < n; ++i) {
        if (!stream->Read(record, recordSize, nullptr)) {
            mesh->Clear();
            return false;
        }
        uint32_t index =
            mesh->AddVertex(F32(record), F32(record + 4), F32(record + 8), false, 0.0001f);
        if (index == kNoIndex) {
            mesh->Clear();
            return false;
        }
        if (coloured) std::memcpy(mesh->Vertex(index).colour, record + 12, 3);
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

}  // namespace

bool ReadRsmVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    return ReadVertices(stream, progress, mesh, false);
}

bool ReadRsmColoredVertices(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
    return ReadVertices(stream, progress, mesh, true);
}

bool ReadRsmTriangles(IBinStream* stream, IProcProgress* progressIn, cMesh* mesh) {
    IProcProgress& progress = progressIn ? *progressIn : SharedNullProgress();
    uint8_t count[8];
    if (!stream->Read(count, 8, nullptr)) return false;
    const uint64_t m = U64(count);
    if (m == 0) return false;
    const float p0 = progress.GetPosition();
    const float step = (progress.GetRangeLength() - p0) / float(m);
    const uint32_t vertexCount = mesh->GetVertexCount();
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
        // exist is left out.
        if (v[0] < vertexCount && v[1] < vertexCount && v[2] < vertexCount)
            mesh->AddTriangle(v[0], v[1], v[2]);
        if (i % 5000 == 0) {
            progress.SetPosition(p0 + step * float(i));
            if (progress.PollCancel() == kProgressCancelled) return false;
        }
    }
    return true;
}

bool ReadRsmStream(IBinStream* stream, IProcProgress* progress, cMesh* mesh) {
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
    bool ok = header[12] != 0 ? ReadRsmColoredVertices(stream, progress, mesh)
                              : ReadRsmVertices(stream, progress, mesh);
    if (!ok || !ReadRsmTriangles(stream, progress, mesh)) return false;
    mesh->Rebuild();
    return true;
}

bool ReadRsmFile(const std::filesystem::path& path, cMesh* mesh, IProcProgress* progress,
                 stReadProblems* problems) {
    if (!mesh) return false;
    cBigMemoryScope scope;
    cBINFile* file = new cBINFile();
    std::string reason;
    FILE* stream = OpenRegularStream(path, kMaxMeshFileBytes, reason);
    const bool opened = stream != nullptr;
    if (opened) {
        file->Adopt(stream);
        reason = "it is no RSM mesh, or it ends early";
    }
    bool ok = opened && file->Rewind() && ReadRsmStream(file, progress, mesh);
    file->Destroy();
    if (!ok && problems) problems->Add(L"Mesh file", path, reason);
    return ok;
}

}  // namespace meshview
