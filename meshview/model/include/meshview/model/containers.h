/*
 * Keeps elements and nodes at fixed addresses while the containers grow, so plain pointers to them
 * can be held. The array draws its chunks from slabs and gives them back in the opposite order.
 * The list and the tree each own an allocator that cuts nodes from linked blocks and recycles
 * freed ones. Clearing either drops those blocks whole, which ends the life of every node pointer
 * taken before. Growth and insertion report lack of memory as false or a null node, but the tree
 * throws when it gets no sentinel. Nothing here locks, so callers must serialise changes.
 */
#pragma once
// The containers that carry the mesh model: the chunked array (elements never move), the chunk
// allocator for list and tree nodes, the doubly linked list and the red-black tree with a
// sentinel node.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "meshview/model/big_memory.h"
#include "meshview/model/parallel.h"

namespace meshview {

// Elements in chunks of 1024; element i lives in chunk i >> 10 at position i & 1023. Growing
// never moves an element. Allocation failures leave the array as it was and report false.
// Small arrays take each chunk from the heap; large ones take their chunks from big blocks
// (see big_memory.h) and prepare new chunks on all cores.
template <class E>
class tChunkArray {
    // Chunks go back as raw memory without any destructor call, so an element must not need one.
    static_assert(std::is_trivially_destructible_v<E>);

public:
    // Element 5000, for example, lies in chunk 5000 >> 10 = 4 at position 5000 & 1023 = 904.
    static constexpr uint32_t kShift = 10;
    static constexpr uint32_t kChunk = 1u << kShift;

    tChunkArray() = default;
    tChunkArray(const tChunkArray&) = delete;
    tChunkArray& operator=(const tChunkArray&) = delete;
    ~tChunkArray() { Reserve(0); }

    // n = 0 frees everything; otherwise exactly ceil(n / 1024) chunks are kept. New chunks hold
    // default elements (zero bytes with zeroFill), or nothing defined when `prepare` is false
    // and the caller writes every element itself.
    bool Reserve(size_t n, bool zeroFill = false, bool prepare = true) {
        // Rounds up: 1024 elements need one chunk, 1025 need two. Zero is handled apart because n
        // - 1 would wrap around.
        size_t wanted = n == 0 ? 0 : ((n - 1) >> kShift) + 1;
        if (wanted == chunkCount_) return true;
        if (wanted < chunkCount_) {
            if (wanted == 0) {
                chunks_.reset();
            } else {
                // The shorter table only saves memory. Without it the old, longer table stays in
                // use, so shrinking succeeds even when this allocation fails.
                std::unique_ptr<E*[]> table(new (std::nothrow) E*[wanted]);
                if (table) {
                    std::copy(chunks_.get(), chunks_.get() + wanted, table.get());
                    chunks_ = std::move(table);
                }
            }
            for (size_t i = wanted; i < chunkCount_; ++i)
                ReleaseLastChunk();
            chunkCount_ = wanted;
            // Elements in the released chunks are gone, so the count must not reach past what is
            // left.
            if (count_ > Capacity()) count_ = Capacity();
            return true;
        }
        // The new table is filled beside the old one, and chunks_ and chunkCount_ change only at
        // the end. That is what leaves the array intact on failure.
        std::unique_ptr<E*[]> table(new (std::nothrow) E*[wanted]);
        if (!table) return false;
        if (chunkCount_) std::copy(chunks_.get(), chunks_.get() + chunkCount_, table.get());
        const size_t need = wanted - chunkCount_;
        for (size_t made = 0; made < need; ++made) {
            // Passing the number still missing lets one big block cover the whole rest: growing
            // from empty to 100000 elements takes 98 chunks from a single block.
            E* chunk = TakeChunk(need - made);
            if (!chunk) {
                // The chunks made in this call are the newest ones, so releasing from the end
                // gives back exactly those.
                for (size_t i = 0; i < made; ++i)
                    ReleaseLastChunk();
                return false;
            }
            table[chunkCount_ + made] = chunk;
        }
        // Each range writes only to its own chunks and merely reads the table, so ranges can run
        // side by side without a lock.
        auto prepareChunks = [&](size_t begin, size_t end, unsigned) {
            for (size_t c = begin; c < end; ++c) {
                E* chunk = table[chunkCount_ + c];
                if (zeroFill) {
                    // The test on zeroFill happens at run time, so this condition binds every E
                    // for which Reserve is compiled, even if no caller asks for zero bytes.
                    static_assert(std::is_trivially_copyable_v<E>);
                    std::memset(static_cast<void*>(chunk), 0, sizeof(E) * kChunk);
                } else {
                    for (uint32_t i = 0; i < kChunk; ++i)
                        new (chunk + i) E();
                }
            }
        };
        if (prepare) ParallelFor(need, prepareChunks, kSlabChunks);
        // Must follow the preparation, because prepareChunks reaches the chunks through the local
        // table.
        chunks_ = std::move(table);
        chunkCount_ = wanted;
        return true;
    }

    bool PushBack(const E& element) {
        // Grows by one chunk at a time. `element` may refer into this array, since growing leaves
        // existing elements where they are.
        if (count_ >= Capacity() && !Reserve(count_ + 1)) return false;
        (*this)[count_++] = element;
        return true;
    }

    // Sets the count, allocating the chunks needed; new elements hold their default values
    // unless the caller, which then writes every new element, asks for no preparation.
    bool Resize(size_t n, bool prepare = true) {
        if (n > Capacity() && !Reserve(n, false, prepare)) return false;
        count_ = n;
        return true;
    }

    // Drops the last element and frees a chunk that no longer holds any element.
    void PopBack() {
        if (count_ == 0) return;
        --count_;
        // Reserve keeps only what the count needs, so capacity reserved in advance goes too: with
        // 5 chunks reserved and 10 elements, one PopBack leaves a single chunk.
        Reserve(count_);
    }

    void Clear() {
        Reserve(0);
        count_ = 0;
    }

    // Takes over the other's chunks; the other is left empty.
    void TakeFrom(tChunkArray& other) {
        // Without this test, Clear would free the very chunks that are to be taken over.
        if (this == &other) return;
        Clear();
        chunks_ = std::move(other.chunks_);
        chunkCount_ = std::exchange(other.chunkCount_, 0);
        count_ = std::exchange(other.count_, 0);
        // The slabs own the memory behind the chunk table, so both must change hands together,
        // along with usedInLast_.
        slabs_ = std::move(other.slabs_);
        other.slabs_.clear();
        usedInLast_ = std::exchange(other.usedInLast_, 0);
    }

    // No range check: i must lie below Capacity().
    E& operator[](size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    const E& operator[](size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }

    size_t Count() const { return count_; }
    size_t Capacity() const { return chunkCount_ * kChunk; }
    size_t ChunkCount() const { return chunkCount_; }
    E* Chunk(size_t i) { return chunks_[i]; }

    template <class F>
    void ForEach(F&& f) {
        // Visits the used part only: 2500 elements are walked as 1024, 1024 and 452, and spare
        // chunks are skipped.
        for (size_t c = 0; c * kChunk < count_; ++c) {
            E* chunk = chunks_[c];
            size_t n = std::min<size_t>(kChunk, count_ - c * kChunk);
            for (size_t i = 0; i < n; ++i)
                f(chunk[i]);
        }
    }

private:
    static constexpr size_t kSlabChunks = 64;  // chunks per big block, at least

    // One allocation holding one or more chunks in a row. `big` records which allocator it came
    // from, because it must go back to the same one.
    struct Slab {
        E* base;
        size_t chunks;
        bool big;
    };

    // The next chunk's memory, from the last block or a new one sized for `need` chunks.
    E* TakeChunk(size_t need) {
        // A new slab is started only when the last one is used up, so every slab before the last
        // is full.
        if (slabs_.empty() || usedInLast_ == slabs_.back().chunks) {
            // chunkCount_ still has its old value while Reserve runs. With growth by single
            // chunks, each small chunk counts twice, as a chunk and as a slab: after 32 of them
            // the sum is 64, and the 33rd chunk opens a big block of 64.
            bool big = chunkCount_ + slabs_.size() >= kSlabChunks || need >= kSlabChunks;
            size_t chunks = big ? std::max(need, kSlabChunks) : 1;
            void* memory = big ? AllocateBig(chunks * kChunk * sizeof(E))
                               : ::operator new(kChunk * sizeof(E), std::nothrow);
            if (!memory) return nullptr;
            slabs_.push_back({static_cast<E*>(memory), chunks, big});
            usedInLast_ = 0;
        }
        return slabs_.back().base + kChunk * usedInLast_++;
    }
    void ReleaseLastChunk() {
        if (slabs_.empty()) return;
        // A slab is freed only with its last used chunk. Until then the chunk just becomes
        // available to TakeChunk again.
        if (--usedInLast_ > 0) return;
        Slab slab = slabs_.back();
        slabs_.pop_back();
        if (slab.big)
            FreeBig(slab.base, slab.chunks * kChunk * sizeof(E));
        else
            ::operator delete(static_cast<void*>(slab.base));
        // The slab that is now last was full when its successor was started, so its used count is
        // its whole size.
        usedInLast_ = slabs_.empty() ? 0 : slabs_.back().chunks;
    }

    // Holds addresses only. The memory they point to belongs to slabs_.
    std::unique_ptr<E*[]> chunks_;
    size_t chunkCount_ = 0;
    size_t count_ = 0;
    std::vector<Slab> slabs_;
    // Chunks handed out from the last slab; zero only when there are no slabs.
    size_t usedInLast_ = 0;
};

// Hands out nodes from blocks of N; freed nodes go to a free list and back to the system only
// with the whole allocator. The free list never runs dry between two allocations.
template <class Node, size_t N = 1024>
class tListChunkAllocator {
public:
    // A free node stores the link to the next free node in its own first bytes, so it must have
    // room for a pointer.
    static_assert(sizeof(Node) >= sizeof(void*));
    // Links are written over the node's bytes with memcpy, which the language allows only for such
    // types.
    static_assert(std::is_trivially_copyable_v<Node>);

    tListChunkAllocator() = default;
    tListChunkAllocator(const tListChunkAllocator&) = delete;
    tListChunkAllocator& operator=(const tListChunkAllocator&) = delete;
    ~tListChunkAllocator() { DestroyAll(); }

    // A default-initialised node, or none when no memory is left.
    Node* AllocNode() {
        // Only a new or destroyed allocator has no block. Once there is one, freeHead_ is never
        // null.
        if (!first_) {
            Block* block = NewBlock();
            if (!block) return nullptr;
            first_ = last_ = block;
            freeHead_ = &block->nodes[0];
        }
        Node* node = freeHead_;
        // The link has to be read before the node is reset below, which overwrites it.
        Node* next = NextOf(node);
        // This is the last free node, so a new block is added before it is handed out: with N =
        // 1024 and nothing freed, the 1024th allocation does this. If that fails, the node stays
        // on the list and nothing has changed.
        if (!next) {
            Block* block = NewBlock();
            if (!block) return nullptr;
            block->previous = last_;
            last_->next = block;
            last_ = block;
            next = &block->nodes[0];
        }
        freeHead_ = next;
        *node = Node{};
        return node;
    }

    // The node must come from this allocator and must not be free already, or the list would run
    // in a circle. Its first bytes are overwritten at once, so read what you need from it
    // beforehand. The node freed last is handed out first.
    void FreeNode(Node* node) {
        if (!node) return;
        SetNext(node, freeHead_);
        freeHead_ = node;
    }

    // Ends the life of all nodes, whether freed or still in use. The allocator can be used again
    // and starts with a new block.
    void DestroyAll() {
        while (first_) {
            Block* next = first_->next;
            delete first_;
            first_ = next;
        }
        last_ = nullptr;
        freeHead_ = nullptr;
    }

    size_t BlockCount() const {
        size_t n = 0;
        for (Block* b = first_; b; b = b->next)
            ++n;
        return n;
    }

private:
    struct Block {
        Node nodes[N];
        Block* next = nullptr;
        Block* previous = nullptr;
    };

    static Node* NextOf(Node* node) {
        Node* next;
        std::memcpy(&next, static_cast<void*>(node), sizeof(next));
        return next;
    }
    static void SetNext(Node* node, Node* next) {
        std::memcpy(static_cast<void*>(node), &next, sizeof(next));
    }
    Block* NewBlock() {
        Block* block = new (std::nothrow) Block();
        if (!block) return nullptr;
        // Chains the nodes in address order; the null link at the end is what tells AllocNode that
        // the list is about to run out.
        for (size_t i = 0; i < N; ++i)
            SetNext(&block->nodes[i], i + 1 < N ? &block->nodes[i + 1] : nullptr);
        return block;
    }

    Block* first_ = nullptr;
    Block* last_ = nullptr;
    Node* freeHead_ = nullptr;
};

template <class V>
struct tDLLNode {
    tDLLNode* next = nullptr;
    tDLLNode* previous = nullptr;
    V value{};
};

template <class V, size_t N = 64>
class tDoubleLinkList {
public:
    using Node = tDLLNode<V>;

    // In an empty list last_ is null, and inserting in front of nothing makes the new node both
    // first and last.
    Node* PushBack(const V& value) { return InsertAfter(last_, value, last_ == nullptr); }

    // After `node`, or in front of the first node when `node` is none.
    Node* InsertAfter(Node* node, const V& value) { return InsertAfter(node, value, false); }

    // Unlinks the node and returns the one that followed it.
    Node* Unlink(Node* node) {
        // Read before FreeNode writes its own link into the node. To remove while walking, go on
        // with the node returned, not with the old one.
        Node* next = node->next;
        if (node->previous)
            node->previous->next = node->next;
        else
            first_ = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            last_ = node->previous;
        --count_;
        allocator_.FreeNode(node);
        return next;
    }

    void Clear() {
        allocator_.DestroyAll();
        count_ = 0;
        first_ = last_ = nullptr;
    }

    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    size_t Count() const { return count_; }

private:
    Node* InsertAfter(Node* node, const V& value, bool asOnly) {
        Node* fresh = allocator_.AllocNode();
        // Nothing has been linked yet, so a failed allocation leaves the list as it was.
        if (!fresh) return nullptr;
        fresh->value = value;
        if (node) {
            fresh->previous = node;
            fresh->next = node->next;
            if (node->next)
                node->next->previous = fresh;
            else
                last_ = fresh;
            node->next = fresh;
        } else {
            fresh->next = first_;
            if (first_)
                first_->previous = fresh;
            else
                last_ = fresh;
            first_ = fresh;
        }
        ++count_;
        return fresh;
    }

    tListChunkAllocator<Node, N> allocator_;
    size_t count_ = 0;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

template <class Entry>
struct cRBNode {
    // Must be trivially copyable, since the allocator demands that of the whole node. Inside a
    // tree the three links point to the sentinel, not to null, where there is no neighbour.
    Entry entry{};
    uint8_t colour = 1;  // 0 red, 1 black
    cRBNode* parent = nullptr;
    cRBNode* left = nullptr;
    cRBNode* right = nullptr;
};

// A red-black tree with a sentinel standing for every missing child or parent. `Compare` is a
// three-way comparison: Compare(key, nodeEntry) < 0 when the key goes left.
template <class Entry, class Compare>
class cRBTree {
public:
    using Node = cRBNode<Entry>;

    explicit cRBTree(Compare compare = Compare()) : compare_(compare) { MakeSentinel(); }
    cRBTree(const cRBTree&) = delete;
    cRBTree& operator=(const cRBTree&) = delete;

    // (node, inserted); node is none when memory ran out.
    std::pair<Node*, bool> InsertUnique(const Entry& entry) {
        Node* parent = nil_;
        Node* at = root_;
        int side = 0;
        while (at != nil_) {
            side = compare_(entry, at->entry);
            // A duplicate returns the node already there with its entry unchanged, before any
            // memory is taken. LastInserted() is not affected.
            if (side == 0) return {at, false};
            parent = at;
            at = side < 0 ? at->left : at->right;
        }
        Node* node = allocator_.AllocNode();
        if (!node) return {nullptr, false};
        node->entry = entry;
        // A red node leaves the number of black nodes on every path as it was, so the only rule
        // that can break is that a red node has no red parent. InsertFixup restores that.
        node->colour = 0;
        node->parent = parent;
        node->left = node->right = nil_;
        // `side` still holds the comparison with `parent`, the last node visited, and so names the
        // free place below it.
        if (parent == nil_)
            root_ = node;
        else if (side < 0)
            parent->left = node;
        else
            parent->right = node;
        ++count_;
        InsertFixup(node);
        lastInserted_ = node;
        return {node, true};
    }

    template <class Key>
    Node* Find(const Key& key) const {
        return Find(key, compare_);
    }
    // Descends by another comparison that agrees with the tree's order.
    template <class Key, class Other>
    Node* Find(const Key& key, Other&& compare) const {
        Node* at = root_;
        while (at != nil_) {
            int side = compare(key, at->entry);
            if (side == 0) return at;
            at = side < 0 ? at->left : at->right;
        }
        return nullptr;
    }

    // The first node (in order) for which `before(entry)` is false; `before` must be true for a
    // prefix of the order. None when there is no such node.
    template <class Before>
    Node* LowerBound(Before&& before) const {
        // Each node that fails `before` is a candidate, and the search goes left for an earlier
        // one. With 10, 20, 30, 40 and "below 25", 20 sends it right, 30 is noted, nothing lies to
        // its left, and 30 is returned.
        Node* at = root_;
        Node* found = nullptr;
        while (at != nil_) {
            if (before(at->entry)) {
                at = at->right;
            } else {
                found = at;
                at = at->left;
            }
        }
        return found;
    }

    Node* Minimum() const { return root_ == nil_ ? nullptr : MinimumBelow(root_); }
    Node* Next(Node* node) const {
        if (node->right != nil_) return MinimumBelow(node->right);
        Node* parent = node->parent;
        // Climbs as long as it comes from a right child, since those parents precede the node.
        // Reaching the sentinel means the node was the last.
        while (parent != nil_ && node == parent->right) {
            node = parent;
            parent = parent->parent;
        }
        return parent == nil_ ? nullptr : parent;
    }

    void Erase(Node* z) {
        // y is the node that really leaves the tree: z itself if it lacks a child, otherwise its
        // successor, which has no left child.
        Node* y = (z->left == nil_ || z->right == nil_) ? z : MinimumBelow(z->right);
        Node* x = y->left != nil_ ? y->left : y->right;
        // Done even when x is the sentinel, because EraseFixup climbs from x through this link.
        x->parent = y->parent;
        if (y->parent == nil_)
            root_ = x;
        else if (y == y->parent->left)
            y->parent->left = x;
        else
            y->parent->right = x;
        // The successor's entry moves into z and its own node is freed. Pointers to the
        // successor's node therefore die, while z lives on with the next entry: erasing 2 from 1,
        // 2, 3, 4 with 2 at the root and 3 above 4 leaves 3 in the root node.
        if (y != z) z->entry = y->entry;
        if (y->colour == 1) EraseFixup(x);
        nil_->parent = nil_;
        // y is freed and z may now carry another entry, so neither may still count as the node
        // inserted last.
        if (lastInserted_ == y || lastInserted_ == z) lastInserted_ = nullptr;
        allocator_.FreeNode(y);
        --count_;
    }

    void Clear() {
        // The sentinel lives in the same blocks as the other nodes and goes with them, so a new
        // one must be made.
        allocator_.DestroyAll();
        MakeSentinel();
    }

    size_t Count() const { return count_; }
    Node* Root() const { return root_ == nil_ ? nullptr : root_; }
    // For code that follows the links of a node itself: they end at the sentinel, whereas Root,
    // Find and Next return null.
    bool IsSentinel(const Node* node) const { return node == nil_; }
    Node* LastInserted() const { return lastInserted_; }

    // Zero for an empty tree. The recursion stays shallow, as a red-black tree of n nodes is at
    // most 2 * log2(n + 1) high.
    size_t Height() const { return HeightBelow(root_); }

private:
    void MakeSentinel() {
        nil_ = allocator_.AllocNode();
        if (!nil_) throw std::bad_alloc();
        nil_->colour = 1;
        // Linked to itself and black, the sentinel can be read like any node, so the fixups need
        // no null tests for a missing uncle or nephew.
        nil_->parent = nil_->left = nil_->right = nil_;
        root_ = nil_;
        count_ = 0;
        lastInserted_ = nullptr;
    }
    Node* MinimumBelow(Node* node) const {
        while (node->left != nil_)
            node = node->left;
        return node;
    }
    size_t HeightBelow(Node* node) const {
        return node == nil_ ? 0 : 1 + std::max(HeightBelow(node->left), HeightBelow(node->right));
    }
    // x must have a right child, which takes its place; the order of the entries stays the same.
    void RotateLeft(Node* x) {
        Node* y = x->right;
        x->right = y->left;
        // The sentinel is left out on purpose: during EraseFixup its parent link may be the way up
        // from x and must not be overwritten.
        if (y->left != nil_) y->left->parent = x;
        y->parent = x->parent;
        if (x->parent == nil_)
            root_ = y;
        else if (x == x->parent->left)
            x->parent->left = y;
        else
            x->parent->right = y;
        y->left = x;
        x->parent = y;
    }
    void RotateRight(Node* x) {
        Node* y = x->left;
        x->left = y->right;
        if (y->right != nil_) y->right->parent = x;
        y->parent = x->parent;
        if (x->parent == nil_)
            root_ = y;
        else if (x == x->parent->right)
            x->parent->right = y;
        else
            x->parent->left = y;
        y->right = x;
        x->parent = y;
    }
    void InsertFixup(Node* x) {
        // A red parent is never the root, as the root is black, so the grandparent is a real node.
        while (x != root_ && x->parent->colour == 0) {
            Node* grand = x->parent->parent;
            if (x->parent == grand->left) {
                Node* uncle = grand->right;
                // With a red uncle, recolouring is enough, but the grandparent may now clash with
                // its own parent, so the loop goes on from there. Adding 4 to a black 2 with red
                // children 1 and 3 blackens 1 and 3, and the root is set back to black at the end.
                if (uncle->colour == 0) {
                    x->parent->colour = 1;
                    uncle->colour = 1;
                    grand->colour = 0;
                    x = grand;
                } else {
                    // An inner grandchild is first turned into an outer one, so that the rotation
                    // at the grandparent puts the middle entry on top.
                    if (x == x->parent->right) {
                        x = x->parent;
                        RotateLeft(x);
                    }
                    x->parent->colour = 1;
                    x->parent->parent->colour = 0;
                    RotateRight(x->parent->parent);
                }
            } else {
                Node* uncle = grand->left;
                if (uncle->colour == 0) {
                    x->parent->colour = 1;
                    uncle->colour = 1;
                    grand->colour = 0;
                    x = grand;
                } else {
                    if (x == x->parent->left) {
                        x = x->parent;
                        RotateRight(x);
                    }
                    x->parent->colour = 1;
                    x->parent->parent->colour = 0;
                    // Inserting 1, 2, 3 in turn ends here: 2 becomes black, 1 red, and the
                    // rotation lifts 2 above 1 and 3.
                    RotateLeft(x->parent->parent);
                }
            }
        }
        root_->colour = 1;
    }
    // Paths through x are one black node short. A red x just turns black at the end; otherwise the
    // shortage is moved up or settled by rotations. The sibling w is always a real node, since its
    // side has the black node that x lacks.
    void EraseFixup(Node* x) {
        while (x != root_ && x->colour == 1) {
            if (x == x->parent->left) {
                Node* w = x->parent->right;
                // A red sibling is rotated above the parent, which gives x a black sibling for the
                // cases below.
                if (w->colour == 0) {
                    w->colour = 1;
                    x->parent->colour = 0;
                    RotateLeft(x->parent);
                    w = x->parent->right;
                }
                // Making w red shortens its side as well, so the shortage passes to the parent. If
                // that is red, the loop stops and the last line blackens it.
                if (w->left->colour == 1 && w->right->colour == 1) {
                    w->colour = 0;
                    x = x->parent;
                } else {
                    // The last rotation needs a red child of w on the side away from x, so a red
                    // near child is rotated there first.
                    if (w->right->colour == 1) {
                        w->left->colour = 1;
                        w->colour = 0;
                        RotateRight(w);
                        w = x->parent->right;
                    }
                    w->colour = x->parent->colour;
                    x->parent->colour = 1;
                    w->right->colour = 1;
                    RotateLeft(x->parent);
                    // The shortage is settled, and moving x to the root ends the loop.
                    x = root_;
                }
            } else {
                Node* w = x->parent->left;
                if (w->colour == 0) {
                    w->colour = 1;
                    x->parent->colour = 0;
                    RotateRight(x->parent);
                    w = x->parent->left;
                }
                if (w->right->colour == 1 && w->left->colour == 1) {
                    w->colour = 0;
                    x = x->parent;
                } else {
                    if (w->left->colour == 1) {
                        w->right->colour = 1;
                        w->colour = 0;
                        RotateLeft(w);
                        w = x->parent->left;
                    }
                    w->colour = x->parent->colour;
                    x->parent->colour = 1;
                    w->left->colour = 1;
                    RotateRight(x->parent);
                    x = root_;
                }
            }
        }
        x->colour = 1;
    }

    Compare compare_;
    tListChunkAllocator<Node, 1024> allocator_;
    size_t count_ = 0;
    Node* root_ = nullptr;
    // Taken from allocator_, yet not included in count_.
    Node* nil_ = nullptr;
    Node* lastInserted_ = nullptr;
};

}  // namespace meshview
