/*
 * Tests CPageManager, which owns the ordinary pages and two master pages, tracks the current page
 * by a raw pointer into them, and remembers the previous page's name. The tests cover resolving
 * "page::object" names and page names, stepping between pages with host calls, and resetting. The
 * fixtures fill the page list in SetUp, and RecordingHost records each host call as a string, in
 * order.
 */
#include <gtest/gtest.h>

#include "document/page_manager.h"
#include "model_test_support.h"

namespace ksx {
namespace {

using testing::AddObject;
using testing::MakePage;
using testing::RecordingHost;
using Calls = std::vector<std::string>;

// Pages Intro, Main, Intro (a second page of the same name) and both masters, each
// master holding its own Menu; the masters carry names an author gave them.
class Lookup : public ::testing::Test {
 protected:
  // The masters are renamed after their Menu objects are added, to show that lookups use fixed
  // aliases rather than a master's current name.
  void SetUp() override {
    manager.pages.push_back(MakePage("Intro", {"Title", "Sub::Part"}));
    manager.pages.push_back(MakePage("Main", {"Body"}));
    manager.pages.push_back(MakePage("Intro", {"Second"}));
    manager.currentPage = manager.pages[0].get();
    AddObject(*manager.masterPage, "Menu");
    AddObject(*manager.masterLayer, "Menu");
    manager.masterPage->name = "My background";
    manager.masterLayer->name = "Renamed Layer";
  }
  Page& intro() { return *manager.pages[0]; }
  Page& main() { return *manager.pages[1]; }
  CPageManager manager;
};

TEST(PageManager, StartsWithFreshMastersAndNoPages) {
  CPageManager manager;
  ASSERT_TRUE(manager.masterPage && manager.masterLayer);
  EXPECT_EQ(manager.masterPage->name, "Master Page 000");
  EXPECT_EQ(manager.masterLayer->name, "Master Layer 000");
  EXPECT_TRUE(manager.pages.empty());
  EXPECT_EQ(manager.currentPage, nullptr);
  EXPECT_EQ(manager.FindObject("Anything"), nullptr);
  EXPECT_EQ(manager.FindPage("Anything"), nullptr);
}

TEST_F(Lookup, FindObjectResolvesQualifiedNames) {
  struct Case {
    const char* name;
    Page* page;  // where the object must be found; null = not found
    const char* object;
  };
  // Master aliases without the number match in any case, while the long forms match only in their
  // exact case. Page and object names match in any case, and only the first page named Intro
  // counts. The name splits at the first "::", and an unqualified name searches only the current
  // page. An empty page part finds nothing.
  const Case cases[] = {
      {"Master Layer::Menu", manager.masterLayer.get(), "Menu"},
      {"Master Layer 000::menu", manager.masterLayer.get(), "Menu"},
      {"master layer::MENU", manager.masterLayer.get(), "Menu"},
      {"master page::Menu", manager.masterPage.get(), "Menu"},
      {"MASTER PAGE::Menu", manager.masterPage.get(), "Menu"},
      {"Master Page 000::Menu", manager.masterPage.get(), "Menu"},
      {"master page 000::Menu", nullptr, nullptr},  // only the exact long form is an alias
      {"Renamed Layer::Menu", nullptr, nullptr},
      {"Intro::Title", &intro(), "Title"},
      {"iNTRO::tITLE", &intro(), "Title"},
      {"Intro::Second", nullptr, nullptr},  // only the first page of that name counts
      {"MAIN::body", &main(), "Body"},
      {"Intro::Sub::Part", &intro(), "Sub::Part"},  // split at the first qualifier
      {"title", &intro(), "Title"},                  // unqualified: the current page
      {"Body", nullptr, nullptr},
      {"Menu", nullptr, nullptr},
      {"Nowhere::Title", nullptr, nullptr},
      {"::Title", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageObject* found = manager.FindObject(c.name);
    if (!c.page) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, c.object);
    EXPECT_EQ(manager.PageOf(found), c.page);
  }
  // After the lookups both masters carry their default names again, although SetUp renamed them.
  EXPECT_EQ(manager.masterPage->name, "Master Page 000");
  EXPECT_EQ(manager.masterLayer->name, "Master Layer 000");
}

TEST_F(Lookup, FindPageMatchesCaseSensitively) {
  struct Case {
    const char* name;
    Page* page;
  };
  // Unlike FindObject, page names and master aliases here match only in their exact case. Whatever
  // follows "::" is ignored.
  const Case cases[] = {
      {"Intro::x", &intro()},
      {"Main::Body", &main()},
      {"main::Body", nullptr},
      {"Master Page::x", manager.masterPage.get()},
      {"Master Page 000::x", manager.masterPage.get()},
      {"Master Layer::x", manager.masterLayer.get()},
      {"Master Layer 000::x", manager.masterLayer.get()},
      {"master layer::x", nullptr},
      {"Renamed Layer::x", nullptr},
      {"Body", &intro()},  // unqualified: the current page, by its name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager.FindPage(c.name), c.page);
  }
  // Without a current page an unqualified name finds nothing, while a qualified one still
  // resolves.
  manager.currentPage = nullptr;
  EXPECT_EQ(manager.FindPage("Body"), nullptr);
  EXPECT_EQ(manager.FindObject("Title"), nullptr);
  EXPECT_EQ(manager.FindObject("Intro::Title")->name, "Title");
}

TEST_F(Lookup, PageOfKnowsEveryLayer) {
  EXPECT_EQ(manager.PageOf(main().objects[0].get()), &main());
  EXPECT_EQ(manager.PageOf(manager.masterLayer->objects[0].get()), manager.masterLayer.get());
  PageObject stray;
  // PageOf searches the ordinary pages and both masters; an object held elsewhere, or null, gives
  // null.
  EXPECT_EQ(manager.PageOf(&stray), nullptr);
  EXPECT_EQ(manager.PageOf(nullptr), nullptr);
}

// Pages A, B, C.
class PageChange : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B", "C"}) manager.pages.push_back(MakePage(name));
  }
  Page* page(size_t i) { return manager.pages[i].get(); }
  CPageManager manager;
  RecordingHost host;
};

TEST_F(PageChange, GoToPageBySteps) {
  struct Case {
    size_t from;
    PageStep step;
    bool changed;
    size_t to;
    const char* previous;  // a found target, even the current page, records where we came from
    Calls calls;
  };
  // The current page is closed on every call. Release and the script exit follow only when the
  // page actually changes, in the order close, release, script exit. A step past either end finds
  // no target and leaves previousPageName untouched.
  const Case cases[] = {
      {0, PageStep::Next, true, 1, "A", {"close A", "release A", "script exit A"}},
      {2, PageStep::Next, false, 2, "unchanged", {"close C"}},
      {0, PageStep::Previous, false, 0, "unchanged", {"close A"}},
      {2, PageStep::Previous, true, 1, "C", {"close C", "release C", "script exit C"}},
      {1, PageStep::First, true, 0, "B", {"close B", "release B", "script exit B"}},
      {0, PageStep::Last, true, 2, "A", {"close A", "release A", "script exit A"}},
      {2, PageStep::Last, false, 2, "C", {"close C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("step " + std::to_string(int(c.step)) + " from " + page(c.from)->name);
    manager.currentPage = page(c.from);
    manager.previousPageName = "unchanged";
    host.calls.clear();
    EXPECT_EQ(manager.GoToPage(c.step, &host), c.changed);
    EXPECT_EQ(manager.currentPage, page(c.to));
    EXPECT_EQ(manager.previousPageName, c.previous);
    EXPECT_EQ(host.calls, c.calls);
  }
}

TEST_F(PageChange, GoToPageNamed) {
  manager.currentPage = page(0);
  // Right after start there is no previous page to go back to.
  EXPECT_FALSE(manager.GoToPageNamed("LASTPAGE", true, &host));
  EXPECT_EQ(manager.currentPage, page(0));
  EXPECT_EQ(host.calls, (Calls{"close A"}));

  host.calls.clear();
  // The second argument chooses case-insensitive matching: with false, "c" misses "C", and with
  // true it finds it.
  EXPECT_FALSE(manager.GoToPageNamed("c", false, &host));  // missing: closed, yet still current
  EXPECT_EQ(manager.currentPage, page(0));
  EXPECT_EQ(host.calls, (Calls{"close A"}));

  EXPECT_TRUE(manager.GoToPageNamed("c", true, &host));
  EXPECT_EQ(manager.currentPage, page(2));
  EXPECT_EQ(manager.previousPageName, "A");

  host.calls.clear();
  // LASTPAGE goes to the page named by previousPageName, A here, and records C as the new previous
  // page.
  EXPECT_TRUE(manager.GoToPageNamed("LASTPAGE", false, &host));
  EXPECT_EQ(manager.currentPage, page(0));
  EXPECT_EQ(manager.previousPageName, "C");
  EXPECT_EQ(host.calls, (Calls{"close C", "release C", "script exit C"}));

  EXPECT_FALSE(manager.GoToPageNamed("lastpage", true, &host));  // the keyword is exact
  EXPECT_EQ(manager.currentPage, page(0));
}

TEST_F(PageChange, FirstOfSeveralPagesWithTheSameName) {
  manager.pages.push_back(MakePage("b"));
  manager.currentPage = page(0);
  // The first page in list order that matches wins: "B" when matching in any case, "b" only when
  // matching exactly.
  EXPECT_TRUE(manager.GoToPageNamed("b", true, nullptr));
  EXPECT_EQ(manager.currentPage, page(1));
  EXPECT_TRUE(manager.GoToPageNamed("b", false, nullptr));
  EXPECT_EQ(manager.currentPage, page(3));
}

TEST_F(PageChange, ExitScriptThatReplacesThePagesLeavesNoFreedPageCurrent) {
  manager.currentPage = page(0);
  // The script exit runs while the page is being left. It frees every page, so GoToPage reports no
  // change, and the current page is the one the script set, not the freed target.
  host.duringScript = [this] {
    manager.DeleteAllPages();
    manager.pages.push_back(MakePage("New"));
    manager.currentPage = manager.pages[0].get();
  };
  EXPECT_FALSE(manager.GoToPage(PageStep::Next, &host));
  EXPECT_EQ(manager.currentPage, manager.pages[0].get());
  EXPECT_EQ(manager.currentPage->name, "New");
}

TEST_F(PageChange, WithoutCurrentPage) {
  // Next needs a current page; First does not. With no page to leave, the host gets no calls.
  EXPECT_FALSE(manager.GoToPage(PageStep::Next, &host));
  EXPECT_TRUE(manager.GoToPage(PageStep::First, &host));
  EXPECT_EQ(manager.currentPage, page(0));
  EXPECT_TRUE(host.calls.empty());  // nothing was left behind

  // DeleteAllPages clears currentPage too, and every navigation then fails on the empty list.
  manager.DeleteAllPages();
  EXPECT_TRUE(manager.pages.empty());
  EXPECT_EQ(manager.currentPage, nullptr);
  EXPECT_FALSE(manager.GoToPage(PageStep::Last, &host));
  EXPECT_FALSE(manager.GoToPageNamed("A", true, &host));
}

TEST_F(PageChange, ResetPageStateTouchesCurrentPageAndMasters) {
  manager.currentPage = page(1);
  // Only the current page and the two masters have runningEffects cleared, with one host reset
  // each, in that order; page A keeps its 2.
  for (Page* p : {page(0), page(1), manager.masterPage.get(), manager.masterLayer.get()}) p->runningEffects = 2;
  manager.ResetPageState(&host);
  EXPECT_EQ(page(0)->runningEffects, 2);
  EXPECT_EQ(page(1)->runningEffects, 0);
  EXPECT_EQ(manager.masterPage->runningEffects, 0);
  EXPECT_EQ(manager.masterLayer->runningEffects, 0);
  EXPECT_EQ(host.calls, (Calls{"reset B", "reset Master Page 000", "reset Master Layer 000"}));
}

TEST(PageManager, ResetMastersGivesEmptyFreshMasters) {
  CPageManager manager;
  AddObject(*manager.masterLayer, "Menu");
  manager.masterLayer->name = "Renamed";
  // ResetMasters gives a master with no objects and its default name back.
  manager.ResetMasters();
  EXPECT_TRUE(manager.masterLayer->objects.empty());
  EXPECT_EQ(manager.masterLayer->name, "Master Layer 000");
}

}  // namespace
}  // namespace ksx
