// The window's side of the commands that reach beyond the page: its size and place on
// the screen, program starts, file copies and the fonts a project installs; and what
// scripts read of the machine.
#include <filesystem>
#include <system_error>

#include "app/player_window.h"
#include "app/system_facts.h"
#include "app/window_interaction.h"
#include "base/file_access.h"
#include "base/pixels.h"

namespace ksx {

void PlayerWindow::resizeWindow(int32_t width, int32_t height) {
  Display& d = s_.display;
  const WindowSize client = d.clientSize();
  const ClientArea fit = ClampClientArea(width > 0 ? width : client.width, height > 0 ? height : client.height);
  d.setClientSize({fit.width, fit.height});
  invalidateWindow();
}

void PlayerWindow::moveWindow(Point topLeft) {
  // Placed by the document now: the first placement must not undo it.
  deferredMove_.reset();
  s_.display.setPosition(topLeft);
  invalidateWindow();
}

uint32_t PlayerWindow::launch(int32_t mode, std::string_view target, std::string_view parameters) {
  return interaction_->launch(mode, target, parameters);
}

bool PlayerWindow::copyFile(std::string_view from, std::string_view to) {
  const auto source = app_.resolve(from);
  const auto destination = app_.resolve(to);
  if (!source || !destination) return false;
  namespace fs = std::filesystem;
  const fs::path target(*destination);
  std::error_code ec;
  // A folder that cannot be made shows as the copy's own failure.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  return CopyRegularFile(*source, *destination, kMaxCopiedFileBytes);
}

bool PlayerWindow::installFont(std::string_view path) {
  const auto file = app_.resolve(path);
  // The font library opens the file itself, and would wait on a FIFO for ever.
  if (!file || !IsRegularFile(*file) || !fonts_.addApplicationFont(*file)) return false;
  installedFonts_.push_back(*file);
  // Text in the new face looks different everywhere: paint everything again.
  invalidateWindow();
  return true;
}

void PlayerWindow::RemoveInstalledFonts() {
  if (installedFonts_.empty()) return;
  fonts_.removeApplicationFonts(installedFonts_);
  installedFonts_.clear();
  invalidateWindow();
}

std::optional<SystemVersion> PlayerWindow::systemVersion() { return kReportedSystemVersion; }

std::optional<MemoryStatus> PlayerWindow::physicalMemory() {
  return loop_.isVirtual() ? kHeadlessMemory : ReadPhysicalMemory();
}

}  // namespace ksx
