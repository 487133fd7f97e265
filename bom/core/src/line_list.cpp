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
    size_t bytes = 0;
    for (std::string_view line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (std::string_view line : lines)
        push_back(line);
}

LineList::LineList(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (const std::string& line : lines)
        push_back(line);
}

LineList::LineList(const LineList& other) {
    takeCopyOf(other.places_.data(), other.places_.size());
}

LineList& LineList::operator=(const LineList& other) {
    if (this != &other) takeCopyOf(other.places_.data(), other.places_.size());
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
    // Blocks never move, so `text` may lie in this list (even in the block just filled).
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, text.data(), text.size());
    blockUsed_ += text.size();
    unused_ -= text.size();
    return {at, static_cast<uint32_t>(text.size())};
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
    if (textBytes > blockCapacity_ - blockUsed_) newBlock(std::max(kFirstBlockSize, textBytes));
}

void LineList::compactIfWasteful() {
    if (unused_ >= kCompactionMinimum && 2 * unused_ > used_) compact();
}

void LineList::compact() {
    // The copy is made beside the old text, so that a failure leaves the list as it was.
    LineList copy;
    copy.takeCopyOf(places_.data(), places_.size());
    swap(copy);
}

void LineList::takeCopyOf(const Place* places, size_t count) {
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += places[i].size;
    std::vector<Place> copied;
    copied.reserve(count);
    std::unique_ptr<char[]> text(bytes ? new char[bytes] : nullptr);
    char* at = text.get();
    for (size_t i = 0; i < count; ++i) {
        const Place place = places[i];
        if (place.size == 0) {
            copied.push_back({});
            continue;
        }
        std::memcpy(at, place.data, place.size);
        copied.push_back({at, place.size});
        at += place.size;
    }
    adopt(std::move(text), bytes, std::move(copied));
}

void LineList::adopt(std::unique_ptr<char[]> text, size_t bytes, std::vector<Place> places) {
    size_t lineBytes = 0;
    for (const Place& place : places)
        lineBytes += place.size;
    blocks_.clear();
    if (text) blocks_.push_back(std::move(text));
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
