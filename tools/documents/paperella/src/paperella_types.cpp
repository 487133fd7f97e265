/*
 * Turns the start argument, the customer ID and the document type into the enums and yes/no
 * answers that the rest of the dialog branches on.
 */
#include "paperella_types.h"

namespace paperella {

// The comparison is exact, so "blankora" gives Unnamed, which is neither a creating mode nor one
// that takes an existing designation.
Mode modeOf(std::string_view argument1) {
    if (argument1 == "Blankora") return Mode::Blankora;
    if (argument1 == "Twinnel") return Mode::Twinnel;
    if (argument1 == "Keepwise") return Mode::Keepwise;
    if (argument1 == "Mondrel") return Mode::Mondrel;
    if (argument1 == "Quintaro") return Mode::Quintaro;
    return Mode::Unnamed;
}

bool isCreatingMode(Mode mode) {
    return mode == Mode::Blankora || mode == Mode::Twinnel;
}

bool takesExistingDesignation(Mode mode) {
    return mode == Mode::Keepwise || mode == Mode::Mondrel || mode == Mode::Quintaro;
}

bool keepsItsNumber(Mode mode) {
    return mode == Mode::Mondrel || mode == Mode::Quintaro;
}

Edition editionOf(std::string_view customerId) {
    if (customerId == "velmora") return Edition::Velmora;
    if (customerId == "dorventa") return Edition::Dorventa;
    return Edition::Standard;
}

// Both drawing types share list 2, so the result has to index arrays of three, not kDocTypeWords
// with its four entries.
int startUpListOf(DocType type) {
    return type == DocType::Part ? 0 : type == DocType::Product ? 1 : 2;
}

bool isDrawingType(DocType type) {
    return type == DocType::Drawing || type == DocType::DrawingNotAssociated;
}

}  // namespace paperella
