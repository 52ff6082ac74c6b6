#include "shell_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_output.hpp"
#include "support/session_lane.hpp"
#include "support/wayland_scene.hpp"
#include "webshell/testing/temp_folder.hpp"

extern char** environ;

namespace orvantis::testing {

// xdotool and xprop reach X11 windows only: a test that needs them runs in the X11 lane alone,
// and fails plainly when put in the Wayland lane.
void x11_only(const char* what) {
  if (session_lane() == Lane::wayland)
    throw std::logic_error(std::string(what) + " needs X11; leave this test to the X11 lane");
}

// The ids of the visible top-level windows whose title matches `title` (an extended regular
// expression, as xdotool takes it), the one in front first on Wayland.
std::vector<std::string> visible_windows(const std::string& title = "^Orvantis$") {
  std::vector<std::string> ids;
  if (session_lane() == Lane::wayland) {
    const std::regex pattern(title, std::regex::extended);
    // A compositor that cannot be asked counts as showing no windows, so a polling caller just
    // tries again.
    for (const SceneWindow& w : wayland_windows().value_or(std::vector<SceneWindow>{}))
      if (std::regex_search(w.title, pattern)) ids.push_back(w.id);
    return ids;
  }
  std::istringstream lines(
      command_output("xdotool search --onlyvisible --name '" + title + "'").value_or(""));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids.push_back(line);
  return ids;
}

namespace {

// On Wayland this is the window in front; on X11 it is merely the first id xdotool lists, so use
// front_window() where stacking or focus matters.
std::optional<std::string> visible_window(const std::string& title = "^Orvantis$") {
  std::vector<std::string> ids = visible_windows(title);
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

// The parent of `pid` and the first word of its command line, from /proc.
std::optional<std::pair<pid_t, std::string>> parent_and_program(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // A process can end between being listed and being read; its file is then gone and the caller
  // skips it.
  if (!std::getline(stat, line)) return std::nullopt;
  // The name in parentheses may hold spaces: the fields after it start past its last ')'.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // For "42 (a b) S 7 ..." this leaves " S 7 ...", so the state reads as S and the parent as 7.
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::string program;
  // The kernel separates the arguments with NUL bytes, so reading up to the first one gives just
  // the program; a kernel thread has an empty command line and gives "".
  std::getline(cmdline, program, '\0');
  return std::make_pair(parent, program);
}

// The Wayland session names the compositor's socket by its full path. The engine's web
// process runs in a sandbox that gets only the socket it finds in XDG_RUNTIME_DIR under the
// name in WAYLAND_DISPLAY, so the program gets a link to the socket in its runtime folder and
// the plain name.
void reach_wayland_from_runtime_folder(std::map<std::string, std::string>& vars) {
  auto display = vars.find("WAYLAND_DISPLAY");
  auto runtime = vars.find("XDG_RUNTIME_DIR");
  // A plain socket name is already looked up in the runtime folder, so only an absolute path needs
  // the link.
  if (display == vars.end() || runtime == vars.end() || !display->second.starts_with('/')) return;
  const std::filesystem::path socket = display->second;
  const std::filesystem::path link = std::filesystem::path(runtime->second) / socket.filename();
  std::error_code error;
  // A copy started earlier in the same runtime folder may have made the link already, and it is
  // then reused. A link that is merely absent leaves `error` clear, so the check below sees real
  // failures only.
  if (!std::filesystem::exists(link, error)) std::filesystem::create_hard_link(socket, link, error);
  if (error)
    throw std::runtime_error("cannot link the Wayland socket into " + runtime->second + ": " +
                             error.message());
  display->second = socket.filename().string();
}

// Keeps exit codes and signals apart as a shell does: exit(3) gives 3, while SIGTERM (15) gives
// 143. The status must come from a process that has ended, as waitpid reports here without
// WUNTRACED.
int decode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ShellProcess::ShellProcess(const std::map<std::string, std::string>& env, std::string home,
                           const std::vector<std::string>& args)
    : dir_(std::move(home)) {
  if (dir_.empty()) {
    dir_ = webshell::testing::make_temp_folder("velq-e2e").string();
    own_dir_ = true;
  }

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("VELQ_DESKTOP_URL");
  // Website data and caches go to the test's own folder, never to the user's.
  vars["HOME"] = dir_;
  vars["XDG_DATA_HOME"] = dir_ + "/data";
  vars["XDG_CACHE_HOME"] = dir_ + "/cache";
  vars["XDG_CONFIG_HOME"] = dir_ + "/config";
  // Every run draws as the shell does on a machine without a GPU, whatever this machine has:
  // software GL forced, and the renderers left to the shell's own choice for that case.
  for (const char* name : {"GSK_RENDERER", "GDK_DEBUG", "WEBKIT_DISABLE_DMABUF_RENDERER"}) vars.erase(name);
  vars["LIBGL_ALWAYS_SOFTWARE"] = "1";
  std::string runtime = dir_ + "/runtime";
  ::mkdir(runtime.c_str(), 0700);
  vars["XDG_RUNTIME_DIR"] = runtime;
  for (const auto& [key, value] : env) {
    if (value.empty())
      vars.erase(key);
    else
      vars[key] = value;
  }
  reach_wayland_from_runtime_folder(vars);
  std::vector<std::string> entries;
  for (const auto& [key, value] : vars) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string err = dir_ + "/stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = VELQ_DESKTOP_BINARY;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
}

ShellProcess::~ShellProcess() {
  if (running()) {
    ::kill(pid_, SIGTERM);
    if (!wait_exit(std::chrono::seconds(5))) {
      ::kill(pid_, SIGKILL);
      (void)wait_exit(std::chrono::seconds(5));
    }
  }
  // A critical of the toolkit or the engine in the program's process is a fault of the
  // program's, even when the test's own checks passed. The engine's web and network
  // processes write to the same standard error, named "(process:N)" inside their sandbox:
  // theirs are the engine's own. One of the program's is the test display's: the Wayland
  // lane's compositor has no input seat, which no desktop lacks, and the toolkit asks that
  // missing seat for its keyboard.
  const bool seatless = session_lane() == Lane::wayland;
  std::istringstream log(stderr_text());
  for (std::string line; std::getline(log, line);) {
    if (line.find("-CRITICAL **") == std::string::npos) continue;
    if (line.starts_with("(process:") || line.starts_with("(WebKit")) continue;
    if (seatless &&
        line.find("gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed") != std::string::npos)
      continue;
    ADD_FAILURE() << "the shell logged: " << line;
  }
  std::error_code ignored;
  if (own_dir_) std::filesystem::remove_all(dir_, ignored);
}

std::optional<int> ShellProcess::wait_exit(std::chrono::milliseconds timeout) {
  eventually(
      [&] {
        // waitpid hands out an exit status once only, so it is kept in status_ and later calls
        // answer from there instead of asking about a process already collected.
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = decode(status);
        return status_.has_value();
      },
      timeout);
  return status_;
}

// Goes through wait_exit(), so even this check may collect and store the exit status, which is why
// it is not const.
bool ShellProcess::running() {
  return !wait_exit(std::chrono::milliseconds(0));
}

void ShellProcess::kill_now() {
  // The wait collects the status as well, so the destructor then finds the program ended.
  if (send_signal(SIGKILL)) (void)wait_exit(std::chrono::seconds(5));
}

bool ShellProcess::send_signal(int signal) {
  // Checking first matters: once the exit status has been collected, the system may give the same
  // pid to an unrelated process.
  return running() && ::kill(pid_, signal) == 0;
}

std::string ShellProcess::stderr_text() const {
  std::ifstream in(dir_ + "/stderr.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> wait_for_visible_window(std::chrono::milliseconds timeout) {
  std::optional<std::string> found;
  // The assignment inside the condition keeps the id that ended the wait; after a timeout `found`
  // holds the empty result of the last try.
  eventually([&] { return (found = visible_window()).has_value(); }, timeout);
  return found;
}

std::optional<std::string> wait_for_window_titled(const std::string& title,
                                                  std::chrono::milliseconds timeout) {
  std::optional<std::string> found;
  eventually([&] { return (found = visible_window(title)).has_value(); }, timeout);
  return found;
}

std::vector<pid_t> descendants_running(pid_t ancestor, const std::string& program) {
  // All processes are read first and the ancestry is worked out from this one snapshot, so a
  // parent that is missing from it ends the search for that process.
  std::map<pid_t, std::pair<pid_t, std::string>> processes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    if (auto facts = parent_and_program(pid)) processes[pid] = *facts;
  }
  auto under = [&](pid_t pid) {
    // Climbs from parent to parent: with 130 under 120 under 100, asking for ancestor 100 finds
    // both 120 and 130, but not 100 itself. The climb stops at pid 1 or after 16 generations.
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
      auto it = processes.find(pid);
      if (it == processes.end()) return false;
      pid = it->second.first;
      if (pid == ancestor) return true;
    }
    return false;
  };
  std::vector<pid_t> found;
  for (const auto& [pid, facts] : processes)
    if (facts.second.ends_with(program) && under(pid)) found.push_back(pid);
  return found;
}

bool window_visible() {
  return visible_window().has_value();
}

std::optional<Geometry> window_geometry(const std::string& window) {
  x11_only("window_geometry");
  auto out = command_output("xdotool getwindowgeometry --shell " + window);
  if (!out) return std::nullopt;
  Geometry g;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    // The --shell form prints NAME=value lines, and 6 is the length of "WIDTH=": "WIDTH=1200"
    // gives 1200. A size that is not printed stays 0.
    if (line.starts_with("WIDTH=")) g.width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) g.height = std::stoi(line.substr(7));
  }
  return g;
}

bool send_keys(const std::string& window, const std::string& keys) {
  x11_only("send_keys");
  // --sync holds the keys back until the window has the focus; without it they could reach the
  // window that had it before.
  return command_output("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys).has_value();
}

std::size_t visible_window_count() {
  return visible_windows().size();
}

std::optional<std::string> front_window() {
  if (session_lane() == Lane::wayland) {
    auto windows = wayland_windows();
    if (!windows || windows->empty()) return std::nullopt;
    return windows->front().id;
  }
  auto out = command_output("xdotool getactivewindow");
  if (!out || out->empty()) return std::nullopt;
  // Cuts the line end, so the id compares equal to those from visible_windows().
  return out->substr(0, out->find('\n'));
}

Spawned::Spawned(const std::vector<std::string>& argv) {
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  // Unlike ShellProcess, this searches PATH for the program and passes on the test's own
  // environment unchanged.
  if (::posix_spawnp(&pid_, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv.at(0));
}

Spawned::~Spawned() {
  ::kill(pid_, SIGTERM);
  // This wait has no time limit, so the class suits programs that end on SIGTERM.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool activate_window(const std::string& window) {
  x11_only("activate_window");
  return command_output("xdotool windowactivate --sync " + window).has_value();
}

bool resize_window(const std::string& window, int width, int height) {
  x11_only("resize_window");
  return command_output("xdotool windowsize " + window + " " + std::to_string(width) + " " +
                        std::to_string(height))
      .has_value();
}

DragSource drag_source(const char* kind, const std::string& address) {
  DragSource source;
  source.program = std::make_unique<Spawned>(
      std::vector<std::string>{std::string(VELQ_TEST_SUPPORT_DIR) + "/drag_source.py", kind, address});
  source.window = wait_for_window_titled("drag source", std::chrono::seconds(10)).value_or("");
  return source;
}

bool drag_between(const std::string& from, const std::string& to, int x, int y,
                  std::chrono::milliseconds hold) {
  const std::string script =
      "eval $(xdotool getwindowgeometry --shell " + from +
      "); sx=$((X + 150)); sy=$((Y + 150)); "
      "eval $(xdotool getwindowgeometry --shell " +
      to + "); dx=$((X + " + std::to_string(x) + ")); dy=$((Y + " + std::to_string(y) +
      ")); xdotool mousemove $sx $sy; sleep 0.3; xdotool mousedown 1; sleep 0.2; "
      "for i in $(seq 1 30); do xdotool mousemove $((sx + (dx - sx) * i / 30)) $((sy + (dy - sy) * i / 30)); "
      "sleep 0.05; done; for i in 1 2 3 4 5; do xdotool mousemove_relative -- 1 1; sleep 0.1; done; "
      "sleep " +
      std::to_string(static_cast<double>(hold.count()) / 1000.0) + "; xdotool mouseup 1";
  return command_output("sh -c '" + script + "'", std::chrono::seconds(30)).has_value();
}

}  // namespace orvantis::testing
