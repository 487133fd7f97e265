#pragma once
// A small material table in the carried table's format, for the lookup tests.

#include <string>
#include <vector>

namespace densilook_test {

// One line of 19 columns: key in 1, designations in 2 and 3, group in 4, state in 8, density in
// 11, remarks in 13.
inline std::string row(const std::string& key, const std::string& group, const std::string& alt2,
                       const std::string& state, const std::string& remark) {
    std::vector<std::string> c(19);
    c[0] = "N";
    c[1] = key;
    c[2] = "D-" + key.substr(6);
    c[3] = alt2;
    c[4] = group;
    c[8] = state;
    c[11] = "7,85";
    c[13] = remark;
    std::string line;
    for (size_t i = 0; i < c.size(); ++i)
        line += (i ? "\t" : "") + c[i];
    return line + "\n";
}

// Titles, field names, the date line, and five materials; "St\xe4hl" is "Stähl" in
// Windows-1252. The first material's remarks name the third material's key; the last one has a
// designation longer than most screens are wide.
inline std::string table() {
    std::string titles, fields;
    for (int i = 0; i < 19; ++i) {
        titles += (i ? "\t" : "") + std::string("Titel") + std::to_string(i);
        fields += (i ? "\t" : "") + std::string("F") + std::to_string(i);
    }
    return titles + "\n" + fields + "\n" + "14.03.2025\tX" + std::string(17, '\t') + "\n" +
           row("QEV111AAAAAA", "St\xe4hl", "Werk 1", "verg\xfctet", "ersetzt QEV111CCCCCC") +
           row("QEV111BBBBBB", "Aluminium", "", "T6", "") +
           row("QEV111CCCCCC", "Kupfer", "Werk 3", "hart", "") +
           row("QEV111ZZZZZZ", "Elastomer", "Werk 9", "vulkanisiert", "") +
           row("QEV111LLLLLL", "Edelstahl nichtrostend austenitisch mit Stickstoff legiert",
               "Brevik Autoteile Werkstoffblatt 4711 Ausgabe 2024 Blatt 3 von 7",
               "l\xf6sungsgegl\xfcht, abgeschreckt, kaltverfestigt und anschlie\xdf"
               "end "
               "spannungsarm gegl\xfcht",
               "");
}

}  // namespace densilook_test
