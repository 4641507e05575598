#pragma once
// Where print jobs go once the print dialog has chosen: the front end decides.
#include <string>

namespace ksx {

struct PrintRouting {
  enum class Mode { Printers, Folder, Nowhere } mode = Mode::Printers;
  std::string folder;  // Folder: job-1.pdf, job-2.pdf, ...
};

}  // namespace ksx
