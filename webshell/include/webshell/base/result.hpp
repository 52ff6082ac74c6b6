#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

// How the shell reports failure, layer by layer:
// - Operations that can fail for reasons outside the program (the desktop, files, sockets,
//   another copy, what a program configured) return Result<T> or Status; the Error says what
//   went wrong in words a user or a log can take. Callers that must tell failures apart get a
//   kind of their own at that declaration (InstanceClaim, UrlError), not a parsed message.
// - Bridge commands refuse a call by throwing (see Command in app/commands.hpp); the bridge
//   turns the exception into the page's rejection.
// - Compiling the program's own URL patterns throws UrlPatternError (url/url_pattern.hpp): a
//   bad pattern is the program's mistake, met once, where it is built.
// - The URL parser returns Result<Url, UrlError> (url/url.hpp): parsing runs on every
//   navigation and call, and its callers branch on the kind rather than on words.
// - std::logic_error marks a programming error, such as the value of a failed Result.
namespace webshell {

// What went wrong, in words that an exit message or a log line can carry.
struct Error {
  std::string message;
};

inline const std::string& describe(const Error& error) {
  return error.message;
}

// The outcome of an operation that yields a value: the value, or why there is none. E is
// Error unless callers branch on a kind; a kind needs a `describe` beside it, for the
// message of a programming error. Tested like a pointer: `if (result)`, `*result`,
// `result->member`.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Asking a failed result for its value is a programming error.
  T& value() & { return checked(); }
  const T& value() const& { return const_cast<Result*>(this)->checked(); }
  T&& value() && { return std::move(checked()); }
  T& operator*() & { return checked(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(checked()); }
  T* operator->() { return &checked(); }
  const T* operator->() const { return &value(); }

  const E& error() const {
    if (ok()) throw std::logic_error("error of a successful result");
    return std::get<1>(state_);
  }

 private:
  T& checked() {
    if (!ok()) throw std::logic_error("value of a failed result: " + std::string(describe(error())));
    return std::get<0>(state_);
  }
  std::variant<T, E> state_;
};

// The outcome of an operation that yields nothing: success, or an Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    if (!error_) throw std::logic_error("error of a successful result");
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace webshell
