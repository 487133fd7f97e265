#pragma once
// A list of text lines held as a few large texts and a place (start and size) per line, instead of
// a string per line: a record list of many lines then costs little beyond its text. A list read
// from a file keeps the file's text as it was read (the line breaks stay between the lines).
//
// Which calls invalidate views: a line's text never moves while the list is written. set() and
// insert() append the new text to the list's own text (in blocks that never move), and erase()
// only forgets the place, so a view of any line, the changed or erased one included, keeps its
// text after them. Only clear(), compact(), compactIfWasteful(), an assignment to the list and its
// end free or move text. The owner compacts where it holds no view (after an edit, after a build).
//
// A place is 8 bytes: where the line begins in the list's first text (the text read or compacted,
// less than kMaxText bytes), or, marked, in which block of the text appended since and where in it.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bom {

class LineList {
public:
    // Where a line's text lies: its offset (see textOf()) and size.
    struct Place {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    // A list's first text (the one adopt() takes) is shorter than this.
    static constexpr size_t kMaxText = size_t{1} << 31;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const LineList* list, const Place* at) : list_(list), at_(at) {}
        std::string_view operator*() const { return list_->viewOf(*at_); }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(list_, at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(list_, at_--); }
        const_iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return a.at_ - b.at_;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        auto operator<=>(const const_iterator& other) const { return at_ <=> other.at_; }

    private:
        const LineList* list_ = nullptr;
        const Place* at_ = nullptr;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = size_t;

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    LineList(const std::vector<std::string>& lines);
    // A copy holds its lines' text in one block, without what the original no longer uses.
    LineList(const LineList& other);
    LineList& operator=(const LineList& other);
    LineList(LineList&& other) noexcept;
    LineList& operator=(LineList&& other) noexcept;
    ~LineList();
    void swap(LineList& other) noexcept;

    size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::string_view operator[](size_t line) const { return viewOf(places_[line]); }
    // Throws std::out_of_range past the last line.
    std::string_view at(size_t line) const;
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, places_.data()); }
    const_iterator end() const { return const_iterator(this, places_.data() + places_.size()); }

    // The text may be a view of this list. A line longer than a place can tell (4 GiB) is refused
    // with std::length_error, as is text appended beyond what the places reach (2 GiB before the
    // list is compacted).
    void set(size_t line, std::string_view text);  // std::out_of_range past the last line
    void push_back(std::string_view text);
    void insert(size_t line, std::string_view text);  // before `line`; size() appends
    void erase(size_t line);                          // std::out_of_range past the last line
    // Erases every line from `from` on for which erase(text) is true, keeping the others in
    // order, in one pass. Returns how many went.
    template <class Predicate>
    size_t eraseIf(size_t from, Predicate erase);
    void clear();
    // Room for `lines` lines and `textBytes` bytes of new text (up to a block's), so that filling
    // grows nothing in steps.
    void reserve(size_t lines, size_t textBytes = 0);

    // The text again without what no line uses, in one block.
    void compact();
    // The same once the unused text is large (64 KiB or more) and more than half of all text.
    void compactIfWasteful();
    // Bytes of text no line uses (replaced or erased lines, line breaks of a read file), and of
    // all text held.
    size_t unusedBytes() const { return unused_; }
    size_t textBytes() const { return used_; }

    // Takes over `text` of `bytes` bytes (less than kMaxText, else std::length_error) with lines
    // at `places`, their offsets in it: the lines of a file as read, without a copy.
    void adopt(std::unique_ptr<char[]> text, size_t bytes, std::vector<Place> places);

    std::vector<std::string> strings() const;
    bool operator==(const LineList& other) const;
    bool operator==(const std::vector<std::string>& lines) const;

private:
    // In Place::offset: the text lies in blocks_, the block's index and the offset in it below.
    static constexpr uint32_t kAppended = 1u << 31;
    static constexpr int kBlockBits = 20;
    static constexpr uint32_t kInBlock = (1u << kBlockBits) - 1;

    std::string_view viewOf(Place place) const {
        if (!(place.offset & kAppended)) return {text_.get() + place.offset, place.size};
        const uint32_t at = place.offset & ~kAppended;
        return {blocks_[at >> kBlockBits].get() + (at & kInBlock), place.size};
    }
    // Copies text into the list's own text and returns where it lies.
    Place append(std::string_view text);
    void newBlock(size_t size);
    // The `count` lines `lineAt(i)` gives (which may be views of this list) as the only text of
    // this list.
    template <class LineAt>
    void takeCopyOf(size_t count, LineAt lineAt);

    std::vector<Place> places_;
    std::unique_ptr<char[]> text_;                 // the text read or compacted
    std::vector<std::unique_ptr<char[]>> blocks_;  // the text appended since
    size_t blockUsed_ = 0;                         // bytes used in the block appended to
    size_t blockCapacity_ = 0;                     // its size (0: none is open for appending)
    size_t used_ = 0;                              // bytes of text held
    size_t unused_ = 0;                            // of them, bytes no line points at
};

template <class Predicate>
size_t LineList::eraseIf(size_t from, Predicate erase) {
    if (from >= places_.size()) return 0;
    const auto kept = std::remove_if(places_.begin() + static_cast<std::ptrdiff_t>(from),
                                     places_.end(), [&](const Place& place) {
                                         if (!erase(viewOf(place))) return false;
                                         unused_ += place.size;
                                         return true;
                                     });
    const size_t erased = static_cast<size_t>(places_.end() - kept);
    places_.erase(kept, places_.end());
    return erased;
}

// Read access to lines held either as a LineList or as strings, for the code that reads a record
// list of either kind. It refers to the list, which must outlive it.
class LinesView {
public:
    LinesView(const LineList& lines) : list_(&lines) {}
    LinesView(const std::vector<std::string>& lines) : strings_(&lines) {}

    size_t size() const { return list_ ? list_->size() : strings_->size(); }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t line) const {
        return list_ ? (*list_)[line] : std::string_view((*strings_)[line]);
    }

private:
    const LineList* list_ = nullptr;
    const std::vector<std::string>* strings_ = nullptr;
};

}  // namespace bom
