#pragma once

// The memory of the frames the toolkit's cairo renderer draws: kept from one frame for the
// next while the windows draw, given back once they have drawn nothing for a second. Only
// for the shell's own software path (render_setup).

namespace webshell::gtk {

// Before the toolkit starts: the C library keeps each frame's images for the next.
void keep_frame_memory();

// Once the toolkit has started: on X11 the shared memory that carries frames to the X server
// is kept too, and from then on what is kept goes back while the windows draw nothing.
void keep_frame_memory_of_display();

}  // namespace webshell::gtk
