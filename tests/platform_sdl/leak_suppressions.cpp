// SDL keeps a D-Bus connection (screen saver, input methods) for the life of the
// process; libdbus frees it only at its own shutdown, which SDL never asks for.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
