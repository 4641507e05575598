// Build → read → dump → build again gives the same bytes, at every version and in
// every picture layout, and a dump loses nothing the document holds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "base/byte_writer.h"
#include "cli/project/binary_files.h"
#include "cli/project/project_json.h"
#include "cli/project/project_tools.h"
#include "document/document_writer.h"
#include "document/inflate.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Same per-test scratch directory as in the JSON tests: it is emptied first so earlier files
// cannot leak into a run.
fs::path Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir =
      fs::path(KSX_BINARY_DIR) / "test-tmp" / "project" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The JPEG cases depend on this photo in the source tree.
const fs::path kPhoto = fs::path(KSX_SOURCE_DIR) / "examples/showcase/photo.jpg";

// Result of DumpAndRebuild; an empty error means every stage passed.
struct Trip {
  Json dump;                   // of the document as read
  std::vector<uint8_t> again;  // built back from that dump
  std::string error;
};

// Reads `bytes`, dumps them with files into `dir` and builds the dump again.
Trip DumpAndRebuild(const std::vector<uint8_t>& bytes, const fs::path& dir) {
  Trip trip;
  InspectedDocument read = InspectDocument(bytes);
  // A read that reports truncation or messages does not stop here: the dump and build still run,
  // and the error is returned alongside their results.
  if (!read) return Trip{{}, {}, "read: " + read.error};
  if (read.outcome.truncated || !read.outcome.messages.empty()) trip.error = "read: the document did not read cleanly";
  DumpResult dump = DocumentToJson(*read.document, DumpOptions{dir / "files", dir});
  if (!dump.error.empty()) return Trip{{}, {}, "dump: " + dump.error};
  // Building from dir lets the dump's file references, written under dir/files, resolve.
  BuiltDocument built = BuildDocument(dump.json, ProjectInput{dir});
  if (!built) return Trip{{}, {}, "build: " + built.error};
  trip.dump = std::move(dump.json);
  // dump and again are filled only after the build succeeds, so on an early return both stay
  // empty.
  trip.again = std::move(built.bytes);
  return trip;
}

// A project that touches every version gate: header values of each age, masters,
// scripts in all six slots and the page scripts, comments, the settings block, a
// second point list, masks, an animation, embedded files, transition data, and the
// kinds whose fields older documents store in another meaning.
Json RichProject(int version, const fs::path& bmp) {
  Json p = Json::parse(R"({
    "settings": {"title": "Every gate", "backdropEnabled": 1, "backdropColour": "#102030",
                 "backdropImage": {"width": 2, "height": 2, "rgb": "ff000000ff000000ffffffff"},
                 "pageWidth": 320, "pageHeight": 200, "alwaysOnTop": 1, "rememberPosition": 1,
                 "profileSection": "", "noPalette": 0, "noBackground": 1, "displayModeRequest": 2,
                 "displayMode": 1, "processPriority": 2, "minimizeBox": 0, "maximizeBox": 1,
                 "resizable": 1, "flashHostOption": 3, "windowLayer": 2, "showCaption": 0},
    "unused": {"afterShape": "shape", "v12": [5, 6], "v14a": [1, 2], "v14b": [3],
               "v17": ["a", "b", "c", "d", "e", "f"], "v29": "z", "v19": [7, 8], "v20": 9},
    "pages": [
      {"name": "One", "cursor": 2, "transitionEffect": 4, "transitionParam1": 1,
       "transitionData": {"data": "AQIDBAUGBwg=", "packed": true},
       "backgroundImage": {"width": 2, "height": 1, "rgb": "0a0b0c0d0e0f", "layout": "FirstZlib"},
       "enterScript": [{"kind": "Show", "objectArg": "T"}],
       "exitScript": [{"kind": 99, "text": "a=1", "spareText": "s", "spareInt": 4, "spareReal": 2.5, "ignored": 8}],
       "objects": [
         {"kind": "Text", "formMarker": -1, "name": "T", "caption": "Hé", "rect": [1, 2, 30, 40],
          "scripts": [[{"kind": "Hide", "objectArg": "T"}], [{"kind": "NextPage"}], [{"kind": "Exit"}],
                      [{"kind": "Message", "objectArg": "a", "text": "b"}], [{"kind": 200, "text": "** c"}],
                      [{"kind": "Return"}]],
          "comment": "tip", "settingsV": {"v1": 1, "originX": -5, "originY": 6, "v5": 77, "v8": 12345, "v9": 1},
          "extraPoints": [[1, 1], [2, 2]], "pointsExtra1": 3, "pointsExtra2": 4,
          "pressTarget2": "T", "pressAction2": 2},
         {"kind": "Image", "formMarker": -1, "name": "I", "picture1": {"file": "pic.bmp", "layout": "SecondZlib"},
          "picture2": {"file": "pic.bmp", "layout": "SecondStored"}, "mask": {"file": "pic.bmp"}},
         {"kind": "AnimatedGif", "name": "G", "timerId": 12, "gifData": "R0lGODlhAQABAAAAACw="},
         {"kind": "Video", "formMarker": -1, "name": "V", "param1": 1, "param2": 2, "param4": 4, "option7": 1,
          "opacity": 0.75, "picture3": {"file": "pic.bmp", "layout": "SecondRaw2"},
          "scripts": [[], [{"kind": "VideoPlay", "objectArg": "V"}], [], [{"kind": "VideoStop", "objectArg": "V"}]]},
         {"kind": "TextBTN", "name": "B", "colourC": 1, "colourD": 2},
         {"kind": "ListBox", "name": "L", "option6": 0},
         {"kind": "Line", "name": "Ln", "rect": [10, 10, 50, 50]},
         {"kind": "EditBox", "name": "E", "param1": 1, "colourC": 5, "style3": 1,
          "settingsV": {"v3": 1, "v4": 0}},
         {"kind": "Group", "name": "Gr", "members": ["T", "I"], "isReference": 1},
         {"kind": "Metafile", "name": "M", "metafile": {"header": "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcY", "bits": "AAEC"}},
         {"kind": 26, "name": "Odd", "font": {"faceName": "A face name far longer than thirty-two characters"}}
       ]},
      {"name": "Two"}
    ],
    "masterPage": {"objects": [{"kind": "Rectangle", "name": "Bg", "colourA": "#EEEEEE"}]},
    "masterLayer": {"objects": [{"kind": "HotSpot", "name": "Nav", "clickable": 1, "action": 9}]},
    "shapePoints": [[0, 0], [5, 0], [0, 5]],
    "shapeMask": "AQEAAQ==", "shapeMaskWidth": 2, "shapeMaskHeight": 2,
    "embeddedFiles": [{"entryKind": 10, "entryName": "readme.txt", "data": "aGVsbG8gd29ybGQ=", "packed": true},
                      {"entryKind": 1, "entryName": "click.wav", "data": "UklGRg=="},
                      {"entryKind": 3, "entryName": "empty.mid"}]
  })");
  // Only the version changes per call, so the same fields meet each version's gates.
  p["version"] = version;
  // Picture paths are replaced with the absolute BMP path so they resolve whatever base the build
  // uses.
  p["pages"][0]["objects"][1]["picture1"]["file"] = bmp.string();
  p["pages"][0]["objects"][1]["picture2"]["file"] = bmp.string();
  p["pages"][0]["objects"][1]["mask"]["file"] = bmp.string();
  p["pages"][0]["objects"][3]["picture3"]["file"] = bmp.string();
  // Appends object J, a JPEG picture with no layout, after the eleven listed objects.
  p["pages"][0]["objects"].push_back(
      Json{{"kind", "Image"}, {"name", "J"}, {"picture1", Json{{"file", kPhoto.string()}}}});
  // Secure layers are added only from version 13 on; BuildOptionsSetVersionAndSecureLayer shows
  // that a secure build at version 12 fails.
  if (version >= 13) p["secureLayers"] = Json::parse(R"([{"secure": 1}])");
  return p;
}

// For each version from 1 to 30: build the project, then read, dump and rebuild it. The rebuild
// must give the same bytes, and a second round trip of those bytes must give the same dump.
TEST(ProjectRoundTrip, EveryVersionBuildsBackByteIdentical) {
  const fs::path dir = Scratch();
  PixelBuffer pixels = *PixelBuffer::Make(3, 2);
  // Each byte is 40·i cut to eight bits, so the eighth byte, 280, wraps to 24.
  for (size_t i = 0; i < pixels.rgb.size(); ++i) pixels.rgb[i] = uint8_t(40 * i);
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.bmp", PixelsToBmpFile(pixels)));

  for (int version = 1; version <= 30; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    BuiltDocument first = BuildDocument(RichProject(version, dir / "pic.bmp"), ProjectInput{dir});
    ASSERT_TRUE(first) << first.error;
    // Both round trips of a version write into this same subdirectory.
    const fs::path sub = dir / ("v" + std::to_string(version));
    Trip trip = DumpAndRebuild(first.bytes, sub);
    ASSERT_EQ(trip.error, "");
    EXPECT_EQ(trip.again, first.bytes);
    // The dump of the rebuilt document is the dump it was built from: nothing lost.
    Trip second = DumpAndRebuild(trip.again, sub);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.dump, trip.dump);
    EXPECT_EQ(trip.dump["version"], version);
    // There is exactly one secure layer when the version is 13 or more, matching what RichProject
    // adds.
    EXPECT_EQ(trip.dump["secureLayers"].size(), version >= 13 ? 1u : 0u);
  }
}

// A version 30 project goes to a model, which is written and read back. Without files, the dumps
// of the source model and of the read model must agree, apart from the stored block bytes.
TEST(ProjectRoundTrip, TheNewestVersionKeepsEveryFieldOfTheProject) {
  const fs::path dir = Scratch();
  PixelBuffer pixels = *PixelBuffer::Make(3, 2);
  for (size_t i = 0; i < pixels.rgb.size(); ++i) pixels.rgb[i] = uint8_t(7 * i);
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.bmp", PixelsToBmpFile(pixels)));
  Json project = RichProject(30, dir / "pic.bmp");
  // Clearing secureLayers overrides the one RichProject adds for version 30.
  project["secureLayers"] = Json::array();
  // Values in the form the reader leaves them, so that the model built from the
  // project and the model read back must agree field by field.
  Json& settings = project["settings"];
  settings["profileSection"] = "Rich";
  settings["windowLayer"] = 1;
  settings["noBackground"] = 0;
  Json& objects = project["pages"][0]["objects"];
  // erase returns the iterator after the removed element, so the loop advances by hand only when
  // the name is not Odd. The object named Odd is dropped from the comparison.
  for (auto it = objects.begin(); it != objects.end();)
    it = (*it)["name"] == "Odd" ? objects.erase(it) : it + 1;

  ProjectResult source = DocumentFromJson(project, ProjectInput{dir});
  ASSERT_TRUE(source) << source.error;
  WriteResult written = WriteDocument(*source.document);
  ASSERT_EQ(written.error, "");
  InspectedDocument read = InspectDocument(written.bytes);
  ASSERT_TRUE(read) << read.error;

  // Without files both sides describe pictures and data the same way, except for
  // the block bytes only a read document carries.
  Json before = DocumentToJson(*source.document).json;
  Json after = DocumentToJson(*read.document).json;
  // A lambda cannot name itself, so it takes itself as self to recurse through objects and arrays.
  // stored is dropped only when it is a string, while a stored object map is still compared.
  const auto dropBlocks = [](Json& j, auto& self) -> void {
    if (j.is_object()) {
      for (const char* key : {"storedBytes", "storedHash"}) j.erase(key);
      if (j.contains("stored") && j["stored"].is_string()) j.erase("stored");  // bytes as read
      for (auto& item : j) self(item, self);
    } else if (j.is_array()) {
      for (auto& item : j) self(item, self);
    }
  };
  dropBlocks(before, dropBlocks);
  dropBlocks(after, dropBlocks);
  // On failure the message shows the JSON diff from before to after.
  EXPECT_EQ(before, after) << FormatJson(Json::diff(before, after));
}

// Each layout of each picture slot: written, read back in the same layout with the
// same pixels, and rebuilt from the dump to the same bytes.
TEST(ProjectRoundTrip, EveryPictureLayoutSurvives) {
  const fs::path dir = Scratch();
  PixelBuffer pixels = *PixelBuffer::Make(4, 3);
  for (size_t i = 0; i < pixels.rgb.size(); ++i) pixels.rgb[i] = uint8_t(i * 5);
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.bmp", PixelsToBmpFile(pixels)));

  struct Case {
    const char* slot;  // where the picture goes
    const char* layout;
    bool jpeg;
  };
  // Background layouts use the First forms and plain Raw, object slots use the Second forms (and
  // Raw for picture1), and the backdrop uses its own two. jpeg marks the layouts that take the
  // photo.
  const Case cases[] = {
      {"background", "Raw", false},        {"background", "FirstRaw", false},
      {"background", "FirstZlibRaw", false}, {"background", "FirstZlib", false},
      {"background", "FirstJpeg", true},   {"picture1", "Raw", false},
      {"picture1", "SecondStored", false}, {"picture1", "SecondZlib", false},
      {"picture1", "SecondJpeg", true},    {"picture1", "SecondRaw1", false},
      {"picture1", "SecondRaw2", false},   {"mask", "SecondStored", false},
      {"mask", "SecondZlib", false},       {"mask", "SecondJpeg", true},
      {"mask", "SecondRaw1", false},       {"mask", "SecondRaw2", false},
      {"backdrop", "BackdropRaw", false},  {"backdrop", "BackdropJpeg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " " + c.layout);
    const Json picture = {{"file", c.jpeg ? kPhoto.string() : (dir / "pic.bmp").string()}, {"layout", c.layout}};
    // Each case builds a fresh project with one Image object, then places the picture according to
    // its slot.
    Json project = Json::parse(R"({"pages": [{"objects": [{"kind": "Image"}]}]})");
    const std::string slot = c.slot;
    if (slot == "background")
      project["pages"][0]["backgroundImage"] = picture;
    else if (slot == "backdrop")
      project["settings"] = {{"backdropEnabled", 1}, {"backdropImage", picture}};
    else
      project["pages"][0]["objects"][0][slot] = picture;

    BuiltDocument first = BuildDocument(project);
    ASSERT_TRUE(first) << first.error;
    InspectedDocument read = InspectDocument(first.bytes);
    ASSERT_TRUE(read) << read.error;
    // The reader must accept each layout without messages.
    EXPECT_TRUE(read.outcome.messages.empty());
    const Document& doc = *read.document;
    const PageObject& image = *doc.pages.pages[0]->objects[0];
    // Chooses the slot's block in the read model; any slot other than background, backdrop and
    // mask reads picture1.
    const std::optional<PictureBlock>& block = slot == "background" ? doc.pages.pages[0]->backgroundImage
                                               : slot == "backdrop" ? doc.settings.backdropImage
                                               : slot == "mask"     ? image.mask
                                                                    : image.picture1;
    ASSERT_TRUE(block.has_value());
    const Json dumped = DocumentToJson(doc).json;
    const Json& described = slot == "background" ? dumped["pages"][0]["backgroundImage"]
                            : slot == "backdrop" ? dumped["settings"]["backdropImage"]
                                                 : dumped["pages"][0]["objects"][0][slot];
    // The dump must name the same layout the project asked for.
    EXPECT_EQ(described["layout"], c.layout);
    if (c.jpeg) {
      // JPEG layouts keep the file's bytes; the others are checked by decoded pixels against the
      // BMP.
      EXPECT_EQ(block->jpeg, *ReadBinaryFile(kPhoto));
    } else {
      EXPECT_EQ(block->pixels.rgb, pixels.rgb);
    }

    // Each case dumps into its own subdirectory, named by slot and layout.
    Trip trip = DumpAndRebuild(first.bytes, dir / (slot + "-" + c.layout));
    ASSERT_EQ(trip.error, "");
    EXPECT_EQ(trip.again, first.bytes);
  }
}

// A packed picture made by another compressor than ours still comes back byte for
// byte: the dump keeps the block as it was stored.
TEST(ProjectRoundTrip, PackedBlocksFromAnotherCompressorSurvive) {
  // Builds a block around a zlib stream made by compress2 and checks that the read model keeps it
  // byte for byte, and that a dump and rebuild reproduce the document.
  const fs::path dir = Scratch();
  PixelBuffer pixels = *PixelBuffer::Make(16, 8);
  // Bytes cycle through 0, 30, 60, up to 180.
  for (size_t i = 0; i < pixels.rgb.size(); ++i) pixels.rgb[i] = uint8_t(i % 7 * 30);
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.bmp", PixelsToBmpFile(pixels)));

  // compressBound gives the largest size compress2 can produce. Level 1 is used, and the vector is
  // cut to the size actually written.
  std::vector<uint8_t> packed(compressBound(uLong(pixels.rgb.size())));
  uLongf packedSize = uLongf(packed.size());
  ASSERT_EQ(compress2(packed.data(), &packedSize, pixels.rgb.data(), uLong(pixels.rgb.size()), 1), Z_OK);
  packed.resize(packedSize);
  // If this stream matched DeflateZlib's output, a rebuild could repack the pixels, and the test
  // would not show that the stored block is kept.
  ASSERT_NE(packed, DeflateZlib(pixels.rgb)) << "the test needs a stream our writer would not make";

  ByteWriter block;  // second form, method 0, packed
  // Six 32-bit header values follow, where 16 and 8 match the pixel buffer's size and the last two
  // are the unpacked and packed lengths. The packed bytes come after them.
  for (uint32_t v : {600000u, 16u, 8u, 0u, uint32_t(pixels.rgb.size()), uint32_t(packed.size())}) block.u32(v);
  block.raw(packed);
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.blk", block.bytes()));

  // "block" gives the stored bytes for the picture next to the BMP's pixels.
  BuiltDocument first = BuildDocumentText(R"({"pages": [{"objects": [{"kind": "Image",
      "picture1": {"file": "pic.bmp", "block": "pic.blk", "layout": "SecondZlib"}}]}]})",
                                          ProjectInput{dir});
  ASSERT_TRUE(first) << first.error;
  InspectedDocument read = InspectDocument(first.bytes);
  ASSERT_TRUE(read);
  const PictureBlock& picture = *read.document->pages.pages[0]->objects[0]->picture1;
  EXPECT_EQ(picture.pixels.rgb, pixels.rgb);
  // The pixels decode from the foreign stream, and the stored bytes are the block file unchanged.
  EXPECT_EQ(picture.stored, block.bytes());

  Trip trip = DumpAndRebuild(first.bytes, dir / "dump");
  ASSERT_EQ(trip.error, "");
  EXPECT_EQ(trip.again, first.bytes);
  // The dump refers to the stored block, which is how the rebuild gets identical bytes.
  EXPECT_TRUE(trip.dump["pages"][0]["objects"][0]["picture1"].contains("block"));
}

// BuildOptions override the project's version 30 with 14 and add a secure layer, which is read
// back packed. Asking for version 12 with secure set fails with a message naming version 13.
TEST(ProjectRoundTrip, BuildOptionsSetVersionAndSecureLayer) {
  const char* project = R"({"version": 30, "pages": [{"name": "A"}]})";
  BuildOptions options;
  options.version = 14;
  options.secure = true;
  BuiltDocument built = BuildDocumentText(project, {}, options);
  ASSERT_TRUE(built) << built.error;
  InspectedDocument read = InspectDocument(built.bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.document->version, 14);
  EXPECT_EQ(read.document->magic, "Kestrelix14");
  ASSERT_EQ(read.document->secureLayers.size(), 1u);
  EXPECT_TRUE(read.document->secureLayers[0].packed);
  EXPECT_EQ(read.document->pages.pages.at(0)->name, "A");

  options.version = 12;
  BuiltDocument tooOld = BuildDocumentText(project, {}, options);
  EXPECT_FALSE(tooOld);
  EXPECT_NE(tooOld.error.find("version 13"), std::string::npos) << tooOld.error;
}

}  // namespace
}  // namespace ksx
