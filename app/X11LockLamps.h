#pragma once

// The lock lamps as the X server shows them: on X11 the shell installs this reader as the
// program's LockKeys service (LockKeys::setPlatformService) once the application is made, so
// that the lamps read are the keyboard's own (XKB indicator state), whatever happened to the
// keys before the program started. It falls back to the state inferred from the keys when the
// server does not answer (no XKB extension, lost connection). Elsewhere nothing is installed and
// the inferred state stands.
namespace X11LockLamps {

void install();

} // namespace X11LockLamps
