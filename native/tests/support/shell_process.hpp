#pragma once

// The real program under test: started with a private home and the given environment on
// the display the test runs on, and seen and driven from outside: on X11 with xdotool, on
// Wayland through the compositor's scene graph (there is no input there; see session_lane.hpp).
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/command_output.hpp"
#include "support/eventually.hpp"

namespace orvantis::testing {

class ShellProcess {
 public:
  // `env` entries are set (an empty value removes the variable). The software renderers are
  // chosen because the test display has no GPU. The home folder (and with it the website
  // data) is `home`, or a fresh one removed at the end when `home` is empty. The runtime
  // folder, where the running copy listens, is the home's own unless `env` names one, so
  // that copies meet only when a test wants them to. `args` follow the program's path.
  explicit ShellProcess(const std::map<std::string, std::string>& env, std::string home = "",
                        const std::vector<std::string>& args = {});
  ~ShellProcess();  // ends the program if it still runs
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // The exit status once the program has ended, waiting at most `timeout`; 128 + signal
  // number when a signal ended it.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  bool running();
  std::string stderr_text() const;
  // Ends the program at once, as a crash would, leaving behind whatever it had made.
  void kill_now();
  pid_t pid() const { return pid_; }
  // Sends `signal` to the program while it runs; false when it has ended.
  bool send_signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string dir_;  // home, website data and the captured standard error
  bool own_dir_ = false;
};

struct Geometry {
  int width = 0;
  int height = 0;
};

// The visible top-level window titled exactly "Orvantis", waiting at most `timeout`.
std::optional<std::string> wait_for_visible_window(std::chrono::milliseconds timeout);
// Whether the window titled "Orvantis" is on the screen now.
bool window_visible();
// X11 only (Wayland does not tell where or how large a window is; see picture.hpp).
std::optional<Geometry> window_geometry(const std::string& window);
// Gives `window` the keyboard focus and types `keys` (xdotool notation, such as "ctrl+w").
// X11 only: the Wayland test display has no input seat.
bool send_keys(const std::string& window, const std::string& keys);
// How many top-level windows titled "Orvantis" are on the screen now.
std::size_t visible_window_count();
// The window in front: on X11 the one that has the focus, as xdotool names it; on Wayland,
// where nothing has the focus without an input seat, the top-level window stacked highest.
std::optional<std::string> front_window();
// The visible top-level window whose title matches `title` (an xdotool pattern), waiting at
// most `timeout`.
std::optional<std::string> wait_for_window_titled(const std::string& title,
                                                  std::chrono::milliseconds timeout);
// The processes under `ancestor` (children, their children, ...) whose command line's first
// word ends in `program`.
std::vector<pid_t> descendants_running(pid_t ancestor, const std::string& program);
// Asks the window manager to bring `window` back and give it the focus. X11 only.
bool activate_window(const std::string& window);
// X11 only.
bool resize_window(const std::string& window, int width, int height);

// Another program on the display (such as a window to take the focus), ended with the test.
class Spawned {
 public:
  explicit Spawned(const std::vector<std::string>& argv);
  ~Spawned();
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

 private:
  pid_t pid_ = -1;
};

// A window of another program, titled "drag source", to drag `address` from, offered as
// drag_source.py's `kind` (files, uris, text); `window` is empty when it did not show.
struct DragSource {
  std::unique_ptr<Spawned> program;
  std::string window;
};
DragSource drag_source(const char* kind, const std::string& address);

// Drags from the middle of the window `from` to (x, y) in the window `to`, in small steps,
// holds still there for `hold`, and releases.
bool drag_between(const std::string& from, const std::string& to, int x, int y,
                  std::chrono::milliseconds hold);

}  // namespace orvantis::testing
