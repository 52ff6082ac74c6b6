#pragma once

// The steps a page is zoomed in, as in browsers: from 50 % to 300 %, finer near 100 %.
namespace webshell::detail::zoom {

constexpr double DEFAULT_LEVEL = 1.0;

// The next step above `level` (the largest stays); a level between steps goes to the next.
double zoomed_in(double level);
// The next step below `level` (the smallest stays).
double zoomed_out(double level);

}  // namespace webshell::detail::zoom
