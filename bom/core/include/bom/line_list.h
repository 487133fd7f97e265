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
    // Where a line's text lies. Packed to 12 bytes: a list holds one per line.
#pragma pack(push, 4)
    struct Place {
        const char* data = nullptr;
        uint32_t size = 0;
    };
#pragma pack(pop)

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        explicit const_iterator(const Place* at) : at_(at) {}
        std::string_view operator*() const { return {at_->data, at_->size}; }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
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
        bool operator==(const const_iterator&) const = default;
        auto operator<=>(const const_iterator&) const = default;

    private:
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

    size_t size() const {
        return places_.size();
    }
    bool empty() const {
        return places_.empty();
    }
    std::string_view operator[](size_t line) const {
        const Place place = places_[line];
        return {place.data, place.size};
    }
    // Throws std::out_of_range past the last line.
    std::string_view at(size_t line) const;
    std::string_view front() const {
        return (*this)[0];
    }
    std::string_view back() const {
        return (*this)[size() - 1];
    }
    const_iterator begin() const {
        return const_iterator(places_.data());
    }
    const_iterator end() const {
        return const_iterator(places_.data() + places_.size());
    }

    // The text may be a view of this list. A line longer than a place can tell (4 GiB) is refused
    // with std::length_error; the text held in all has no limit of its own.
    void set(size_t line, std::string_view text);  // std::out_of_range past the last line
    void push_back(std::string_view text);
    void insert(size_t line, std::string_view text);  // before `line`; size() appends
    void erase(size_t line);                          // std::out_of_range past the last line
    void clear();
    // Room for `lines` lines and `textBytes` bytes of new text, so that filling grows nothing in
    // steps.
    void reserve(size_t lines, size_t textBytes = 0);

    // The text again without what no line uses, in one block.
    void compact();
    // The same once the unused text is large (64 KiB or more) and more than half of all text.
    void compactIfWasteful();
    // Bytes of text no line uses (replaced or erased lines, line breaks of a read file), and of
    // all text held.
    size_t unusedBytes() const {
        return unused_;
    }
    size_t textBytes() const {
        return used_;
    }

    // Takes over `text` of `bytes` bytes with lines at `places`, which point into it: the lines
    // of a file as read, without a copy.
    void adopt(std::unique_ptr<char[]> text, size_t bytes, std::vector<Place> places);

    std::vector<std::string> strings() const;
    bool operator==(const LineList& other) const;
    bool operator==(const std::vector<std::string>& lines) const;

private:
    // Copies text into the list's own text and returns where it lies.
    Place append(std::string_view text);
    void newBlock(size_t size);
    // The lines at `places` (which may point into this list) as the only text of this list.
    void takeCopyOf(const Place* places, size_t count);

    std::vector<Place> places_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = 0;      // bytes used in the block appended to
    size_t blockCapacity_ = 0;  // its size (0: none is open for appending)
    size_t used_ = 0;           // bytes of text held
    size_t unused_ = 0;         // of them, bytes no line points at
};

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
