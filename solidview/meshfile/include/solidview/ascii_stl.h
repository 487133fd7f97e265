#pragma once
// The ASCII STL reader of the converters (Meshflip and Meshpress).
//
// It reads lines, not STL grammar: every line that contains "vertex" is a vertex line, else every
// line that contains "normal" is a normal line, and every other line is ignored. The numbers of
// such a line start seven characters after the first letter of the keyword; they are three fields
// separated by blanks (spaces or tabs), each a decimal number (see parseDecimalField).
// Vertex line j becomes vertex j % 3 of facet j / 3; normal line m becomes the normal of facet m.
// The facet count is the number of vertex lines divided by three, rounded down.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "solidview/facet_buffer.h"

namespace solidview {

enum class FieldProblem {
    None,
    NotDecimal,  // not a decimal number at all ("1,5", "nan", "inf", "0x1p3", "3 4")
    OutOfRange,  // a decimal number beyond the float range ("1e400")
};

// One number field as the reader takes it: an optional sign, digits with an optional "." and an
// optional exponent ("-1.5e+002", ".5", "5."), with "." as decimal separator whatever the locale,
// and nothing else around it. A number too small for a float becomes 0 (or the nearest subnormal);
// one too large is refused.
FieldProblem parseDecimalField(std::string_view field, float& value);

// "\"nan\" is not a valid floating point value", or for OutOfRange "... is outside the floating
// point range"; the field shortened and made visible as platform::quotedForMessage does.
std::string fieldProblemMessage(std::string_view field, FieldProblem problem);

struct AsciiStlError {
    size_t line = 0;  // 1-based; 0 when the error is no line's (memory ran out)
    std::string message;
};

struct AsciiStlMesh {
    FacetBuffer facets;  // the complete facets, attribute 0
    size_t vertexLines = 0;
    size_t normalLines = 0;
    size_t facetCount() const { return facets.size(); }
};

struct AsciiStlResult {
    AsciiStlMesh mesh;
    // A number field that does not parse (or is missing), or memory that ran out for the facets
    // ("there is not enough memory for its facets", line 0). The facets are then empty, but
    // mesh.vertexLines still counts every vertex line of the text.
    std::optional<AsciiStlError> error;
};

// `threads` 0 takes the machine's cores (at most 8); large texts are parsed in parallel, with the
// same result as in one go.
AsciiStlResult parseAsciiStl(std::string_view text, unsigned threads = 0);

// The whole text of an input file as 8-bit text: mapped when it can be, with a UTF-8 byte-order
// mark skipped and UTF-16 (by its byte-order mark) turned into UTF-8. Text without a mark is taken
// as it is (the keywords and numbers are ASCII in every 8-bit code page).
class StlText {
public:
    // An input file is read only when it is a regular file of at most this size: an ASCII STL of
    // 16 GiB holds some 60 million facets, more than a part file holds (see kMaxVzk3dBytes).
    static constexpr uint64_t kMaxBytes = uint64_t(16) << 30;

    // nullopt when the file is missing, not a regular file of at most kMaxBytes or cannot be
    // read; the reason in *error. A FIFO or device under the name is not waited for. Throws
    // std::bad_alloc when a text that cannot be mapped cannot be held in memory either.
    static std::optional<StlText> load(const std::filesystem::path& file,
                                       std::string* error = nullptr);

    StlText(StlText&& other) noexcept;
    StlText& operator=(StlText&& other) noexcept;
    StlText(const StlText&) = delete;
    StlText& operator=(const StlText&) = delete;
    ~StlText();

    std::string_view text() const;
    // Gives the memory back early (the text is empty afterwards).
    void release();

private:
    StlText() = default;

    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    std::string owned_;  // the text when it is not mapped
    size_t skip_ = 0;    // a byte-order mark at the start
};

}  // namespace solidview
