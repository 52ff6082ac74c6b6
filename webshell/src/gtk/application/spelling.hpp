#pragma once

#include <webkit/webkit.h>

namespace webshell::gtk {

// Turns on spell checking of text fields in the user's languages, with the dictionaries
// installed on the system (Debian's hunspell packages); languages without one are left out.
void check_spelling(WebKitWebContext* context);

}  // namespace webshell::gtk
