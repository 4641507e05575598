/*
 * Builds pages and objects for model tests and provides a PageHost that records each request as
 * one text entry, so a test can compare the exact order of host calls. AddObject and MakePage give
 * the page ownership of every new object. Order reads the page's objects back in drawing order, so
 * a test can set up a page, act on it, then check both the order and the calls.
 */
#pragma once
// Small builders for pages and a host that records what the model asked of it.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/page.h"
#include "document/page_host.h"

namespace ksx::testing {

// Appends to the end, so each new object is drawn last. The returned reference stays valid after
// later appends because the vector holds unique_ptrs, not the objects themselves.
inline PageObject& AddObject(Page& page, std::string name, ObjectKind kind = ObjectKind::Rectangle,
                             Rect rect = {}, std::vector<std::string> members = {}) {
  auto object = std::make_unique<PageObject>();
  object->name = std::move(name);
  object->kind = kind;
  object->rect = rect;
  object->members = std::move(members);
  page.objects.push_back(std::move(object));
  return *page.objects.back();
}

inline std::unique_ptr<Page> MakePage(std::string name, std::initializer_list<const char*> objectNames = {}) {
  auto page = std::make_unique<Page>();
  page->name = std::move(name);
  for (const char* objectName : objectNames) AddObject(*page, objectName);
  return page;
}

// Names of the page's objects in drawing order, space separated.
inline std::string Order(const Page& page) {
  std::string out;
  // Example: objects a then b give "a b"; an empty page gives an empty string.
  for (const auto& object : page.objects) out += (out.empty() ? "" : " ") + object->name;
  return out;
}

class RecordingHost : public PageHost {
 public:
  std::vector<std::string> calls;
  std::function<void()> duringScript;  // lets a test act as a script would

  void closePage(Page& page) override { calls.push_back("close " + page.name); }
  void releaseBackgroundCache(Page& page) override { calls.push_back("release " + page.name); }
  void resetTransientState(Page& page) override { calls.push_back("reset " + page.name); }
  void runExitScript(Page& page) override {
    calls.push_back("script exit " + page.name);
    // The callback runs after the entry is pushed, so anything it triggers is recorded after
    // "script exit" for this page.
    if (duringScript) duringScript();
  }
  void cancelFade(Page&, PageObject& object) override { calls.push_back("cancelFade " + object.name); }
  void setTimer(int32_t id, int32_t ms) override {
    calls.push_back("setTimer " + std::to_string(id) + " " + std::to_string(ms));
  }
  void killTimer(int32_t id) override { calls.push_back("killTimer " + std::to_string(id)); }
  void startFrameTimer(PageObject& animation) override { calls.push_back("startFrameTimer " + animation.name); }
  void showHostedWindows(Page&, PageObject& object, bool visible) override {
    calls.push_back((visible ? "show " : "hide ") + object.name);
  }
  void moveHostedWindows(Page&, PageObject& object) override { calls.push_back("move " + object.name); }
};

}  // namespace ksx::testing
