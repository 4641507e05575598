/*
 * Tests the stand-alone package format: an executable, then a document, then a trailer whose last
 * four bytes hold a little-endian length D. BuildPackage and AppendTrailer write it. FindPackage
 * reads it from memory and ReadPackageFile from disk, and LookBothWays runs both readers on each
 * input and requires matching results. Broken inputs are made by patching D, the marker or the
 * one-instance field in place. The cases pin the two failure messages and show that each failing
 * input yields no project bytes. The last test checks the instance id format.
 */
#include "app/package_trailer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ksx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

const std::string kId = "{0123ABCD-4567-89EF-0123-456789ABCDEF}";
// Enough of a document for the trailer: length prefix and magic, then a body.
const Bytes kDoc = B("\x0aKestrelix5 body of the document");
const Bytes kExe = B("\x7f" "ELF and some code that is never read");

// Writes D little-endian into the last four bytes of the file; GetD reads it back the same way.
void SetD(Bytes& file, uint32_t d) {
  for (int i = 0; i < 4; ++i) file[file.size() - 4 + size_t(i)] = uint8_t(d >> (8 * i));
}
uint32_t GetD(const Bytes& file) {
  uint32_t d = 0;
  for (int i = 0; i < 4; ++i) d |= uint32_t(file[file.size() - 4 + size_t(i)]) << (8 * i);
  return d;
}

class TempFile {
 public:
  // mkstemp creates the file under a unique name. The descriptor is closed and the bytes are
  // written through an ofstream at that path, and the destructor unlinks the file.
  explicit TempFile(const Bytes& bytes) {
    char name[] = "/tmp/ksx-package-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Both ways of reading must agree on every input.
PackageLookup LookBothWays(const Bytes& file) {
  // projectOffset is not compared between the two readers, so tests that check it rely on the
  // in-memory result.
  PackageLookup memory = FindPackage(file);
  TempFile f(file);
  PackageLookup disk = ReadPackageFile(f.path());
  EXPECT_EQ(memory.failure, disk.failure);
  EXPECT_EQ(memory.message, disk.message);
  EXPECT_EQ(memory.project, disk.project);
  EXPECT_EQ(memory.instanceId, disk.instanceId);
  EXPECT_EQ(memory.oneInstance, disk.oneInstance);
  return memory;
}

TEST(PackageTrailer, FindsTheAppendedDocument) {
  for (bool one : {true, false}) {
    const PackageBuild built = BuildPackage(kExe, kDoc, one, kId);
    ASSERT_EQ(built.error, "");
    ASSERT_EQ(built.bytes.size(), kExe.size() + kDoc.size() + kTrailerSize);
    // D is the document length plus 49, which covers the 11-byte one-instance field and the
    // 38-character id. It is the same whether one is true or false.
    EXPECT_EQ(GetD(built.bytes), kDoc.size() + 49);

    const PackageLookup found = LookBothWays(built.bytes);
    ASSERT_TRUE(found.ok()) << found.message;
    EXPECT_EQ(found.oneInstance, one);
    EXPECT_EQ(found.instanceId, kId);
    // The document starts right after the executable bytes.
    EXPECT_EQ(found.projectOffset, kExe.size());
    // The D bytes: the document, then the marker and id the reader never reaches.
    ASSERT_EQ(found.project.size(), kDoc.size() + 49);
    EXPECT_TRUE(std::equal(kDoc.begin(), kDoc.end(), found.project.begin()));
  }
}

TEST(PackageTrailer, BrokenTrailersGiveTheirMessages) {
  const Bytes good = BuildPackage(kExe, kDoc, true, kId).bytes;
  const uint32_t d = GetD(good);
  const std::string one = "Corrupted stand-alone file (1)";
  const std::string two = "Corrupted stand-alone file (2)";

  Bytes noMarker = good;
  // Changing one byte of the marker near the end makes the trailer unrecognizable.
  noMarker[good.size() - 14] = 's';
  Bytes crafted = BuildPackage({}, kDoc, true, kId).bytes;
  // A marker that spells the magic, and D pointing into it, would hand the trailer
  // itself to the reader.
  std::copy_n("xKestrelixy", 11, crafted.end() - 63);
  // D = 49 puts the document start at the one-instance field, 63 bytes from the end. The copied
  // text there is a length byte followed by the magic word.
  SetD(crafted, 49);
  // D one byte before the start of a file that begins with the magic word.
  Bytes beforeStart = B("Kestrelix");
  const Bytes tail = AppendTrailer(kDoc, false, kId);
  beforeStart.insert(beforeStart.end(), tail.begin(), tail.end());
  // D = size - 13 places the document start one byte before offset 0, so the length byte the
  // reader needs would lie outside the file.
  SetD(beforeStart, uint32_t(beforeStart.size() - 13));

  struct Case {
    const char* what;
    Bytes file;
    PackageFailure failure;
    std::string message;
  };
  std::vector<Case> cases = {
      {"empty file", {}, PackageFailure::NoTrailer, one},
      {"shorter than a trailer", Bytes(good.end() - 62, good.end()), PackageFailure::NoTrailer, one},
      {"no STANDALONE", noMarker, PackageFailure::NoTrailer, one},
      {"executable alone", kExe, PackageFailure::NoTrailer, one},
      {"D into the trailer", crafted, PackageFailure::BadOffset, two},
      {"magic just before the start", beforeStart, PackageFailure::BadOffset, two},
  };
  // Each delta moves D off the true document start: one byte either way, to one byte before the
  // file start, to the largest 32-bit value, and to zero. All must give BadOffset and the second
  // message.
  for (auto [delta, what] : {std::pair<int64_t, const char*>{1, "D one too far"},
                             {-1, "D one too short"},
                             {int64_t(kExe.size()) + 1, "D before the file start"},
                             {int64_t(UINT32_MAX) - d, "largest D"},
                             {-int64_t(d), "D zero"}}) {
    Bytes f = good;
    SetD(f, uint32_t(int64_t(d) + delta));
    cases.push_back({what, f, PackageFailure::BadOffset, two});
  }

  for (const Case& c : cases) {
    const PackageLookup found = LookBothWays(c.file);
    EXPECT_EQ(found.failure, c.failure) << c.what;
    EXPECT_EQ(found.message, c.message) << c.what;
    // Every failing case here returns an empty project.
    EXPECT_TRUE(found.project.empty()) << c.what;
  }
}

TEST(PackageTrailer, OnlyTheExactMarkerAsksForOneInstance) {
  // Only the exact upper-case marker sets oneInstance. Blanks, lower case, one changed letter or a
  // leading zero byte all read as false, while the package stays valid.
  for (const char* marker : {"           ", "oneinstance", "ONEINSTANCF", "\0NEINSTANCE"}) {
    Bytes f = BuildPackage(kExe, kDoc, true, kId).bytes;
    std::copy_n(marker, 11, f.end() - 63);
    const PackageLookup found = FindPackage(f);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.oneInstance) << marker;
  }
}

TEST(PackageTrailer, EverythingBeforeTheDocumentIsIgnored) {
  const PackageLookup plain = FindPackage(BuildPackage({}, kDoc, false, kId).bytes);
  // A prefix full of the words the trailer uses must not matter.
  Bytes noisy = B("STANDALONE Kestrelix ONEINSTANCE");
  // Padding with 0xFF to 5000 bytes keeps the trailer words at the start, far from the end where
  // the reader looks.
  noisy.resize(5000, 0xFF);
  const PackageLookup found = LookBothWays(BuildPackage(noisy, kDoc, false, kId).bytes);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.project, plain.project);
  EXPECT_EQ(found.projectOffset, noisy.size());
}

TEST(PackageTrailer, PackingTwiceReplacesTheDocument) {
  const Bytes other = B("\x0aKestrelix5 another, longer document body");
  const Bytes once = BuildPackage(kExe, kDoc, true, kId).bytes;
  // Building from an existing package cuts its old document and trailer first, so the result
  // equals a fresh build from the bare executable.
  const PackageBuild twice = BuildPackage(once, other, false, kId);
  ASSERT_EQ(twice.error, "");
  EXPECT_EQ(twice.bytes, BuildPackage(kExe, other, false, kId).bytes);

  // A broken old trailer cannot be cut; the executable is kept whole and the new
  // package still works from the end.
  Bytes broken = once;
  // With D off by one, the old trailer is not recognized. The whole old file is then kept as the
  // executable and the new document is appended after it.
  SetD(broken, GetD(broken) + 1);
  const PackageBuild kept = BuildPackage(broken, other, false, kId);
  EXPECT_EQ(kept.bytes.size(), broken.size() + other.size() + kTrailerSize);
  const PackageLookup found = FindPackage(kept.bytes);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(std::equal(other.begin(), other.end(), found.project.begin()));
}

TEST(PackageTrailer, BuildRefusesWhatCannotPlay) {
  // Each of these is refused: a malformed id, a document without the magic, an empty document,
  // and, for AppendTrailer, an id one character too long.
  EXPECT_NE(BuildPackage(kExe, kDoc, false, "{short}").error, "");
  EXPECT_NE(BuildPackage(kExe, B("\x0aNotAKsdFile"), false, kId).error, "");
  EXPECT_NE(BuildPackage(kExe, {}, false, kId).error, "");
  EXPECT_TRUE(AppendTrailer(kDoc, false, kId + "0").empty());
}

TEST(PackageTrailer, UnopenableFiles) {
  const std::string missing = "/nonexistent-ksx/player";
  // The message names the path and ends with a newline. A directory also counts as unopenable.
  EXPECT_EQ(ReadPackageFile(missing).message, "Cannot Open " + missing + "\n");
  EXPECT_EQ(ReadPackageFile("/tmp").failure, PackageFailure::CannotOpen);  // a folder
}

TEST(InstanceId, RegistryForm) {
  std::array<uint8_t, 16> bytes;
  // The bytes run 00, 11, … FF. Byte 6 (0x66) gets its high nibble replaced by 4, giving 0x46,
  // while byte 8 (0x88) already carries the variant bits and stays as it is.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(0x11 * i);
  // Version 4 and the standard variant are stamped into bytes 6 and 8.
  EXPECT_EQ(FormatInstanceId(bytes), "{00112233-4455-4677-8899-AABBCCDDEEFF}");

  // "{8-4-4-4-12}" upper-case hex, version digit 4, variant digit 8 to B.
  const auto wellFormed = [](const std::string& id) {
    // X is any upper-case hex digit and V one of 8, 9, A or B; every other position must match the
    // literal.
    const std::string_view form = "{XXXXXXXX-XXXX-4XXX-VXXX-XXXXXXXXXXXX}";
    if (id.size() != form.size()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
      const char c = id[i];
      const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (form[i] == 'X' ? !hex : form[i] == 'V' ? std::string_view("89AB").find(c) == std::string_view::npos
                                                 : c != form[i])
        return false;
    }
    return true;
  };
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string id = NewInstanceId();
    EXPECT_EQ(id.size(), kInstanceIdSize);
    EXPECT_TRUE(wellFormed(id)) << id;
    seen.insert(id);
  }
  // Eight fresh ids must all differ.
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace ksx
