#pragma once
// A user name and password for a server, kept in memory only while a transfer needs
// them and wiped when they go. Never written to a message, a trace or a log.
#include <string.h>

#include <string>
#include <utility>

namespace ksx {

struct Login {
  std::string user;
  std::string password;

  Login() = default;
  Login(std::string u, std::string p) : user(std::move(u)), password(std::move(p)) {}
  Login(const Login&) = default;
  Login& operator=(const Login& other) {
    if (this != &other) {
      wipe();
      user = other.user;
      password = other.password;
    }
    return *this;
  }
  ~Login() { wipe(); }

 private:
  void wipe() {
    explicit_bzero(user.data(), user.size());
    explicit_bzero(password.data(), password.size());
  }
};

}  // namespace ksx
