#pragma once
// The profile as an initialisation file of our own. Names and values are escaped so
// that nothing stored can start a section or a line of its own, and every change
// replaces the file atomically.
#include <functional>
#include <string>

#include "platform/profile_store.h"

namespace ksx {

class IniProfileStore final : public ProfileStore {
 public:
  explicit IniProfileStore(std::string path) : path_(std::move(path)) {}

  // $XDG_CONFIG_HOME/ksxplayer/profile.ini, $XDG_CONFIG_HOME defaulting to ~/.config;
  // empty when neither it nor $HOME is an absolute path.
  static std::string DefaultPath(const std::function<const char*(const char*)>& env);

  const std::string& path() const { return path_; }

  int32_t getInt(std::string_view section, std::string_view key, int32_t defaultValue) override;
  std::string getString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) override;
  bool setInt(std::string_view section, std::string_view key, int32_t value) override;
  bool setString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  std::string path_;
};

// The file's escaping, exposed for its tests: Windows-1252 in, one safe UTF-8 token out.
std::string EscapeIniText(std::string_view ansi);
std::string UnescapeIniText(std::string_view escaped);

}  // namespace ksx
