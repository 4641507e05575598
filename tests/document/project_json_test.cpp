// The JSON form of a document: defaults, conversions, dump ⇄ build symmetry, errors.
#include "cli/project/project_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/hash.h"
#include "cli/project/binary_files.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty directory under the build tree, named suite.test. Removing it
// first keeps files from an earlier run from satisfying a test.
fs::path Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::path(KSX_BINARY_DIR) / "test-tmp" / "project" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Relative file paths in the text resolve against base. A failed parse is recorded by EXPECT_TRUE
// with its error, and callers still ASSERT_TRUE the returned pointer before using it.
std::unique_ptr<Document> Load(std::string_view text, const fs::path& base = {}) {
  ProjectResult r = DocumentFromJsonText(text, ProjectInput{base});
  EXPECT_TRUE(r) << r.error;
  return std::move(r.document);
}

// Uses at() on both levels so a wrong page or object index throws instead of reading past the end.
const PageObject& Object(const Document& doc, size_t page, size_t index) {
  return *doc.pages.pages.at(page)->objects.at(index);
}

// Each byte is seed + 7·i cut to eight bits, so seed 11 starts 11, 18, 25. The result of Make is
// dereferenced without a check, so w and h must be sizes it accepts.
PixelBuffer Pixels(int32_t w, int32_t h, uint8_t seed) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = uint8_t(seed + i * 7);
  return p;
}

// Two page entries, one of them empty, give a full document: version 30 with its matching magic,
// default settings, a numbered name for the unnamed page, the first page as current, and a master
// page and master layer.
TEST(ProjectJson, AFewLinesGiveAWholeDocumentWithModelDefaults) {
  auto doc = Load(R"({"pages": [{}, {"name": "Two"}]})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->version, 30);
  EXPECT_EQ(doc->magic, "Kestrelix30");
  EXPECT_EQ(doc->settings.title, "Untitled");
  EXPECT_EQ(doc->settings.pageWidth, 100);
  ASSERT_EQ(doc->pages.pages.size(), 2u);
  EXPECT_EQ(doc->pages.pageCount, 2);
  EXPECT_EQ(doc->pages.pages[0]->name, "Page 1");
  EXPECT_EQ(doc->pages.pages[1]->name, "Two");
  EXPECT_EQ(doc->pages.pages[1]->transitionParam3, 1);
  EXPECT_EQ(doc->pages.currentPage, doc->pages.pages[0].get());
  EXPECT_EQ(doc->pages.masterPage->name, "Master Page 000");
  EXPECT_EQ(doc->pages.masterLayer->name, "Master Layer 000");
  EXPECT_EQ(doc->unused.storedProfileSection, "KSX");
}

TEST(ProjectJson, NamesTextsAndColoursReachTheModel) {
  auto doc = Load(R"({
    "version": 12,
    "settings": {"title": "Café €", "displayModeRequest": 3, "desktopMode": true},
    "pages": [{
      "cursor": 3,
      "backgroundColour": "#102030",
      "objects": [
        {"kind": "TextBTN", "name": "Go", "rect": [1, 2, 81, 27], "colourA": "#FF8000", "colourB": 255,
         "comment": "tip",
         "scripts": [[], [{"kind": "nextpage"}, {"kind": "Message", "objectArg": "A", "text": "B"},
                          {"kind": 99, "text": "a=1"}, {"kind": "Hide", "argCount": 0}]]},
        {"kind": 26, "opacity": 0.25},
        {"kind": "Text", "scripts": [[], [], [], [{"kind": "Exit"}]]}
      ]}]})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->magic, "Kestrelix12");
  // The UTF-8 title reaches the model as one byte per character: é becomes E9 and € becomes 80.
  EXPECT_EQ(doc->settings.title, "Caf\xE9 \x80");
  // With desktopMode true, the requested mode 3 is kept only in the unused block, while the model
  // gets request 1 and the forced flag.
  EXPECT_EQ(doc->settings.displayModeRequest, 1);
  EXPECT_TRUE(doc->settings.displayModeForced);
  EXPECT_EQ(doc->unused.storedDisplayModeRequest, 3);
  EXPECT_EQ(doc->unused.storedWindowLayer, 2);
  const Page& page = *doc->pages.pages[0];
  // The given cursor 3 is stored as 4, one more than the JSON value.
  EXPECT_EQ(page.storedCursor, 4);
  EXPECT_EQ(page.backgroundColour, Rgb(0x10, 0x20, 0x30));

  const PageObject& button = Object(*doc, 0, 0);
  EXPECT_EQ(button.kind, ObjectKind::TextBTN);
  EXPECT_EQ(button.rect, (Rect{1, 2, 81, 27}));
  // A colour may be "#RRGGBB" (FF8000 gives 255, 128, 0) or a plain number, which is kept as is.
  // colourC, which is not given, defaults to white.
  EXPECT_EQ(button.colourA, Rgb(255, 128, 0));
  EXPECT_EQ(button.colourB, 255u);
  EXPECT_EQ(button.colourC, Rgb(255, 255, 255));
  // A comment sets hasComment to 1; the object without one stays at 0.
  EXPECT_EQ(button.hasComment, 1);
  EXPECT_LT(button.formMarker, 0) << "scripts in slots 1-3 need the new record form";
  // script(n) counts from 1: the second list under "scripts" is script(2), and the empty first
  // list still takes up a slot.
  const auto& s = button.script(2).statements;
  ASSERT_EQ(s.size(), 4u);
  // The lowercase "nextpage" still resolves to a command. The table supplies kind and argCount, a
  // numeric kind such as 99 passes through with argCount 0, and an explicit argCount overrides the
  // table.
  EXPECT_EQ(s[0].kind, 9);
  EXPECT_EQ(s[0].argCount, 0);
  EXPECT_EQ(s[1].kind, 30);
  EXPECT_EQ(s[1].argCount, 2);
  EXPECT_EQ(s[1].objectArg, "A");
  EXPECT_EQ(s[2].kind, 99);
  EXPECT_EQ(s[2].argCount, 0);
  EXPECT_EQ(s[3].kind, 0);
  EXPECT_EQ(s[3].argCount, 0) << "a given argCount wins over the table's";
  // A script given as a plain list gets trailer -1.
  EXPECT_EQ(button.script(2).trailer, -1);

  // A numeric kind is taken as the ObjectKind of that number.
  EXPECT_EQ(Object(*doc, 0, 1).kind, ObjectKind(26));
  EXPECT_EQ(Object(*doc, 0, 1).opacity, 0.25);
  EXPECT_EQ(Object(*doc, 0, 1).hasComment, 0);
  EXPECT_EQ(Object(*doc, 0, 2).formMarker, 0) << "slot 4 exists in both record forms";
}

// Every kind of value the model holds, including the awkward ones: texts outside
// ASCII, NaN and negative zero, data blocks, pictures in every slot.
constexpr const char* kRichProject = R"({
  "version": 30,
  "secureLayers": [{"secure": 7, "packed": false}],
  "settings": {"title": "Ünïcode – ok", "backdropEnabled": 1,
               "backdropImage": {"width": 2, "height": 1, "rgb": "0102030405ff"}},
  "unused": {"v14a": [1, 2, 3], "v17": ["a", "", "c"], "afterShape": "x"},
  "pages": [{
    "name": "Intro", "kept11": 17, "unusedTexts14": ["p", "q"],
    "backgroundImage": {"width": 1, "height": 2, "rgb": "AQIDBAUG", "layout": "FirstZlib"},
    "transitionData": {"data": "AAECAw==", "packed": true},
    "enterScript": {"statements": [{"kind": "Show", "objectArg": "Logo", "spareReal": {"bits": "7ff8000000000001"}}],
                    "trailer": 5},
    "objects": [
      {"kind": "Image", "formMarker": -1, "name": "Logo", "opacity": -0.0, "points": [[1, 2], [-3, 4]],
       "picture1": {"width": 2, "height": 2, "rgb": "000000ffffff000000ffffff", "layout": "SecondZlib"},
       "picture2": {"width": 1, "height": 1, "rgb": "7f7f7f", "layout": "SecondRaw2", "storedWidth": 9},
       "mask": {"width": 1, "height": 1, "rgb": "808080"},
       "members": ["a", "b"], "appearanceValues": [1, 2, 3, 4, 5, 6],
       "font": {"faceName": "Times New Roman", "weight": 700, "italic": 1},
       "metafile": {"header": "AAAAAAAAAAAAAAAAAAAAAAAAAAAA", "bits": "AQID"},
       "gifData": "R0lGODlh", "settingsV": {"v5": 150, "v8": "#00FF00"},
       "stored": {"rect": 12, "opacity": 0.75, "faceName": "Ä long name", "weird": {"bits": "fff0000000000000"}}}
    ]}],
  "masterLayer": {"objects": [{"kind": "HotSpot", "clickable": 1}]},
  "shapePoints": [[0, 0], [10, 0], [0, 10]],
  "shapeMask": "AAEC", "shapeMaskWidth": 3, "shapeMaskHeight": 1,
  "embeddedFiles": [{"entryKind": 10, "entryName": "a.txt", "data": "aGVsbG8="},
                    {"entryKind": 1, "entryName": "s.wav", "packed": true}]
})";

// Loads the rich project, dumps it with pictures written to files, builds a model from that dump
// and dumps it again. The two dumps must be identical as text.
TEST(ProjectJson, DumpBuildsBackToTheSameModel) {
  const fs::path dir = Scratch();
  auto doc = Load(kRichProject);
  ASSERT_TRUE(doc);
  // Pictures go under dir/files, and the dump refers to them relative to dir, which is also the
  // base the second build reads them from.
  DumpOptions options{dir / "files", dir};
  DumpResult first = DocumentToJson(*doc, options);
  ASSERT_EQ(first.error, "");

  ProjectResult again = DocumentFromJson(first.json, ProjectInput{dir});
  ASSERT_TRUE(again) << again.error;
  DumpResult second = DocumentToJson(*again.document, options);
  EXPECT_EQ(first.json.dump(1), second.json.dump(1));

  // Values JSON cannot write plainly come back bit for bit.
  const Document& d = *again.document;
  const ScriptStatement& statement = d.pages.pages[0]->enterScript.statements[0];
  uint64_t bits = 0;
  // memcpy reads the double's bit pattern, since a NaN compares unequal even to itself and a value
  // check could not see its payload.
  std::memcpy(&bits, &statement.spareReal, 8);
  EXPECT_EQ(bits, 0x7ff8000000000001ull);
  EXPECT_EQ(d.pages.pages[0]->enterScript.trailer, 5);
  const PageObject& logo = Object(d, 0, 0);
  // signbit is used because -0.0 == 0.0 would also pass for a plain zero.
  EXPECT_TRUE(std::signbit(logo.opacity));
  // Entries in stored keep their JSON type: 12 comes back as int64_t, 0.75 as double, a text as a
  // byte string, and the bits form as the infinity it encodes.
  EXPECT_EQ(std::get<double>(logo.stored.at("opacity")), 0.75);
  EXPECT_EQ(std::get<int64_t>(logo.stored.at("rect")), 12);
  EXPECT_EQ(std::get<std::string>(logo.stored.at("faceName")), "\xC4 long name");
  EXPECT_TRUE(std::isinf(std::get<double>(logo.stored.at("weird"))));
  EXPECT_EQ(logo.picture1->pixels.rgb, doc->pages.pages[0]->objects[0]->picture1->pixels.rgb);
  EXPECT_EQ(logo.picture1->layout, BlockLayout::SecondZlib);
  EXPECT_EQ(logo.picture2->storedWidth, 9);
  // storedHeight was not given, so it comes back as the picture's height of 1.
  EXPECT_EQ(logo.picture2->storedHeight, 1);
  // Without a layout, a mask takes SecondZlib and a backdrop picture takes BackdropRaw.
  EXPECT_EQ(logo.mask->layout, BlockLayout::SecondZlib);
  // A colour string in settingsV is stored as the integer of its Rgb value.
  EXPECT_EQ(logo.settingsV.v8, int32_t(Rgb(0, 255, 0)));
  EXPECT_EQ(d.settings.title, "\xDCn\xEF" "code \x96 ok");
  // Giving a backdrop picture, a background picture and a shape mask also sets their flags and the
  // backdrop width. Each secure layer takes the document's magic.
  EXPECT_EQ(d.settings.backdropHasImage, 1);
  EXPECT_EQ(d.settings.backdropImageWidth, 2);
  EXPECT_EQ(d.settings.backdropImage->layout, BlockLayout::BackdropRaw);
  EXPECT_EQ(d.pages.pages[0]->backgroundImageOn, 1);
  EXPECT_EQ(d.pages.hasMask, 1);
  EXPECT_EQ(d.secureLayers.at(0).magic, "Kestrelix30");
  EXPECT_EQ(d.pages.embeddedFiles.entries.at(0).data, std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(d.pages.masterLayer->objects.at(0)->kind, ObjectKind::HotSpot);

  // Pictures went to files a person can open: 24-bit BMPs.
  const std::string ref = first.json["pages"][0]["objects"][0]["picture1"]["file"];
  auto bmp = ReadBinaryFile(dir / ref);
  ASSERT_TRUE(bmp);
  // Offset 28 of a BMP file header holds the bits per pixel.
  EXPECT_EQ((*bmp)[0], 'B');
  EXPECT_EQ((*bmp)[28], 24);
}

// Without DumpOptions, a dump describes pictures, and data blocks longer than kInlineDataLimit, by
// byte count and hash only. Such a dump cannot be built back, and the error points to --files.
TEST(ProjectJson, DumpWithoutFilesShowsPicturesAndLargeDataBySizeAndHash) {
  auto doc = Load(R"({"pages": [{"objects": [{"kind": "Image",
      "picture1": {"width": 2, "height": 1, "rgb": "010203040506"}}]}]})");
  ASSERT_TRUE(doc);
  PageObject& image = *doc->pages.pages[0]->objects[0];
  // One byte over the limit forces the size-and-hash form, while the three metafile bytes stay
  // inline as base64.
  image.gifData.assign(kInlineDataLimit + 1, 0x41);
  image.metafile = MetafileBlock{std::vector<uint8_t>(24, 0), {1, 2, 3}};

  DumpResult dump = DocumentToJson(*doc);
  ASSERT_EQ(dump.error, "");
  const Json& o = dump.json["pages"][0]["objects"][0];
  EXPECT_EQ(o["picture1"]["bytes"], 6);
  EXPECT_EQ(o["picture1"]["hash"], HashHex(image.picture1->pixels.rgb));
  EXPECT_FALSE(o["picture1"].contains("file"));
  EXPECT_EQ(o["gifData"]["bytes"], kInlineDataLimit + 1);
  EXPECT_EQ(o["metafile"]["bits"], "AQID");
  // An absent picture slot is dumped as null.
  EXPECT_TRUE(o["picture2"].is_null());

  ProjectResult back = DocumentFromJson(dump.json);
  EXPECT_FALSE(back);
  EXPECT_NE(back.error.find("--files"), std::string::npos) << back.error;
}

// A BMP path resolves against the base directory, and the JPEG is given by absolute path; the JPEG
// comes from the source tree's examples.
TEST(ProjectJson, PicturesComeFromBmpAndJpegFiles) {
  const fs::path dir = Scratch();
  const PixelBuffer pixels = Pixels(3, 2, 11);
  ASSERT_TRUE(WriteBinaryFile(dir / "p.bmp", PixelsToBmpFile(pixels)));
  const fs::path jpegPath = fs::path(KSX_SOURCE_DIR) / "examples/showcase/photo.jpg";
  auto jpeg = ReadBinaryFile(jpegPath);
  ASSERT_TRUE(jpeg) << jpegPath;

  auto doc = Load(R"({"pages": [{"backgroundImage": {"file": "p.bmp"}, "objects": [{"kind": "Image",
      "picture1": {"file": "p.bmp"}, "mask": {"file": "p.bmp"},
      "picture2": {"file": ")" + jpegPath.string() + R"("},
      "picture3": {"file": ")" + jpegPath.string() + R"(", "layout": "SecondZlib"}}]}]})",
                  dir);
  ASSERT_TRUE(doc);
  const PageObject& o = Object(*doc, 0, 0);
  EXPECT_EQ(o.picture1->pixels.rgb, pixels.rgb);
  // With no layout, a BMP becomes Raw in picture1 and in the background, but SecondZlib in a mask.
  EXPECT_EQ(o.picture1->layout, BlockLayout::Raw);
  EXPECT_EQ(o.picture1->storedWidth, 3);
  EXPECT_EQ(o.mask->layout, BlockLayout::SecondZlib);
  EXPECT_EQ(doc->pages.pages[0]->backgroundImage->layout, BlockLayout::Raw);
  // A JPEG file with no layout becomes SecondJpeg, keeping the file's bytes and also decoding
  // pixels. With a non-JPEG layout only the decoded pixels are kept, the same pixels as
  // picture2's.
  EXPECT_EQ(o.picture2->layout, BlockLayout::SecondJpeg);
  EXPECT_EQ(o.picture2->jpeg, *jpeg) << "a JPEG layout keeps the file's own bytes";
  EXPECT_TRUE(o.picture2->hasPixels());
  EXPECT_TRUE(o.picture3->jpeg.empty());
  EXPECT_EQ(o.picture3->pixels.rgb, o.picture2->pixels.rgb);
}

// Each case must fail, and its message must contain the fragment. Most fragments lead with the
// path of the bad field, such as pages[0].objects[0].picture1.
TEST(ProjectJson, MistakesAreNamedNotIgnored) {
  struct Case {
    const char* json;
    const char* error;  // a part of the message
  };
  // Integer fields reject a string, a fraction, 4294967296 (2^32) and 1e20, and a font's italic
  // rejects 256.
  const Case cases[] = {
      {R"({"titel": "x"})", R"(unknown field "titel")"},
      {R"({"settings": {"pagewidth": 5}})", R"(settings: unknown field "pagewidth")"},
      {R"({"pages": [{"objects": [{"kind": "Text", "colorA": 1}]}]})",
       R"(pages[0].objects[0]: unknown field "colorA")"},
      {R"({"pages": [{"objects": [{"picture1": {"rgb": "00", "widht": 1}}]}]})",
       R"(pages[0].objects[0].picture1: unknown field "widht")"},
      {R"({"pages": [{"enterScript": [{"kind": "Show", "objArg": "x"}]}]})",
       R"(pages[0].enterScript[0]: unknown field "objArg")"},
      {R"({"pages": [{"objects": [{"kind": "Txt"}]}]})", R"(pages[0].objects[0].kind: unknown object kind "Txt")"},
      {R"({"pages": [{"exitScript": [{"kind": "Frobnicate"}]}]})", R"(unknown command "Frobnicate")"},
      {R"({"pages": [{"backgroundColour": "#12345"}]})", "pages[0].backgroundColour: colour must be"},
      {R"({"settings": {"pageWidth": "640"}})", "settings.pageWidth: expected an integer"},
      {R"({"settings": {"pageWidth": 1.5}})", "settings.pageWidth: expected an integer"},
      {R"({"settings": {"pageWidth": 4294967296}})", "settings.pageWidth: number 4294967296 out of range"},
      {R"({"pages": [{"objects": [{"font": {"italic": 256}}]}]})", "pages[0].objects[0].font.italic: number"},
      {R"({"pages": {"name": "x"}})", "pages: expected a list"},
      {R"({"pages": [{"objects": [{"picture1": {"width": 2, "height": 1, "rgb": "0102"}}]}]})",
       "pages[0].objects[0].picture1.rgb: expected 6 bytes"},
      {R"({"pages": [{"objects": [{"picture1": {"file": "missing.bmp"}}]}]})",
       "pages[0].objects[0].picture1.file: cannot read file"},
      {R"({"pages": [{"objects": [{"picture1": {"width": 5, "height": 5, "bytes": 75, "hash": "x"}}]}]})",
       "picture without pixels"},
      {R"({"pages": [{"objects": [{"picture1": {"layout": "FirstZlib"}}]}]})",
       "layout FirstZlib cannot hold an object picture"},
      {R"({"pages": [{"objects": [{"mask": {"layout": "Raw"}}]}]})", "layout Raw cannot hold a mask"},
      {R"({"pages": [{"objects": [{"picture1": {"layout": "Zlib"}}]}]})", R"(unknown layout "Zlib")"},
      {R"({"pages": [{"objects": [{"gifData": "abc"}]}]})", "pages[0].objects[0].gifData: expected base64"},
      {R"({"embeddedFiles": [{"entryName": "a", "data": "AA==", "file": "b"}]})", "either file or data"},
      {R"({"version": 0})", "version: must be 1 or more"},
      {R"({"version": 12, "magic": "Kestrelix30"})", R"(magic: "Kestrelix30" does not give version 12)"},
      {R"({"magic": "Hello30"})", "does not give version"},
      {R"({"pages": [{"objects": [{"scripts": [[], [], [], [], [], [], []]}]}]})", "at most 6 scripts"},
      {R"({"pages": [{"objects": [{"opacity": {"bits": "12"}}]}]})", "bits must be 16 hexadecimal digits"},
      {R"({"pages": [{"name": "x",}]})", "not valid JSON"},
      // Numbers beyond what a double holds stop the parser itself; still the field is named.
      {R"({"settings": {"pageWidth": 1e400}})", "settings.pageWidth: not valid JSON"},
      {R"({"pages": [{}, {"objects": [{"rect": [0, 0, -1e400, 2]}]}]})", "pages[1].objects[0].rect[2]: not valid"},
      {R"({"pages": [{"objects": [{"font": {}, "opacity": 1e999}]}]})", "pages[0].objects[0].opacity: not valid"},
      {R"({"settings": {"pageWidth": 1e20}})", "settings.pageWidth: expected an integer"},
      {R"([1, 2])", "expected an object"},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one failing case still lets the remaining cases run and
    // report.
    ProjectResult r = DocumentFromJsonText(c.json);
    EXPECT_FALSE(r) << c.json;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.json << "\n  gave: " << r.error;
  }
}

}  // namespace
}  // namespace ksx
