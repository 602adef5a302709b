// Class-wide values: statics that keep their value across scene loads and go back to
// their start value when a new run of the program (or a new test's application) begins.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace rs {

/// Every class-wide value registers here so a new run can reset them all.
class ClassValues {
public:
    static void registerReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
    /// Puts every class-wide value back to its start value.
    static void resetAll() {
        for (auto& r : resets()) r();
    }

private:
    static std::vector<std::function<void()>>& resets() {
        static std::vector<std::function<void()>> all;
        return all;
    }
};

/// A class-wide value of type T with a start value. Reads and writes like a T.
template <class T>
class ClassValue {
public:
    ClassValue() : ClassValue(T{}) {}
    ClassValue(T start) : value_(start), start_(std::move(start)) {
        ClassValues::registerReset([this] { value_ = start_; });
    }
    ClassValue(const ClassValue&) = delete;

    T& get() { return value_; }
    const T& get() const { return value_; }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    ClassValue& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    decltype(auto) operator->() {
        if constexpr (std::is_class_v<T>) return (value_);
        else return &value_;
    }
    explicit operator bool() const
        requires std::is_class_v<T>
    {
        return static_cast<bool>(value_);
    }

    ClassValue& operator+=(const T& d) requires std::is_arithmetic_v<T> { value_ += d; return *this; }
    ClassValue& operator-=(const T& d) requires std::is_arithmetic_v<T> { value_ -= d; return *this; }
    T operator++() requires std::is_integral_v<T> { return ++value_; }
    T operator++(int) requires std::is_integral_v<T> { return value_++; }
    T operator--() requires std::is_integral_v<T> { return --value_; }

private:
    T value_;
    T start_;
};

}  // namespace rs
