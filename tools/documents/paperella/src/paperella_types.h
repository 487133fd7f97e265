#pragma once
// What Paperella is started for (the mode, argument 1), the customer's edition and the document
// types of the designation dialog.

#include <array>
#include <string>
#include <string_view>

namespace paperella {

// Creating modes are Blankora and Twinnel; Keepwise, Mondrel and Quintaro take the existing
// designation as argument 2. Any other argument 1 (the empty one too) is an unnamed mode.
enum class Mode { Blankora, Twinnel, Keepwise, Mondrel, Quintaro, Unnamed };

Mode modeOf(std::string_view argument1);
bool isCreatingMode(Mode mode);
// Keepwise, Mondrel and Quintaro: argument 2 is the existing designation, the document type is
// not handled and the project folder is not chosen.
bool takesExistingDesignation(Mode mode);
// Mondrel and Quintaro rename or version a document that keeps its number: its number box is
// locked, and no number is handed out for it.
bool keepsItsNumber(Mode mode);

// The customer edition, chosen by the product root's CustomerID (compared exactly).
enum class Edition { Standard, Velmora, Dorventa };
Edition editionOf(std::string_view customerId);

// Index in the document-type box and the value DocumentType.
enum class DocType { Part = 0, Product = 1, Drawing = 2, DrawingNotAssociated = 3 };
inline constexpr std::array<const char*, 4> kDocTypeWords = {"Part", "Product", "Drawing",
                                                             "Drawing not associated"};
// Part 0, Product 1, both drawing types 2: the start-up list (and its remembered index).
int startUpListOf(DocType type);
bool isDrawingType(DocType type);

// The customer's pre-number codes. The customers' real codes are not part of this program's
// sources: these are placeholders of the same form until they are filled in. Velmora's list is
// "VLM" and three codes (the second has a document list of its own); Dorventa's three codes are
// offered in its pre-number box, the first being the default.
inline constexpr std::array<const char*, 4> kVelmoraPreNumbers = {"VLM", "VLS", "VLT", "VLW"};
inline constexpr std::array<const char*, 3> kDorventaPreNumbers = {"DV100", "DV200", "DV300"};

}  // namespace paperella
