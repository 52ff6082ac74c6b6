#pragma once

#include <gtk/gtk.h>

#include "webshell/app/config.hpp"
#include "webshell/app/menu.hpp"

namespace webshell::gtk {

// The toolkit's about dialog over `parent` (may be null): what `info` gives, and every
// field it leaves out from the package information.
void show_about_dialog(GtkWindow* parent, const PackageInfo& package, const AboutInfo& info);

}  // namespace webshell::gtk
