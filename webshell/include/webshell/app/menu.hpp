#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/base/result.hpp"

namespace webshell {

// A key combination. `primary` is the platform's command modifier: Control on Linux.
struct Accelerator {
  bool primary = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;  // one character such as "," or "w", or a key name such as "F5" or "Enter"

  // Reads the notation "Modifier+...+Key", for example "CmdOrCtrl+," or "Shift+Ctrl+Z".
  // Modifiers: CmdOrCtrl (also CommandOrControl), Ctrl (Control), Cmd (Command, Super,
  // Meta), Shift, Alt (Option); case does not matter. Fails on anything else.
  static Result<Accelerator> parse(std::string_view text);
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// The standard items whose label, accelerator and action come from the shell.
enum class MenuRole {
  about,  // the about dialog, filled from the package information
  hide,   // the application out of sight (minimised on Linux)
  quit,   // ends the run loop with code 0
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,    // editing commands: they act on the focused web view
  minimize,      // the front window
  close_window,  // a close request for the front window
};

// Details for the about dialog; absent fields are filled from the package information.
struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

struct MenuItem {
  enum class Kind { custom, predefined, separator, submenu };

  Kind kind = Kind::separator;
  std::string id;     // what menu events carry; for predefined items made by the shell
  std::string label;  // empty for predefined items: the shell's standard label applies
  bool enabled = true;
  std::optional<Accelerator> accelerator;  // custom items only
  std::optional<bool> checked;             // custom items drawn with a check mark
  MenuRole role = MenuRole::about;         // predefined items only
  std::optional<AboutInfo> about;          // the about item only
  std::vector<MenuItem> items;             // submenus only

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// An item of the program's own. Fails when the id is empty or the accelerator does not read.
Result<MenuItem> custom_item(std::string id, std::string label, bool enabled,
                             std::optional<std::string_view> accelerator);

// A standard item; `label` replaces the standard label. Its id starts with "webshell:".
MenuItem predefined_item(MenuRole role, std::optional<std::string> label = std::nullopt);
MenuItem about_item(AboutInfo info);
MenuItem separator();
// Fails when the title is empty.
Result<MenuItem> submenu(std::string title, std::vector<MenuItem> items);

// The application menu: submenus, in order.
struct Menu {
  std::vector<MenuItem> submenus;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// Checks a menu before it is installed: only submenus at the top, ids unique.
Status validate(const Menu& menu);

// The shell's standard label of a role, for an application called `app_name`.
std::string standard_label(MenuRole role, std::string_view app_name);

// Standard accelerator of a role, if it has one.
std::optional<Accelerator> standard_accelerator(MenuRole role);

// An item of the application menu was chosen, by pointer or accelerator.
struct MenuEvent {
  std::string id;
};

}  // namespace webshell
