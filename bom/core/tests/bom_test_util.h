#pragma once
// Small export folders for the tests of the build.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bom/build.h"
#include "testing/scratch.h"

namespace bom::test {

// A part record: image;level;qty;mirror;name;;weight;material;density;2D;3D;C;hint;tail
inline std::string part(const std::string& image, int level, const std::string& name,
                        const std::string& weight, const std::string& id,
                        const std::string& mirror = "", const std::string& hint = " ",
                        const std::string& density = "7.85") {
    return image + ";" + std::to_string(level) + ";1;" + mirror + ";" + name + ";;" + weight +
           ";Steel;" + density + ";;;;" + hint + ";[ROW-ID" + id + "]";
}

// A product record; its weight field is left as the export writes it.
inline std::string product(const std::string& image, int level, const std::string& name,
                           const std::string& id, const std::string& weight = "0",
                           const std::string& mirror = "") {
    return image + ";" + std::to_string(level) + ";1;" + mirror + ";" + name + ";" + weight +
           ";;;;;;; ;[*P][ROW-ID" + id + "]";
}

// A zip archive whose directory announces the given sizes for entries of two bytes each: what a
// container bomb tells before any of it is unpacked, in a file of a few hundred bytes.
inline void writeAnnouncingZip(const std::filesystem::path& file,
                               const std::vector<std::pair<std::string, uint32_t>>& entries) {
    std::string zip, directory;
    auto put = [](std::string& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const std::string data("\x03\x00", 2);  // an empty deflate stream
    for (const auto& [name, size] : entries) {
        const auto offset = static_cast<uint32_t>(zip.size());
        for (std::string* to : {&zip, &directory}) {
            const bool central = to == &directory;
            put(*to, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) put(*to, 20, 2);  // made by
            put(*to, 20, 2);               // needed
            put(*to, 0, 2);                // flags
            put(*to, 8, 2);                // deflate
            put(*to, 0, 2);                // time
            put(*to, 0x21, 2);             // 1.1.1980
            put(*to, 0, 4);                // CRC
            put(*to, static_cast<uint32_t>(data.size()), 4);
            put(*to, size, 4);
            put(*to, static_cast<uint32_t>(name.size()), 2);
            put(*to, 0, 2);  // extra field
            if (central) {
                put(*to, 0, 2);  // comment
                put(*to, 0, 2);  // disk
                put(*to, 0, 2);  // internal attributes
                put(*to, 0, 4);  // external attributes
                put(*to, offset, 4);
            }
            *to += name;
        }
        zip += data;
    }
    const auto start = static_cast<uint32_t>(zip.size());
    zip += directory;
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, static_cast<uint32_t>(entries.size()), 2);
    put(zip, static_cast<uint32_t>(entries.size()), 2);
    put(zip, static_cast<uint32_t>(directory.size()), 4);
    put(zip, start, 4);
    put(zip, 0, 2);
    std::ofstream(file, std::ios::binary) << zip;
}

struct Built {
    testing_support::Scratch scratch;
    BomSession session;
    BuildOutcome outcome;

    const BomGrid& grid() const { return session.grid; }
    // Column `column` of every row.
    std::vector<std::string> column(int column) const {
        std::vector<std::string> cells;
        for (size_t r = 0; r < session.grid.rowCount(); ++r)
            cells.emplace_back(session.grid.cell(r, column));
        return cells;
    }
};

inline void buildFolder(Built& built, const std::vector<std::string>& lines, View view,
                        const std::string& customerId, bool hideNoneVolume = false) {
    auto& session = built.session;
    session.folder = built.scratch.path("bom");
    std::filesystem::create_directories(session.folder);
    built.scratch.write("bom/date.vzk", " 01.02.2026 10:11:12\r\n");
    built.scratch.write("bom/creator.vzk", " tester\r\n");
    if (!customerId.empty()) built.scratch.write("bom/customerid.vzk", customerId);
    session.records.lines = lines;
    session.view = view;
    session.hideNoneVolume = hideNoneVolume;
    BuildEnvironment environment;
    environment.userName = "tester";
    built.outcome = build(session, environment);
}

}  // namespace bom::test
