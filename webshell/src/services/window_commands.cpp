/*
 * Registers the "plugin:window|..." commands by turning small functions into handlers. Operations
 * go through on_window, which replies with the status of a native call; queries go through
 * on_state or on_monitors, which read a whole snapshot with read_native and let an answer function
 * pick the part to send. The answer functions throw when a value cannot be given, and no reply has
 * been made at that point.
 */
#include "services/window_commands.hpp"

#include <memory>
#include <stdexcept>

#include "services/geometry_json.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::detail {
namespace {

using nlohmann::json;

Window target_window(const Invocation& inv) {
  return window_arg(inv, "label");
}

// Reads from the native window. Commands run on the main thread, where with_native runs
// the reader before it returns; the result is shared so that nothing dangles otherwise.
template <class T>
T read_native(const Window& window, Result<T> (NativeWindow::*reader)() const) {
  // The outer optional tells whether the reader ran at all, the Result inside whether it
  // succeeded. The three checks below go from the outside in: the window could not be reached, the
  // reader has not run, the reader failed.
  auto got = std::make_shared<std::optional<Result<T>>>();
  Status s = window.with_native([got, reader](NativeWindow& w) {
    *got = (w.*reader)();
    return Status{};
  });
  if (!s.ok()) throw std::runtime_error(s.error().message);
  if (!*got) throw std::logic_error("a window was read off the main thread");
  if (!(*got)->ok()) throw std::runtime_error((*got)->error().message);
  // *got is the optional and **got the Result in it, whose value is moved out, as nothing here
  // needs the holder afterwards.
  return std::move(**got).value();
}

// Makes a handler from a native operation without arguments. The reply carries no value and tells
// only whether the operation was accepted.
Command on_window(Status (NativeWindow::*op)()) {
  return [op](const Invocation& inv, Reply reply) {
    Status s = target_window(inv).with_native([op](NativeWindow& w) { return (w.*op)(); });
    if (s.ok())
      reply.resolve();
    else
      reply.reject(s.error().message);
  };
}

// Each query reads the full WindowState, even for one field, so that a new query needs only a
// function that picks its field.
Command on_state(json (*answer)(const WindowState&)) {
  return [answer](const Invocation& inv, Reply reply) {
    reply.resolve(answer(read_native(target_window(inv), &NativeWindow::state)));
  };
}

// A missing position is an error and not null, unlike a missing monitor below, so a page does not
// get null where it expects coordinates.
json position_or_reject(const std::optional<Position>& position) {
  if (!position) throw std::runtime_error("window positions are not available on this display server");
  return to_json(*position);
}

// No index gives null. at() checks the range, so an index past the end of the list throws instead
// of reading beyond it.
json monitor_or_null(const MonitorLayout& layout, std::optional<std::size_t> index) {
  return index ? to_json(layout.monitors.at(*index)) : json(nullptr);
}

// The invocation is handed on as well, because monitor_from_point has arguments of its own to
// read.
Command on_monitors(json (*answer)(const Invocation&, const MonitorLayout&)) {
  return [answer](const Invocation& inv, Reply reply) {
    reply.resolve(answer(inv, read_native(target_window(inv), &NativeWindow::monitors)));
  };
}

}  // namespace

void add_window_commands(CommandRegistry& commands) {
  commands.add("plugin:window|close", {"label?"}, on_window(&NativeWindow::request_close));
  commands.add("plugin:window|minimize", {"label?"}, on_window(&NativeWindow::minimize));
  commands.add("plugin:window|set_focus", {"label?"}, on_window(&NativeWindow::focus));
  commands.add("plugin:window|toggle_maximize", {"label?"}, on_window(&NativeWindow::toggle_maximize));
  // A second name for the same operation as "toggle_maximize"; a change to one has to be made to
  // the other.
  commands.add("plugin:window|internal_toggle_maximize", {"label?"},
               on_window(&NativeWindow::toggle_maximize));
  commands.add("plugin:window|start_dragging", {"label?"}, on_window(&NativeWindow::start_dragging));

  // Lambdas that return a plain field spell out "-> json", since a lambda returning bool would not
  // convert to the function pointer type of this table. Some answers are not fields of their own:
  // "is_maximizable" follows `resizable`, "is_minimizable" is true for every window, and "theme"
  // says "light" for anything but dark.
  const std::pair<const char*, json (*)(const WindowState&)> state_queries[] = {
      {"title", [](const WindowState& s) -> json { return s.title; }},
      {"is_visible", [](const WindowState& s) -> json { return s.visible; }},
      {"is_focused", [](const WindowState& s) -> json { return s.focused; }},
      {"is_maximized", [](const WindowState& s) -> json { return s.maximized; }},
      {"is_minimized", [](const WindowState& s) -> json { return s.minimized; }},
      {"is_fullscreen", [](const WindowState& s) -> json { return s.fullscreen; }},
      {"is_resizable", [](const WindowState& s) -> json { return s.resizable; }},
      {"is_maximizable", [](const WindowState& s) -> json { return s.resizable; }},
      {"is_minimizable", [](const WindowState&) -> json { return true; }},
      {"is_closable", [](const WindowState& s) -> json { return s.closable; }},
      {"is_decorated", [](const WindowState& s) -> json { return s.decorated; }},
      {"is_enabled", [](const WindowState& s) -> json { return s.enabled; }},
      {"is_always_on_top", [](const WindowState& s) -> json { return s.always_on_top; }},
      {"inner_size", [](const WindowState& s) { return to_json(s.inner_size); }},
      {"outer_size", [](const WindowState& s) { return to_json(s.outer_size); }},
      {"inner_position", [](const WindowState& s) { return position_or_reject(s.inner_position); }},
      {"outer_position", [](const WindowState& s) { return position_or_reject(s.outer_position); }},
      {"scale_factor", [](const WindowState& s) -> json { return s.scale_factor; }},
      {"theme", [](const WindowState& s) -> json { return s.theme == Theme::dark ? "dark" : "light"; }},
  };
  // on_state copies the function pointer, so the handlers do not depend on this local table.
  for (const auto& [operation, answer] : state_queries)
    commands.add(std::string("plugin:window|") + operation, {"label?"}, on_state(answer));

  commands.add("plugin:window|available_monitors", {"label?"},
               on_monitors([](const Invocation&, const MonitorLayout& l) {
                 // With no monitors the answer is an empty array, not null.
                 json all = json::array();
                 for (const Monitor& m : l.monitors) all.push_back(to_json(m));
                 return all;
               }));
  // Null when the layout names no current monitor for the window.
  commands.add(
      "plugin:window|current_monitor", {"label?"},
      on_monitors([](const Invocation&, const MonitorLayout& l) { return monitor_or_null(l, l.current); }));
  commands.add(
      "plugin:window|primary_monitor", {"label?"},
      on_monitors([](const Invocation&, const MonitorLayout& l) { return monitor_or_null(l, l.primary); }));
  // The label only chooses the window through which the layout is read; the point itself is looked
  // for on all monitors.
  commands.add("plugin:window|monitor_from_point", {"x", "y", "label?"},
               on_monitors([](const Invocation& inv, const MonitorLayout& l) {
                 const Position point = position_arg(inv.args);
                 // The first monitor that contains the point wins, so where two overlap the order
                 // of the list decides. A point outside all of them gives null.
                 for (const Monitor& m : l.monitors)
                   if (m.bounds.contains(point)) return to_json(m);
                 return json(nullptr);
               }));
  commands.add("plugin:window|cursor_position", {"label?"},
               on_monitors([](const Invocation&, const MonitorLayout& l) {
                 // As with window positions, an unknown pointer position rejects the call instead
                 // of answering null.
                 if (!l.cursor)
                   throw std::runtime_error("the pointer position is not available on this display server");
                 return to_json(*l.cursor);
               }));

  commands.add("plugin:window|get_all_windows", {}, [](const Invocation& inv, Reply reply) {
    json labels = json::array();
    for (const Window& w : inv.app.windows()) labels.push_back(w.label());
    reply.resolve(labels);
  });
  // Names a mobile system gives its scenes and activities; a Linux window has neither.
  for (const char* operation : {"activity_name", "scene_identifier"}) {
    // The captured `operation` points to a string literal, so it stays valid after the loop has
    // ended.
    commands.add(std::string("plugin:window|") + operation, {}, [operation](const Invocation&, Reply reply) {
      reply.reject(std::string("window.") + operation + " is not supported on Linux");
    });
  }
}

}  // namespace webshell::detail
