// Every version's layout: hand-made documents read into the right fields and write
// back byte for byte; models made in code survive write → read → write.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "document/fixups.h"
#include "reader_test_support.h"

namespace ksx {
namespace {

using testing::HandDocument;
using testing::ReadBytes;
using testing::SameDocument;

constexpr int32_t kNewest = 31;  // one past the newest layout reads the same way

// An empty list gives an empty string, so "1,2/" and "/" tell filled lists from empty ones.
std::string Join(const std::vector<int32_t>& values) {
  std::ostringstream s;
  for (size_t i = 0; i < values.size(); ++i) s << (i ? "," : "") << values[i];
  return s.str();
}

// Searches only the first page; at(0) throws when there is none, and a missing name throws too, so
// the test fails with a message instead of reading a bad reference.
const PageObject& Named(const Document& doc, const std::string& name) {
  for (const auto& o : doc.pages.pages.at(0)->objects)
    if (o->name == name) return *o;
  throw std::runtime_error("no object " + name);
}

TEST(DocumentVersions, HandMadeDocumentsReadCleanAndWriteBackUnchanged) {
  for (int32_t v = 1; v <= kNewest; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    const auto bytes = HandDocument(v);
    auto r = ReadBytes(bytes);
    EXPECT_FALSE(r->outcome.truncated);
    EXPECT_FALSE(r->outcome.loadFailed);
    EXPECT_TRUE(r->outcome.messages.empty());
    ASSERT_EQ(r->doc.version, v);
    ASSERT_EQ(r->doc.pages.pages.size(), 1u);
    EXPECT_EQ(r->doc.pages.pages[0]->objects.size(), testing::HandObjects().size());

    const WriteResult written = WriteDocument(r->doc);
    ASSERT_TRUE(written.error.empty()) << written.error;
    // Byte equality requires the writer to emit every field the reader consumed, in the same order
    // and with the same gates.
    EXPECT_EQ(written.bytes, bytes);
    auto again = ReadBytes(written.bytes);
    EXPECT_TRUE(SameDocument(again->doc, r->doc));
  }
}

// Each field with the version that brought it: older documents leave the value a
// fresh window has.
struct Gate {
  int32_t since;
  const char* what;
  std::function<std::string(const Document&)> get;
  // Values are compared as strings, so fields with more than one part are joined first: transition
  // 71, 73, 3, 85 gives "7173385", and the fresh 0, 1, 0, 0 gives "0100".
  std::string stored;   // the hand-made document's value
  std::string fresh;    // the value before any document
};

TEST(DocumentVersions, FieldsAppearFromTheVersionThatBroughtThem) {
  auto str = [](auto v) { return std::to_string(v); };
  const auto text = [](const Document& d) -> const PageObject& { return Named(d, "Text"); };
  const std::vector<Gate> gates = {
      {8, "dragWindow", [&](const Document& d) { return str(d.settings.dragWindow); }, "0", "1"},
      {8, "backdropDisplay", [&](const Document& d) { return str(d.settings.backdropDisplay); }, "2", "0"},
      {8, "desktopMode", [&](const Document& d) { return str(d.settings.desktopMode); }, "1", "0"},
      {8, "kioskMode", [&](const Document& d) { return str(d.settings.kioskMode); }, "1", "0"},
      {10, "backdropFullScreen", [&](const Document& d) { return str(d.settings.backdropFullScreen); }, "1", "0"},
      {7, "afterShape", [](const Document& d) { return d.unused.afterShape; }, "after", ""},
      {5, "rememberPosition", [&](const Document& d) { return str(d.settings.rememberPosition); }, "1", "0"},
      {5, "profileSection", [](const Document& d) { return d.settings.profileSection; }, "MySection", "KSX"},
      {6, "noPalette", [&](const Document& d) { return str(d.settings.noPalette); }, "0", "1"},
      {9, "noBackground", [&](const Document& d) { return str(d.settings.noBackground); }, "1", "0"},
      {12, "v12", [&](const Document& d) { return str(d.unused.v12[1]); }, "122", "0"},
      {13, "displayModeRequest",
       [&](const Document& d) { return str(d.settings.displayModeRequest) + str(d.settings.displayModeForced); },
       "11", "00"},
      {13, "displayMode", [&](const Document& d) { return str(d.settings.displayMode); }, "2", "0"},
      {13, "processPriority", [&](const Document& d) { return str(d.settings.processPriority); }, "0", "1"},
      {14, "v14", [](const Document& d) { return Join(d.unused.v14a) + "/" + Join(d.unused.v14b); }, "1,2/", "/"},
      {17, "v17", [](const Document& d) { return d.unused.v17[5]; }, "v6", ""},
      {29, "v29", [](const Document& d) { return d.unused.v29; }, "v7", ""},
      {18, "minimizeBox", [&](const Document& d) { return str(d.settings.minimizeBox); }, "0", "1"},
      {30, "maximizeBox", [&](const Document& d) { return str(d.settings.maximizeBox); }, "1", "0"},
      {30, "resizable", [&](const Document& d) { return str(d.settings.resizable); }, "1", "0"},
      {19, "flashHostOption", [&](const Document& d) { return str(d.settings.flashHostOption); }, "5", "0"},
      {20, "v20", [&](const Document& d) { return str(d.unused.v20); }, "9", "0"},
      {3, "masters", [](const Document& d) { return d.pages.masterPage->name + d.pages.masterLayer->name; }, "MPML",
       "Master Page 000Master Layer 000"},
      {7, "store", [&](const Document& d) { return str(d.pages.embeddedFiles.entries.size()); }, "1", "0"},
      {4, "enterScript", [&](const Document& d) { return str(d.pages.pages[0]->enterScript.statements.size()); }, "1",
       "0"},
      {11, "transition",
       [&](const Document& d) {
         const Page& p = *d.pages.pages[0];
         return str(p.transitionParam1) + str(p.transitionParam3) + str(p.transitionData.data.size()) +
                str(p.unusedValues21[4]);
       },
       "7173385", "0100"},
      {19, "exitScript", [&](const Document& d) { return str(d.pages.pages[0]->exitScript.statements.size()); }, "1",
       "0"},
      {2, "pressTarget2", [&](const Document& d) { return text(d).pressTarget2 + str(text(d).pressAction2); },
       "press211", "0"},
      {4, "scripts 1-3", [&](const Document& d) { return str(text(d).script(3).statements.size()); }, "1", "0"},
      {7, "timerId", [&](const Document& d) { return str(Named(d, "Gif").timerId) + str(Named(d, "Gif").gifData.size()); },
       "425", "00"},
      {12, "comment", [&](const Document& d) { return str(text(d).hasComment) + text(d).comment; }, "1tip", "0"},
      {15, "scripts 4-5", [&](const Document& d) { return str(text(d).script(4).statements.size()); }, "1", "0"},
      {16, "script 6", [&](const Document& d) { return str(text(d).script(6).statements.size()); }, "1", "0"},
      {21, "mask", [&](const Document& d) { return str(text(d).mask.has_value()); }, "1", "0"},
      {22, "extraPoints",
       [&](const Document& d) { return str(text(d).extraPoints.size()) + str(text(d).pointsExtra2); }, "162", "00"},
      {23, "settingsV",
       [&](const Document& d) {
         const SettingsV& s = text(d).settingsV;
         return str(s.v1) + str(s.originY) + str(s.v3) + str(s.v5) + str(s.v8);
       },
       "181150" + std::to_string(0x00ABCDEF), "00000"},
      {24, "settingsV.v9", [&](const Document& d) { return str(text(d).settingsV.v9); }, "1", "0"},
  };
  // A field must hold its stored value from its `since` version on and the fresh value in every
  // version before that.
  for (int32_t v = 1; v <= kNewest; ++v) {
    auto r = ReadBytes(HandDocument(v));
    for (const Gate& g : gates)
      EXPECT_EQ(g.get(r->doc), v >= g.since ? g.stored : g.fresh) << g.what << " in version " << v;
  }
}

// The fix-ups bring old records to today's meaning.
TEST(DocumentVersions, OldRecordsAreBroughtToTodaysMeaning) {
  for (int32_t v = 1; v <= kNewest; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    auto r = ReadBytes(HandDocument(v));
    const Document& d = r->doc;

    const PageObject& button = Named(d, "Button");
    // Kind 11 before version 24 takes the fixed colours Rgb(0, 0, 128) and Rgb(255, 255, 255)
    // whatever was stored.
    EXPECT_EQ(button.colourC, v < 24 ? Rgb(0, 0, 128) : 0x00C0C0C0u);
    EXPECT_EQ(button.colourD, v < 24 ? Rgb(255, 255, 255) : 0x00102030u);

    EXPECT_EQ(Named(d, "List").option6, v < 25 ? 1 : 26);

    const Rect line = Named(d, "Line").rect;
    // The stored rect is 10,10,50,50: before version 25 it is moved in by 4 on the left and top
    // and 3 on the right and bottom, in version 25 it grows by 1, and from 26 it stays as stored.
    const Rect expected = v < 25 ? Rect{14, 14, 47, 47} : v < 26 ? Rect{10, 10, 51, 51} : Rect{10, 10, 50, 50};
    EXPECT_EQ(line, expected);

    const PageObject& edit = Named(d, "Edit");
    EXPECT_EQ(edit.param1, v < 28 ? 3 : 11);
    EXPECT_EQ(edit.colourC, v < 28 ? 0u : 0x00C0C0C0u);
    EXPECT_EQ(edit.style3, v < 28 ? 0 : 33);
    EXPECT_EQ(edit.settingsV.v3, v < 28 ? 0 : 1);
    EXPECT_EQ(edit.settingsV.v4, v < 28 ? 1 : 0);

    const PageObject& video = Named(d, "Video");
    // Before version 22 the stored params are moved into options: param4 14 goes to option6,
    // param2 12 to option5, param1 11 to option4, and param1 becomes 0.
    if (v < 22) {
      EXPECT_EQ(video.option6, 14);  // from param4
      EXPECT_EQ(video.option5, 12);  // from param2
      EXPECT_EQ(video.option4, 11);  // from param1
      EXPECT_EQ(video.param1, 0);
      EXPECT_EQ(video.opacity, 1.0);
      EXPECT_EQ(video.option2, 27);  // the old option7
      // Before version 22 the Video object's script 2 must hold the same statements as script 4.
      EXPECT_EQ(video.script(2).statements, video.script(4).statements);
    } else {
      EXPECT_EQ(video.option6, 26);
      EXPECT_EQ(video.param1, 11);
      EXPECT_EQ(video.opacity, 0.25);
    }
    EXPECT_EQ(video.option7, v < 27 ? 1 : 27);
    // Before version 23 the stored picture3 is replaced by fixed pixels; from 23 the stored six
    // bytes are kept.
    const std::vector<uint8_t> pressed =
        v < 23 ? std::vector<uint8_t>{245, 245, 245, 55, 55, 55} : std::vector<uint8_t>{10, 200, 1, 2, 3, 4};
    EXPECT_EQ(video.picture3->pixels.rgb, pressed);
  }
}

ScriptStatement Statement(int32_t kind, std::string arg) {
  ScriptStatement st;
  st.kind = kind;
  st.objectArg = std::move(arg);
  return st;
}

// A model made in code, with values no fix-up would produce, written at every version.
std::unique_ptr<Document> ModelForVersion(int32_t v) {
  // Objects of seven kinds, all in the new form, with values the fix-ups would change, so the test
  // shows which fix-ups leave already-written values alone.
  auto owned = std::make_unique<Document>();
  Document& doc = *owned;
  doc.version = v;
  doc.magic = "Kestrelix" + std::to_string(v);
  doc.settings.title = "Model";
  doc.settings.windowLayer = 0;
  doc.settings.desktopMode = true;
  doc.settings.displayModeRequest = 1;
  doc.settings.displayModeForced = true;
  doc.settings.noBackground = 1;
  doc.settings.showCaption = 0;
  doc.unused.v14a = {5, 6, 7};
  auto page = std::make_unique<Page>();
  page->name = "Only";
  page->cursor = 4;
  page->enterScript.statements.push_back(Statement(17, "a"));
  page->transitionData.data = {1, 2, 3, 4};
  page->transitionData.packed = true;
  for (ObjectKind kind : {ObjectKind::Video, ObjectKind::TextBTN, ObjectKind::ListBox, ObjectKind::Line,
                          ObjectKind::EditBox, ObjectKind::AnimatedGif, ObjectKind::Image}) {
    auto o = std::make_unique<PageObject>();
    o->kind = kind;
    o->formMarker = -1;
    o->name = std::string(ObjectKindName(kind));
    o->rect = {INT32_MAX - 1, INT32_MIN + 2, 7, 8};  // the Line fix-up must not overflow
    o->param1 = 5;
    o->option2 = 6;
    o->option4 = 7;
    o->option7 = 8;
    o->opacity = 0.75;
    o->settingsV.v1 = 1;
    o->settingsV.originX = -3;
    o->settingsV.v3 = 1;
    o->settingsV.v5 = 9;
    o->settingsV.v9 = 1;
    o->script(2).statements.push_back(Statement(3, "two"));
    o->script(4).statements.push_back(Statement(4, "four"));
    o->picture1 = PictureBlock{};
    // A 2 × 2 buffer takes 2 × 2 × 3 = 12 colour bytes.
    o->picture1->pixels = *PixelBuffer::Make(2, 2);
    o->picture1->pixels.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    o->picture1->layout = BlockLayout::SecondZlib;
    o->picture3 = o->picture1;
    o->mask = o->picture1;
    o->font.faceName = std::string(40, 'F');  // too long to be read back
    o->gifData = {9, 9};
    o->timerId = 12;
    page->objects.push_back(std::move(o));
  }
  doc.pages.pages.push_back(std::move(page));
  return owned;
}

TEST(DocumentVersions, ModelsWrittenAtEveryVersionReadBackStable) {
  for (int32_t v = 1; v <= kNewest; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    const auto model = ModelForVersion(v);
    const WriteResult first = WriteDocument(*model);
    ASSERT_TRUE(first.error.empty()) << first.error;
    auto once = ReadBytes(first.bytes);
    ASSERT_FALSE(once->outcome.truncated);
    ASSERT_TRUE(once->outcome.messages.empty());
    const WriteResult second = WriteDocument(once->doc);
    // A second write equal to the first means reading the first bytes applied no fix-up that
    // changed them.
    EXPECT_EQ(second.bytes, first.bytes);
    auto twice = ReadBytes(second.bytes);
    EXPECT_TRUE(SameDocument(twice->doc, once->doc));

    const Document& d = once->doc;
    EXPECT_EQ(d.settings.title, "Model");
    EXPECT_EQ(d.pages.pages[0]->cursor, 4);
    // desktopMode survives only where the layout stores it: from version 8, as displayModeForced
    // does from version 13.
    EXPECT_EQ(d.settings.desktopMode, v >= 8);
    EXPECT_EQ(d.settings.displayModeForced, v >= 13);
    // Index 3 is the Line object, in the order of the kinds above; its extreme coordinates must
    // come back unchanged at every version.
    const PageObject& line = *d.pages.pages[0]->objects[3];
    EXPECT_EQ(line.rect, (Rect{INT32_MAX - 1, INT32_MIN + 2, 7, 8}));
    // The face name of 40 characters is not read back, and "Arial" comes back in its place.
    EXPECT_EQ(line.font.faceName, "Arial");
  }
}

TEST(DocumentVersions, WriterRefusesModelsWithoutAForm) {
  Document noVersion;
  // Version 0 has no layout, so the writer must report an error.
  noVersion.version = 0;
  EXPECT_FALSE(WriteDocument(noVersion).error.empty());

  Document negativeKind;
  auto page = std::make_unique<Page>();
  page->objects.push_back(std::make_unique<PageObject>());
  page->objects[0]->kind = ObjectKind(-4);  // needs the new form to be told from its marker
  negativeKind.pages.pages.push_back(std::move(page));
  EXPECT_FALSE(WriteDocument(negativeKind).error.empty());
  // With the new-form marker set, the write succeeds and the negative kind reads back as -4.
  negativeKind.pages.pages[0]->objects[0]->formMarker = -1;
  auto r = ReadBytes(WriteDocument(negativeKind).bytes);
  EXPECT_EQ(int32_t(r->doc.pages.pages[0]->objects[0]->kind), -4);

  Document missingBackground;
  missingBackground.pages.pages.push_back(std::make_unique<Page>());
  // The background image flag is set while no image is supplied, which the writer must refuse.
  missingBackground.pages.pages[0]->backgroundImageOn = 1;
  EXPECT_FALSE(WriteDocument(missingBackground).error.empty());
}

}  // namespace
}  // namespace ksx
