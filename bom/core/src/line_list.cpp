#include "bom/line_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace bom {
namespace {

// A short list's first block is small; a list edited much soon appends to whole blocks.
constexpr size_t kFirstBlockSize = 4096;
constexpr size_t kBlockSize = size_t{1} << 20;
// Unused text is dropped once it is this large and more than half of all text.
constexpr size_t kCompactionMinimum = 64 * 1024;

void checkLineSize(size_t size) {
    if (size > UINT32_MAX) throw std::length_error("A line of the list is too large.");
}

}  // namespace

LineList::LineList(std::initializer_list<std::string_view> lines) {
    takeCopyOf(lines.size(), [&](size_t i) { return lines.begin()[i]; });
}

LineList::LineList(const std::vector<std::string>& lines) {
    takeCopyOf(lines.size(), [&](size_t i) { return std::string_view(lines[i]); });
}

LineList::LineList(const LineList& other) {
    takeCopyOf(other.size(), [&](size_t i) { return other[i]; });
}

LineList& LineList::operator=(const LineList& other) {
    if (this != &other) takeCopyOf(other.size(), [&](size_t i) { return other[i]; });
    return *this;
}

// The text's blocks move with their owner, so the places stay valid; the list moved from is empty.
LineList::LineList(LineList&& other) noexcept {
    swap(other);
}

LineList& LineList::operator=(LineList&& other) noexcept {
    LineList taken(std::move(other));
    swap(taken);
    return *this;
}

void LineList::swap(LineList& other) noexcept {
    places_.swap(other.places_);
    text_.swap(other.text_);
    blocks_.swap(other.blocks_);
    std::swap(blockUsed_, other.blockUsed_);
    std::swap(blockCapacity_, other.blockCapacity_);
    std::swap(used_, other.used_);
    std::swap(unused_, other.unused_);
}

LineList::~LineList() = default;

std::string_view LineList::at(size_t line) const {
    if (line >= places_.size()) throw std::out_of_range("line of the list");
    return (*this)[line];
}

void LineList::newBlock(size_t size) {
    if (blocks_.size() >= size_t{kAppended} >> kBlockBits)
        throw std::length_error("The list's lines are too large.");
    // Left uninitialised: only the pages written to are taken from the system.
    blocks_.emplace_back(new char[size]);
    blockUsed_ = 0;
    blockCapacity_ = size;
    used_ += size;
    unused_ += size;  // until lines use it
}

LineList::Place LineList::append(std::string_view text) {
    checkLineSize(text.size());
    if (text.empty()) return {};
    // The rest of a full block stays unused; a text larger than a block gets one of its own.
    if (blockCapacity_ - blockUsed_ < text.size())
        newBlock(std::max(text.size(),
                          std::min(kBlockSize, std::max(kFirstBlockSize, 2 * blockCapacity_))));
    // Blocks never move, so `text` may lie in this list (even in the block just filled). A block
    // of its own is only reached at its start, where the text goes.
    const size_t block = blocks_.size() - 1;
    std::memcpy(blocks_.back().get() + blockUsed_, text.data(), text.size());
    const Place place{kAppended | static_cast<uint32_t>(block << kBlockBits | blockUsed_),
                      static_cast<uint32_t>(text.size())};
    blockUsed_ += text.size();
    unused_ -= text.size();
    return place;
}

void LineList::set(size_t line, std::string_view text) {
    if (line >= places_.size()) throw std::out_of_range("line of the list");
    const Place written = append(text);
    unused_ += places_[line].size;
    places_[line] = written;
}

void LineList::push_back(std::string_view text) {
    places_.push_back(append(text));
}

void LineList::insert(size_t line, std::string_view text) {
    if (line > places_.size()) throw std::out_of_range("line of the list");
    const Place written = append(text);
    places_.insert(places_.begin() + static_cast<std::ptrdiff_t>(line), written);
}

void LineList::erase(size_t line) {
    if (line >= places_.size()) throw std::out_of_range("line of the list");
    unused_ += places_[line].size;
    places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(line));
}

void LineList::clear() {
    LineList().swap(*this);
}

void LineList::reserve(size_t lines, size_t textBytes) {
    places_.reserve(lines);
    textBytes = std::min(textBytes, kBlockSize);
    if (textBytes > blockCapacity_ - blockUsed_) newBlock(std::max(kFirstBlockSize, textBytes));
}

void LineList::compactIfWasteful() {
    if (unused_ >= kCompactionMinimum && 2 * unused_ > used_) compact();
}

void LineList::compact() {
    // The copy is made beside the old text, so that a failure leaves the list as it was.
    LineList copy;
    copy.takeCopyOf(size(), [&](size_t i) { return (*this)[i]; });
    swap(copy);
}

template <class LineAt>
void LineList::takeCopyOf(size_t count, LineAt lineAt) {
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += lineAt(i).size();
    if (bytes >= kMaxText) throw std::length_error("The list's lines are too large.");
    std::vector<Place> copied;
    copied.reserve(count);
    std::unique_ptr<char[]> text(bytes ? new char[bytes] : nullptr);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view line = lineAt(i);
        checkLineSize(line.size());
        if (line.empty()) {
            copied.push_back({});
            continue;
        }
        std::memcpy(text.get() + at, line.data(), line.size());
        copied.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(line.size())});
        at += line.size();
    }
    adopt(std::move(text), bytes, std::move(copied));
}

void LineList::adopt(std::unique_ptr<char[]> text, size_t bytes, std::vector<Place> places) {
    if (bytes >= kMaxText) throw std::length_error("The list's text is too large.");
    size_t lineBytes = 0;
    for (const Place& place : places)
        lineBytes += place.size;
    blocks_.clear();
    text_ = std::move(text);
    places_ = std::move(places);
    // The text is full: the next text appended opens a block.
    blockUsed_ = blockCapacity_ = 0;
    used_ = bytes;
    unused_ = bytes - lineBytes;
}

std::vector<std::string> LineList::strings() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::string_view line : *this)
        lines.emplace_back(line);
    return lines;
}

bool LineList::operator==(const LineList& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool LineList::operator==(const std::vector<std::string>& lines) const {
    return std::equal(begin(), end(), lines.begin(), lines.end(),
                      [](std::string_view a, const std::string& b) { return a == b; });
}

}  // namespace bom
