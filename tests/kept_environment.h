// Environment variables as they were when kept, put back (or taken away
// again) when it goes: for tests that set what the code under test reads.
#pragma once
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

class KeptEnvironment {
 public:
  KeptEnvironment() = default;
  explicit KeptEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) Keep(name);
  }
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;
  ~KeptEnvironment() { Restore(); }

  // Remembers the variable's value now; a name kept before keeps its first value.
  void Keep(const std::string& name) {
    for (const Kept& k : kept_)
      if (k.name == name) return;
    const char* v = std::getenv(name.c_str());
    kept_.push_back({name, v != nullptr, v ? v : ""});
  }
  // Keeps it, then sets it; null takes it away.
  void Set(const std::string& name, const char* value) {
    Keep(name);
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }
  // Everything kept as it was, the last kept first.
  void Restore() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
    kept_.clear();
  }

 private:
  struct Kept {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Kept> kept_;
};
