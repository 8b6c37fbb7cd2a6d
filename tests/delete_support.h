// Shared by the tests of deleting and of two launchers on one file: records
// whose every spare byte is filled, the file contents a removal may leave,
// and a fixture with the programs and directories the flows use.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "platform/dos/files.h"
#include "screen/window.h"
#include "test_support.h"

// Length-byte offsets of the eight fields of each layout.
inline const size_t kMenuFields[8] = {0, 22, 31, 45, 49, 90, 131, 172};
inline const size_t kLinkFields[8] = {0, 13, 26, 67, 108, 134, 150, 231};

// Every byte behind the lengths is filled, so that a writer that clears what
// it should keep shows.
inline MenuItemRec Item(const std::string& title, const std::string& password = "") {
  MenuItemRec r;
  std::memset(static_cast<void*>(&r), 'x', sizeof r);
  r.Title = title;
  r.ProgramName = "SHOW";
  r.ProgramExt = "EXE";
  r.ProgramFile = "SHOW.EXE";
  r.ProgramPath = "C:\\APPS";
  r.Parameters = title;
  r.Password = password;
  r.PauseOnReturn = "N";
  return r;
}

inline LinkRec Link(const std::string& doc, const std::string& password = "") {
  LinkRec r;
  std::memset(static_cast<void*>(&r), 'y', sizeof r);
  r.DocumentName = doc;
  r.ProgramName = "SHOW.EXE";
  r.DocumentDir = "C:\\LETTERS";
  r.ProgramPath = "C:\\APPS";
  r.ProgramParameters = "";
  r.Password = password;
  r.ProgramFile = "C:\\APPS\\SHOW.EXE";
  r.SpaceAfterParameter = "Y";
  return r;
}

template <typename Rec>
std::string Bytes(const std::vector<Rec>& records) {
  std::string out;
  for (const Rec& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
  return out;
}

// What the file must hold after record n was blanked, or after the removal.
inline std::string Blanked(std::string file, size_t n, size_t size, const size_t (&fields)[8]) {
  for (size_t f : fields) file[(n - 1) * size + f] = 0;
  return file;
}
inline std::string Compacted(const std::string& file, size_t n, size_t size, const size_t (&fields)[8]) {
  std::string blanked = Blanked(file, n, size, fields), out;
  for (size_t at = 0; at + size <= blanked.size(); at += size)
    if (blanked[at] != 0) out += blanked.substr(at, size);
  return out;
}
inline std::string MenuBlanked(const std::string& f, size_t n) { return Blanked(f, n, 174, kMenuFields); }
inline std::string MenuCompacted(const std::string& f, size_t n) { return Compacted(f, n, 174, kMenuFields); }
inline std::string LinkCompacted(const std::string& f, size_t n) { return Compacted(f, n, 233, kLinkFields); }

// The titles in a menu item file, in file order.
inline std::vector<std::string> Titles(const std::string& file) {
  std::vector<std::string> out;
  for (size_t at = 0; at + 174 <= file.size(); at += 174) {
    MenuItemRec r;
    std::memcpy(&r, file.data() + at, sizeof r);
    out.push_back(r.Title.str());
  }
  return out;
}

class DeleteFlows : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    MakeDir("APPS");
    MakeDir("LETTERS");
    MakeDir("LAUNCHER");
    log_ = Host("run.log");
    MakeScript("APPS/show", "printf '%s\\n' \"$*\" >> '" + log_ + "'\n");
    StartUp({});
    console.beforeEvent = [this] { shown_ += ScreenDump(); };
  }
  bool Shown(const std::string& text) const { return shown_.find(text) != std::string::npos; }
  std::string Ran() { return Exists("run.log") ? ReadFile("run.log") : std::string(); }

  std::string shown_;
  std::string log_;
};
