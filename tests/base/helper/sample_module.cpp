// A module for the loader's tests: its entry table holds one function.
struct SampleTable {
  int (*twice)(int);
};

namespace {
int Twice(int n) { return 2 * n; }
const SampleTable kTable{Twice};
}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksx_module_sample() { return &kTable; }
