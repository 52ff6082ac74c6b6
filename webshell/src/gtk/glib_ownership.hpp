#pragma once

// Owning holders for what GLib and GObject hand out. Every reference the backend gets from a
// call that transfers ownership goes into one of these at once, so that each way out of a
// function (early returns included) lets go of it exactly once, and nothing is freed twice.
// This file is the only place in the backend that calls the release functions.

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

namespace webshell::gtk {

// A deleter calling GLib's release function `Free`; an empty holder calls nothing.
template <auto Free>
struct Release {
  template <typename T>
  void operator()(T* p) const noexcept {
    Free(p);
  }
};

// One full reference to a GObject (of any GObject type T). Move-only: a second owner takes
// a reference of its own with `ref_of`. `.release()` hands the reference to a call that
// takes ownership of it.
template <typename T>
using ObjectRef = std::unique_ptr<T, Release<g_object_unref>>;

// Takes over the full reference a constructor or a "(transfer full)" call returned. Not for
// floating objects (GtkWidget and the like): those belong to their parent once added.
template <typename T>
ObjectRef<T> adopt(T* full) {
  return ObjectRef<T>(full);
}
// Not GObjects: each has its own holder below.
void adopt(GVariant*) = delete;
void adopt(GBytes*) = delete;
void adopt(GError*) = delete;

// Takes a new reference to an object borrowed from elsewhere, to keep it alive as long as
// the holder: the one who lent it may let go of it first.
template <typename T>
ObjectRef<T> ref_of(T* borrowed) {
  return ObjectRef<T>(static_cast<T*>(g_object_ref(borrowed)));
}

// For GLib's GDestroyNotify where a source or object data keeps a reference handed over
// with `ObjectRef::release()`.
inline void drop_ref(gpointer object) {
  g_object_unref(object);
}

// A string GLib allocated and the caller must g_free.
using OwnedString = std::unique_ptr<char, Release<g_free>>;

// For GLib's GDestroyNotify where object data keeps a string handed over with
// `OwnedString::release()`.
inline void drop_string(gpointer text) {
  g_free(text);
}

// A copy GLib owns, for object data that outlives the caller's string.
inline OwnedString string_copy(const std::string& text) {
  return OwnedString(g_strdup(text.c_str()));
}

// A GBytes, and a GUri, held by their one reference.
using OwnedBytes = std::unique_ptr<GBytes, Release<g_bytes_unref>>;
using OwnedUri = std::unique_ptr<GUri, Release<g_uri_unref>>;
// A NULL-terminated array of strings, with its strings.
using OwnedStrv = std::unique_ptr<gchar*, Release<g_strfreev>>;
// A heap iterator from g_variant_get's "a…" formats.
using OwnedVariantIter = std::unique_ptr<GVariantIter, Release<g_variant_iter_free>>;
// The list cells only; the elements stay with whoever owns them.
using OwnedList = std::unique_ptr<GList, Release<g_list_free>>;

// One reference to a GVariant of our own. A floating variant (from g_variant_new and the
// builders) belongs to the first call that sinks it: pass it on to that call, or make it ours
// with `sink_variant`; `adopt_variant` is only for a full reference a call returned.
using OwnedVariant = std::unique_ptr<GVariant, Release<g_variant_unref>>;

inline OwnedVariant adopt_variant(GVariant* full) {
  return OwnedVariant(full);
}

inline OwnedVariant sink_variant(GVariant* value) {
  return OwnedVariant(g_variant_ref_sink(value));
}

// The error a call reports through its GError** argument, freed when the holder goes. Its
// message goes into the shell's own errors.
class OwnedError {
 public:
  OwnedError() = default;
  OwnedError(const OwnedError&) = delete;
  OwnedError& operator=(const OwnedError&) = delete;
  ~OwnedError() {
    if (error_ != nullptr) g_error_free(error_);
  }

  // For the GError** argument; the holder must be empty, as GLib requires of it.
  GError** out() { return &error_; }
  const GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code) != FALSE; }
  // The text of the error, or `fallback` when no error was set.
  std::string message(const char* fallback = "") const {
    return error_ != nullptr ? error_->message : fallback;
  }

 private:
  GError* error_ = nullptr;
};

// The one way a C++ value travels through a `gpointer user_data`. `give` hands it to GLib;
// an async call's callback gets it back exactly once with `take`, which owns it from there
// on. A signal connected with data gets it with `borrow` for every emission, and the
// connection frees it with `free_closure` (GClosureNotify) or `free_notify`
// (GDestroyNotify) when it ends.
template <typename T>
struct Box {
  static gpointer give(std::unique_ptr<T> value) { return value.release(); }
  template <typename... Args>
  static gpointer make(Args&&... args) {
    return give(std::make_unique<T>(std::forward<Args>(args)...));
  }
  static std::unique_ptr<T> take(gpointer data) { return std::unique_ptr<T>(static_cast<T*>(data)); }
  static T& borrow(gpointer data) { return *static_cast<T*>(data); }
  static void free_notify(gpointer data) { take(data); }
  static void free_closure(gpointer data, GClosure* /*closure*/) { take(data); }
};

}  // namespace webshell::gtk
