// Handles to scene objects and components that know when their target is gone,
// checked lists, and the content fault that a missing target raises.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rs {

/// Raised when a script uses a reference or list entry that the scene content left empty.
/// The engine catches it at the handler, writes one diagnostic line and ends that handler.
class ContentFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Shared liveness flag of an engine object; handles keep it alive after the object is gone.
struct Liveness {
    bool alive = true;
};

/// Base of everything a handle can point at (scene objects and components).
class Object {
public:
    Object() : life_(std::make_shared<Liveness>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The flag handles watch; false once the object is destroyed.
    const std::shared_ptr<Liveness>& liveness() const { return life_; }
    /// Marks the object as gone for every handle, before its memory is released.
    void markDestroyed() { life_->alive = false; }
    bool isAlive() const { return life_->alive; }

private:
    std::shared_ptr<Liveness> life_;
};

/// A handle to a scene object or component. Empty, or pointing at something destroyed,
/// it is "not live"; using it then raises a ContentFault that names the field it came from.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* target) : target_(target) {
        if (target_) life_ = static_cast<const Object*>(target_)->liveness();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : target_(other.raw()), life_(other.life()), field_(other.field()) {}

    /// True while the target exists.
    bool alive() const { return target_ && life_ && life_->alive; }
    explicit operator bool() const { return alive(); }

    /// The target; raises a ContentFault when it is not live.
    T& get() const {
        if (!alive()) throw ContentFault(describeMissing());
        return *target_;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

    /// The target or nullptr, without raising.
    T* tryGet() const { return alive() ? target_ : nullptr; }

    bool operator==(const Ref& o) const { return tryGet() == o.tryGet(); }
    bool operator==(const T* p) const { return tryGet() == p; }

    /// Names the script field this handle belongs to, for diagnostics.
    void setField(const char* field) { field_ = field; }
    const char* field() const { return field_; }
    T* raw() const { return target_; }
    const std::shared_ptr<Liveness>& life() const { return life_; }

private:
    std::string describeMissing() const {
        std::string what = field_ ? std::string("field '") + field_ + "'" : std::string("a reference");
        return what + (target_ ? " refers to an object that is gone" : " refers to nothing");
    }

    T* target_ = nullptr;
    std::shared_ptr<Liveness> life_;
    const char* field_ = nullptr;
};

/// A list field whose indexing is checked: a missing entry raises a ContentFault.
template <class T>
class List {
public:
    List() = default;
    List(std::initializer_list<T> items) : items_(items) {}

    T& operator[](std::size_t i) { return at(i); }
    const T& operator[](std::size_t i) const { return const_cast<List*>(this)->at(i); }
    T& at(std::size_t i) {
        if (i >= items_.size()) {
            throw ContentFault(std::string(field_ ? std::string("field '") + field_ + "'" : "a list") +
                               " has no entry " + std::to_string(i) + " (it holds " +
                               std::to_string(items_.size()) + ")");
        }
        return items_[i];
    }
    /// Index by a signed number (scripts often compute indices as int).
    T& at(int i) {
        if (i < 0) throw ContentFault(std::string(field_ ? std::string("field '") + field_ + "'" : "a list") +
                                      " has no entry " + std::to_string(i));
        return at(static_cast<std::size_t>(i));
    }
    T& operator[](int i) { return at(i); }

    std::size_t size() const { return items_.size(); }
    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void push_back(T v) { items_.push_back(std::move(v)); }
    void clear() { items_.clear(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }

    void setField(const char* field) {
        field_ = field;
        if constexpr (requires(T& t) { t.setField(field); }) {
            for (auto& item : items_) item.setField(field);
        }
    }
    const char* field() const { return field_; }

private:
    std::vector<T> items_;
    const char* field_ = nullptr;
};

template <class T>
using RefList = List<Ref<T>>;

}  // namespace rs
