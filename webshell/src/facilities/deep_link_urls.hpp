#pragma once

#include <string>
#include <vector>

namespace webshell::detail {

// The deep links among a program's arguments (the program itself, first, is not one): every
// argument that is an absolute URL of one of `schemes`, in order, as the URL Standard
// serialises it. Scheme names compare without regard to ASCII case.
std::vector<std::string> deep_link_urls(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes);

}  // namespace webshell::detail
