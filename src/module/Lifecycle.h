#pragma once
// Load and release of the module's shared single instances.

namespace module {

enum class State { NotLoaded, Loaded, Released };
State state();

// Creates the shared instances in their fixed order and sets the module-wide formats.
// Runs once, on the first entry call (a host may load the library before it has a
// QApplication). On failure, what was created is freed again and the exception propagates;
// without a display nothing is made ("no display: ...") and a later call may succeed.
void load();

// Frees the shared instances in creation order, clearing each reference first, then the
// module's application object with its modeless windows. The module stays released.
void release();

// Routes exceptions escaping the module's event handlers to the module's exception event.
void installExceptionEvent();

// The dispatcher's active language; 0 when not loaded.
int activeLanguage();

}  // namespace module
