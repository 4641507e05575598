// Entry point of the module without cairo: returns null, offering no renderer table.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_swf() { return nullptr; }
