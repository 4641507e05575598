#pragma once
// The player's own settings store (window position, saved variables), addressed by
// section and key like an initialisation file. Texts are Windows-1252; section and key
// names compare without letter case.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // `defaultValue` when the key is missing; a value that is not a number reads as 0.
  virtual int32_t getInt(std::string_view section, std::string_view key, int32_t defaultValue) = 0;
  virtual std::string getString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) = 0;
  // False when the value could not be stored.
  virtual bool setInt(std::string_view section, std::string_view key, int32_t value) = 0;
  virtual bool setString(std::string_view section, std::string_view key, std::string_view value) = 0;
};

}  // namespace ksx
