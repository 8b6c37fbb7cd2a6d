// Restricted mode keeps the user to the lists: every way out through the
// launcher (a shell, the command window, the file manager, an editor of
// records or of the layout, from the main menu or a list's hot key) shows one
// box and starts nothing, every file stays as it was, each refusal is logged,
// and F1 runs the help viewer that ships with the launcher, on its own
// document alone.
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "delete_support.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "forked_child.h"
#include "kept_environment.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/kits/entry_form.h"
#include "platform/kits/pick_kit.h"
#include "platform/kits/pulldown.h"
#include "platform/log/session_log.h"
#include "screen/refused_box.h"
#include "services/help_viewer.h"
#include "state/globals.h"

namespace {

InputEvent K(uint16_t key) { return KeyEvent(key); }
InputEvent Ch(char c) { return KeyEvent(CharKey(uint8_t(c))); }

// Every file under dir with its bytes, and every directory.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string rel = e.path().string().substr(dir.size());
    if (e.is_directory() && !e.is_symlink()) {
      tree[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      tree[rel] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

// Stand-ins for everything a way out would start, each leaving a line in
// C:\MARKS: the command processor, the shell, the user's file manager (behind
// the real quiblor), and help viewers planted where a user can put files.
class Restricted : public DeleteFlows {
 protected:
  void SetUp() override {
    DeleteFlows::SetUp();
    MakeDir("bin");
    for (const char* name : {"comspec", "shell", "filer"}) Mark("bin/" + std::string(name), name);
    env_.Set("COMSPEC", Host("bin/comspec"));
    env_.Set("SHELL", Host("bin/shell"));
    env_.Set("KESTRAVO_FILER", Host("bin/filer"));
    env_.Set("PATH", Host("bin"));
    ASSERT_EQ(symlink(QUIBLOR_BIN, Host("LAUNCHER/quiblor").c_str()), 0);
    // The viewer that ships with the launcher says what it was given.
    MakeScript("LAUNCHER/morveth", "echo \"shipped $*\" >> '" + Host("MARKS") + "'\n");
    MakeDir("HOME");
    MakeDir("HOME/.config");
    MakeDir("HOME/.config/kestravo");  // the per-user directory
    for (const char* planted :
         {"morveth", "MORVETH.COM", "HOME/morveth", "HOME/.config/kestravo/morveth", "bin/morveth"})
      Mark(planted, std::string("planted ") + planted);
    items_ = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
    links_ = Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")});
    WriteFile("KESTRAVO.DBF", items_);
    WriteFile("PALUDINE.DBF", links_);
    WriteFile("KESTRAVO.CFG", std::string("\x05\x06\x02\x07\x08\x03", 6));
    MainMenuFault.clear();
    RestrictedMode = true;
    console.beforeEvent = [this] { waits_.push_back(ScreenDump()); };
  }
  void TearDown() override {
    env_.Restore();
    DeleteFlows::TearDown();
  }
  void Mark(const std::string& rel, const std::string& what) {
    MakeScript(rel, "echo '" + what + "' >> '" + Host("MARKS") + "'\n");
  }
  std::string Marks() { return Exists("MARKS") ? ReadFile("MARKS") : std::string(); }
  void Script(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) console.queue.push_back(e);
  }
  static bool Has(const std::string& screen, std::string_view text) {
    return screen.find(text) != std::string::npos;
  }
  static bool IsRefusalBox(const std::string& screen) {
    return Has(screen, kRefusedTitle) && Has(screen, kRefusedText);
  }

  std::string items_, links_;
  std::vector<std::string> waits_;  // the screen at every wait for a key

 private:
  KeptEnvironment env_;
};

// Which picks are refused is stated here, row by row, not read from the
// table's kinds: a pick given the wrong kind shows.
TEST_F(Restricted, EveryPickBeyondTheListsShowsOneBoxAndStartsNothing) {
  struct Case {
    char heading, letter;
    bool refused;
    std::vector<InputEvent> leave;  // what ends a pick that is not refused
    std::string marks;              // what it leaves in MARKS
  } cases[] = {
      {'K', 'R', false, {K(Key::Esc)}, ""},
      {'K', 'S', true, {}, ""},
      {'K', 'E', true, {}, ""},
      {'K', 'D', true, {}, ""},
      {'K', 'B', false, {Ch('x')}, ""},
      {'K', 'O', true, {}, ""},
      {'K', 'H', false, {}, "shipped --document-only\n"},
      {'K', 'Q', false, {}, ""},
      {'S', 'R', false, {K(Key::Esc)}, ""},
      {'S', 'S', true, {}, ""},
      {'S', 'E', true, {}, ""},
      {'S', 'D', true, {}, ""},
      {'S', 'W', true, {}, ""},
      {'S', 'C', true, {}, ""},
      {'S', 'F', true, {}, ""},
      {'S', 'H', false, {}, "shipped --document-only\n"},
      {'S', 'Q', false, {}, ""},
  };
  ASSERT_EQ(MainMenuPicks().size(), std::size(cases));
  const auto before = Tree(root_);
  for (const Case& c : cases) {
    std::string what = std::string(1, c.heading) + " " + c.letter;
    QuitRequested = false;
    waits_.clear();
    std::vector<InputEvent> choose = {K(Key::Esc), Ch(c.heading), Ch(char(c.letter | 0x20))};
    Script(choose);
    Script(c.refused ? std::vector<InputEvent>{K(Key::Enter)} : c.leave);
    MainMenuScreen();
    EXPECT_TRUE(console.queue.empty()) << what;
    EXPECT_EQ(FrameDepth, 0) << what;
    EXPECT_EQ(QuitRequested, c.letter == 'Q') << what;
    int boxes = 0;
    for (const std::string& screen : waits_) boxes += IsRefusalBox(screen);
    // Refused: one box, waited for once, over the main screen, then back.
    EXPECT_EQ(boxes, c.refused ? 1 : 0) << what;
    if (c.refused) {
      ASSERT_EQ(waits_.size(), choose.size() + 1) << what;
      EXPECT_TRUE(Has(waits_.back(), "KESTRAVO Program Launcher")) << waits_.back();
      EXPECT_EQ(console.suspends, 0) << what;
    }
    EXPECT_EQ(Marks(), c.marks) << what;
    std::remove(Host("MARKS").c_str());
    EXPECT_EQ(Tree(root_), before) << what;
    console.suspends = 0;
  }
  EXPECT_TRUE(MainMenuFault.empty());
}

// Alt-S, Alt-E and Alt-D as every list's table has them; the keys it leaves
// out act on the record as Enter does in their own lists, which restricted
// mode never shows. The list comes back after the box.
TEST_F(Restricted, TheHotKeysOfEveryListShowTheBoxAndTheListComesBack) {
  struct Pass {
    const char* header;
    std::function<void()> run;
    bool* done;  // the flag its loop runs on
    std::vector<uint16_t> keys;
  } passes[] = {
      {" RUN MENU ", [] { RunMenuItem(); }, &ListDone, {Key::AltS, Key::AltE, Key::AltD}},
      {" RUN LINK ", [] { RunLinkedFile(); }, &ListDone, {Key::AltS, Key::AltE, Key::AltD}},
      {" EDIT MENU ", [] { EditMenuItem(MenuFileName.view(), 0); }, &ListDone, {Key::AltS, Key::AltD}},
      {" EDIT LINK ", [] { EditLinkItem(LinkFileName.view(), 0); }, &ListDone, {Key::AltS, Key::AltD}},
      {" DELETE MENU ", [] { DeleteMenuItem(MenuFileName.view(), 0); }, &DeleteDone, {Key::AltS, Key::AltE}},
      {" DELETE LINK ", [] { DeleteLinkItem(LinkFileName.view(), 0); }, &DeleteDone, {Key::AltS, Key::AltE}},
  };
  const auto before = Tree(root_);
  for (const Pass& pass : passes) {
    for (uint16_t key : pass.keys) {
      std::string what = std::string(pass.header) + (key == Key::AltS   ? "Alt-S"
                                                     : key == Key::AltE ? "Alt-E"
                                                                        : "Alt-D");
      waits_.clear();
      console.Keys({key, Key::Enter, Key::Esc});
      *pass.done = false;
      for (int n = 0; n < 4 && !*pass.done; ++n) pass.run();
      EXPECT_TRUE(*pass.done) << what;
      EXPECT_TRUE(console.queue.empty()) << what;
      ASSERT_EQ(waits_.size(), 3u) << what;
      EXPECT_TRUE(Has(waits_[0], pass.header)) << what;
      EXPECT_TRUE(IsRefusalBox(waits_[1])) << what << "\n" << waits_[1];
      EXPECT_TRUE(Has(waits_[2], pass.header) && !IsRefusalBox(waits_[2])) << what << "\n" << waits_[2];
      EXPECT_EQ(FrameDepth, 0) << what;
      EXPECT_EQ(Ran(), "") << what;
      EXPECT_EQ(Marks(), "") << what;
      EXPECT_EQ(Tree(root_), before) << what;
    }
  }
}

// The help viewer of the current directory, the home, the per-user
// directory or PATH wins in normal mode, as a user's own program should; in
// restricted mode only the shipped one runs, from every hook, told to show
// its own document alone, and with none shipped none runs.
TEST_F(Restricted, FOneRunsTheShippedHelpViewerOnly) {
  RestrictedMode = false;
  RunHelpViewer();
  EXPECT_EQ(Marks(), "planted MORVETH.COM\n");
  std::remove(Host("MARKS").c_str());

  RestrictedMode = true;
  RunHelpViewer();
  PullDownHelp();
  PickKit.help(1);
  FormKit.help();
  const std::string shipped = "shipped --document-only\n";
  EXPECT_EQ(Marks(), shipped + shipped + shipped + shipped);
  std::remove(Host("MARKS").c_str());

  ASSERT_EQ(unlink(Host("LAUNCHER/morveth").c_str()), 0);
  console.Keys({Key::Enter});
  RunHelpViewer();
  EXPECT_EQ(Marks(), "");
  ASSERT_FALSE(waits_.empty());
  EXPECT_TRUE(Has(waits_.back(), "I am unable to find MORVETH.COM")) << waits_.back();
}

// What reached a datagram socket standing at /dev/log while body ran in a
// child process, one message each: the child has a mount namespace of its
// own, with a /dev of its own, so nothing of the machine's log is touched.
bool CaptureLog(const std::function<void()>& body, std::vector<std::string>& messages, std::string& why) {
  ChildSaid said = InForkedChild([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0)
      return std::string("!no mount namespace: ") + std::strerror(errno);
    int sock = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    std::strcpy(at.sun_path, "/dev/log");
    if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
      return std::string("!no socket at /dev/log");
    body();
    std::string text;
    char buf[2048];
    ssize_t n;
    while ((n = recv(sock, buf, sizeof buf, MSG_DONTWAIT)) > 0) text += std::string(buf, size_t(n)) + '\n';
    return text;
  });
  const std::string& text = said.text;
  if (!text.empty() && text[0] == '!') {
    why = text.substr(1);
    return false;
  }
  if (!said.exited) {
    why = said.stopped ? "stopped" : text;
    return false;
  }
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    messages.push_back(text.substr(at, end - at));
  return true;
}

// Each refusal is one line in authpriv at notice, naming the function.
TEST_F(Restricted, EachRefusalIsLoggedWithTheFunctionsName) {
  std::vector<std::string> messages;
  std::string why;
  ASSERT_TRUE(CaptureLog(
      [this] {
        OpenSessionLog();
        Script({K(Key::Esc), Ch('K'), Ch('o'), K(Key::Enter)});
        MainMenuScreen();
        Script({K(Key::Esc), Ch('S'), Ch('c'), K(Key::Enter)});
        MainMenuScreen();
        console.Keys({Key::AltD, Key::Enter, Key::Esc});
        ListDone = false;
        while (!ListDone) RunLinkedFile();
      },
      messages, why))
      << why;
  const char* expected[] = {"refused: OS [Shell to DOS]", "refused: Change [Configuration]",
                            "refused: Delete [Linked Item] (Alt-D)"};
  ASSERT_EQ(messages.size(), std::size(expected));
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].rfind("<85>", 0), 0u) << messages[i];  // authpriv.notice
    EXPECT_NE(messages[i].find(" kestravo["), std::string::npos) << messages[i];
    EXPECT_TRUE(messages[i].ends_with(std::string("]: ") + expected[i])) << messages[i];
  }
}

}  // namespace
