#pragma once
// The component model that the viewer's model, renderer, view and controls share: interfaces
// found by 128-bit identifiers, reference counting, aggregation, events with observers and
// delegates, and iterators handed out as objects.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace meshview {

// A GUID in its usual layout; equal when all 16 bytes are.
struct stGUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const stGUID& other) const {
        return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
               std::equal(data4, data4 + 8, other.data4);
    }
    bool IsNull() const { return *this == stGUID{}; }

    // "{3B0EEDCF-6CDF-48E4-A5E3-450FEFD1567B}"
    static constexpr stGUID Parse(const char* text) {
        auto hex = [](char c) -> uint32_t {
            return c >= '0' && c <= '9'   ? uint32_t(c - '0')
                   : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                          : uint32_t(c - 'A' + 10);
        };
        auto field = [&](int at, int digits) {
            uint32_t value = 0;
            for (int i = 0; i < digits; ++i)
                value = value * 16 + hex(text[at + i]);
            return value;
        };
        stGUID id;
        id.data1 = field(1, 8);
        id.data2 = static_cast<uint16_t>(field(10, 4));
        id.data3 = static_cast<uint16_t>(field(15, 4));
        id.data4[0] = static_cast<uint8_t>(field(20, 2));
        id.data4[1] = static_cast<uint8_t>(field(22, 2));
        for (int i = 0; i < 6; ++i)
            id.data4[2 + i] = static_cast<uint8_t>(field(25 + 2 * i, 2));
        return id;
    }
    // A fresh random identifier (version 4).
    static stGUID Create();

    // The 16 bytes as stored in files (little-endian fields).
    void ToBytes(uint8_t out[16]) const;
    static stGUID FromBytes(const uint8_t in[16]);
};

// Identifiers of the model's interfaces.
inline constexpr stGUID IID_cPointCloud = stGUID::Parse("{3B0EEDCF-6CDF-48E4-A5E3-450FEFD1567B}");
inline constexpr stGUID IID_cMesh = stGUID::Parse("{068DF45D-26A0-4852-A5CC-26F8A96F83CF}");
inline constexpr stGUID IID_ITopology = stGUID::Parse("{07805742-8808-4DD6-8611-6E8F5331BD21}");
inline constexpr stGUID IID_cTexturedMesh = stGUID::Parse("{96761AE9-8D3A-4F74-B534-D65C704F7E7B}");
inline constexpr stGUID IID_IBaseAggregate =
    stGUID::Parse("{CAFC6E5C-7E8A-4EC7-B614-33E47D79B361}");
inline constexpr stGUID IID_ISceneObject = stGUID::Parse("{9F15E2F9-8EC8-4AE1-AE9F-40F77B742417}");
inline constexpr stGUID IID_cTexturedMeshObject =
    stGUID::Parse("{9CD38F41-8FA9-4434-83B1-D076710010CB}");
inline constexpr stGUID IID_GroupObject = stGUID::Parse("{5EC9C2E0-B35C-4829-AF43-C0A1D5754E75}");
inline constexpr stGUID IID_cRGBImage = stGUID::Parse("{57CA50BE-08FF-4820-A7A6-AAC90359A857}");

class IBase {
public:
    virtual ~IBase() = default;
    // The requested interface of this same object, or none.
    virtual void* QueryInterface(const stGUID& id) = 0;
};

template <class T>
T* QueryAs(IBase* object, const stGUID& id) {
    return object ? static_cast<T*>(object->QueryInterface(id)) : nullptr;
}

class IRCObject {
public:
    virtual ~IRCObject() = default;
    // Destroys the object and frees its memory.
    virtual void Destroy() { delete this; }
    virtual long AddRef() = 0;
    virtual long Release() = 0;
};

// Completes a class with an interlocked reference count that starts at 0; the Release that
// reaches 0 destroys the object.
template <class Base>
class cRCObject : public Base, public virtual IRCObject {
public:
    using Base::Base;
    long AddRef() override { return ++references_; }
    long Release() override {
        long left = --references_;
        if (left == 0) Destroy();
        return left;
    }
    long ReferenceCount() const { return references_; }

private:
    std::atomic<long> references_{0};
};

// Reference counting that does nothing: the owner destroys the object.
class cNULLRCObject : public virtual IRCObject {
public:
    long AddRef() override { return 1; }
    long Release() override { return 1; }
};

// An IBase that can live inside an outer object: queries through the aggregate go to the outer
// object when one is set, else to the object's own QueryInterface.
class IBaseAggregate : public virtual IBase {
public:
    void SetOuter(IBase* outer) { outer_ = outer; }
    IBase* GetOuter() const { return outer_; }
    void* AggregateQueryInterface(const stGUID& id) {
        return outer_ ? outer_->QueryInterface(id) : QueryInterface(id);
    }

private:
    IBase* outer_ = nullptr;
};

// The locking policy of every event: events are used on the main thread only.
struct cEventDummyLocker {};

template <class Sender>
class tObserver {
public:
    virtual ~tObserver() = default;
    virtual void Notify(Sender* sender) {}
};

template <class Sender, class Argument>
class tObserverEx {
public:
    virtual ~tObserverEx() = default;
    virtual void Notify(Sender* sender, Argument argument) {}
};

// Observers in insertion order, no duplicates. Fire works on a copy of the list and skips
// observers removed meanwhile, so an observer may unsubscribe itself or others while notified.
template <class Observer>
class tObserverList {
public:
    void Subscribe(Observer* observer) {
        if (observer && std::find(list_.begin(), list_.end(), observer) == list_.end())
            list_.push_back(observer);
    }
    void Unsubscribe(Observer* observer) {
        list_.erase(std::remove(list_.begin(), list_.end(), observer), list_.end());
    }
    void UnsubscribeAll() { list_.clear(); }
    size_t Count() const { return list_.size(); }

protected:
    template <class Call>
    void FireEach(Call&& call) {
        std::vector<Observer*> copy = list_;
        for (Observer* observer : copy)
            if (std::find(list_.begin(), list_.end(), observer) != list_.end()) call(observer);
    }

private:
    std::vector<Observer*> list_;
};

template <class Sender, class Locker = cEventDummyLocker>
class tEvent : public tObserverList<tObserver<Sender>> {
public:
    virtual ~tEvent() = default;
    virtual void Fire(Sender* sender) {
        this->FireEach([&](tObserver<Sender>* observer) { observer->Notify(sender); });
    }
};

template <class Sender, class Argument, class Locker = cEventDummyLocker>
class tEventEx : public tObserverList<tObserverEx<Sender, Argument>> {
public:
    virtual ~tEventEx() = default;
    virtual void Fire(Sender* sender, Argument argument) {
        this->FireEach(
            [&](tObserverEx<Sender, Argument>* observer) { observer->Notify(sender, argument); });
    }
};

template <class Sender, class Owner>
class tEventDelegate : public tObserver<Sender> {
public:
    using Handler = void (Owner::*)(Sender*);
    tEventDelegate(Owner* owner = nullptr, Handler handler = nullptr)
        : owner_(owner), handler_(handler) {}
    void Set(Owner* owner, Handler handler) {
        owner_ = owner;
        handler_ = handler;
    }
    void Notify(Sender* sender) override {
        if (owner_ && handler_) (owner_->*handler_)(sender);
    }

private:
    Owner* owner_;
    Handler handler_;
};

template <class Sender, class Owner, class Argument>
class tEventDelegateEx : public tObserverEx<Sender, Argument> {
public:
    using Handler = void (Owner::*)(Sender*, Argument);
    tEventDelegateEx(Owner* owner = nullptr, Handler handler = nullptr)
        : owner_(owner), handler_(handler) {}
    void Set(Owner* owner, Handler handler) {
        owner_ = owner;
        handler_ = handler;
    }
    void Notify(Sender* sender, Argument argument) override {
        if (owner_ && handler_) (owner_->*handler_)(sender, argument);
    }

private:
    Owner* owner_;
    Handler handler_;
};

// Iterators are created on the heap by their container; the receiver owns and deletes them
// (hold them in a std::unique_ptr).
template <class Element>
class tIterator {
public:
    virtual ~tIterator() = default;
    virtual void First() = 0;
    virtual bool IsDone() = 0;
    virtual void Next() = 0;
    virtual Element& Current(Element& out) = 0;
};

// A plain address, copied without reference counting.
template <class T>
struct tSafePtr {
    T* pointer = nullptr;
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
};

}  // namespace meshview
