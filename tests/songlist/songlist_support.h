#pragma once
// A scratch folder mapped as drive D:, and a host that keeps what the song list
// published and said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/path_resolver.h"
#include "cli/run_program.h"
#include "media/song_list.h"

namespace ksx::media::test {

class RecordingHost final : public SongListHost {
 public:
  struct Published {
    std::optional<double> number;
    std::string caption;
  };
  std::map<std::string, Published, std::less<>> variables;
  std::vector<std::string> messages;
  int publishCount = 0;

  void publish(std::string_view name, std::optional<double> number, std::string_view caption) override {
    variables[std::string(name)] = {number, std::string(caption)};
    ++publishCount;
  }
  void message(std::string_view text) override { messages.emplace_back(text); }
  double number(std::string_view name) const { return variables.at(std::string(name)).number.value_or(-1); }
};

class DriveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ksx::test::ScratchFolder("songlist");
    resolver_.mapDrive('D', dir_.string());
  }
  std::filesystem::path at(const std::string& relative) const { return dir_ / relative; }
  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(at(relative).parent_path());
    std::ofstream(at(relative), std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir_;
  PathResolver resolver_;
};

}  // namespace ksx::media::test
