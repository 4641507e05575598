#pragma once
// A small reparenting window manager for desktop tests: it announces itself on the
// root window, puts each window that asks to be shown into a frame, lists the windows
// it manages, and records the requests clients send it, carrying none of them out.
// It works only when pumped. Xlib stays in the .cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ksx::test {

class FakeWindowManager {
 public:
  // Null when another window manager runs or there is no display.
  static std::unique_ptr<FakeWindowManager> Start();
  ~FakeWindowManager();  // the desktop is left without a window manager again

  // Handles what came: frames and shows windows that ask to be shown, records requests.
  void pump();

  struct Request {
    uint64_t window = 0;
    // The message type and its four data words, atoms by name where the type puts
    // them: "_NET_WM_STATE 1 _NET_WM_STATE_ABOVE 0 2".
    std::string text;
  };
  // Requests received so far (after a pump), oldest first.
  const std::vector<Request>& requests() const { return requests_; }

 private:
  explicit FakeWindowManager(void* display) : display_(display) {}
  void manage(unsigned long window);

  void* display_;
  unsigned long check_ = 0;
  std::vector<unsigned long> managed_;
  std::vector<Request> requests_;
};

}  // namespace ksx::test
