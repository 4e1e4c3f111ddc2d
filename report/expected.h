// A value, or the reason there is none: for operations whose callers need to
// know why they failed.
#pragma once

#include <utility>
#include <variant>

template <typename Error>
struct Unexpected {
    Error error;
};

template <typename Error>
Unexpected(Error) -> Unexpected<Error>;

template <typename T, typename Error>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<Error> failure)
        : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const Error& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, Error> state_;
};
