#pragma once
// Small export folders for the tests of the build.

#include <chrono>
#include <string>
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
