// The renderer choice: the fast software path without a usable GPU, the defaults with one,
// and the user's own settings left alone either way.
#include "gtk/render_setup.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::gtk::render_settings;
using webshell::gtk::RenderEnvironment;
using Settings = std::vector<std::pair<std::string, std::string>>;

// Name and value pairs in the order render_settings returns them; the order counts, since whole
// lists are compared.
const Settings SOFTWARE_PATH{
    {"GSK_RENDERER", "cairo"}, {"GDK_DEBUG", "gl-disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};

TEST(RenderSetup, ChoosesFromTheMachineAndRespectsTheUser) {
  struct Case {
    const char* what;
    // The cases fill this in the order renderer, DMA-BUF switch, software GL, toolkit debugging,
    // and whether there is a render node.
    RenderEnvironment environment;
    Settings expected;
  };
  // A variable the user has set drops its own pair from the software path, and a chosen renderer
  // drops the GDK_DEBUG pair too. With "gl" and "0" set, the first removes two of the three pairs
  // and the second the last, leaving nothing to add. Empty strings count as unset.
  const Case cases[] = {
      {"gpu, nothing set", {{}, {}, {}, {}, true}, {}},
      {"no render node", {{}, {}, {}, {}, false}, SOFTWARE_PATH},
      {"render node, software GL forced", {{}, {}, "1", {}, true}, SOFTWARE_PATH},
      {"render node, software GL in words", {{}, {}, "True", {}, true}, SOFTWARE_PATH},
      {"render node, software GL turned off", {{}, {}, "false", {}, true}, {}},
      {"render node, software GL empty", {{}, {}, "", {}, true}, {}},
      {"no render node, user picked a renderer: the toolkit's GL stays",
       {"ngl", {}, {}, {}, false},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
      {"no render node, user kept DMA-BUF on",
       {{}, "0", {}, {}, false},
       {{"GSK_RENDERER", "cairo"}, {"GDK_DEBUG", "gl-disable"}}},
      {"no render node, user's own toolkit debugging kept",
       {{}, {}, {}, "frames", false},
       {{"GSK_RENDERER", "cairo"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
      {"no render node, user set both", {"gl", "0", {}, {}, false}, {}},
      {"no render node, empty values are unset", {"", "", {}, "", false}, SOFTWARE_PATH},
      {"gpu, user asked for cairo: nothing added", {"cairo", {}, {}, {}, true}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(render_settings(c.environment), c.expected) << c.what;
}

}  // namespace
