/*
 * Plays back scripted input and records what the code under test does with the console. ReadEvent
 * serves the queue first, then the timed events, and otherwise lets the wait time out or counts it
 * as an empty one. The dump functions turn video memory into text for the recorded calls and the
 * report of an empty wait.
 */
#include "platform/console/scripted_console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/text/text.h"
#include "platform/video/video.h"

void ScriptedConsole::Keys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) queue.push_back(KeyEvent(k));
}

void ScriptedConsole::Type(std::string_view cp437) {
  for (char c : cp437) queue.push_back(KeyEvent(CharKey(uint8_t(c))));
}

void ScriptedConsole::Click(uint8_t buttons, int col, int row) {
  queue.push_back(MouseEvent(buttons, col, row));
}

// Only the front of later is examined, so keys must be added in ascending time.
void ScriptedConsole::KeyAt(int64_t atMs, uint16_t key) { later.push_back({atMs, KeyEvent(key)}); }

std::string ScriptedConsole::ShownBefore(ConsoleCall::Kind kind) const {
  std::string shown;
  for (const ConsoleCall& c : calls) {
    if (c.kind == kind) return shown;
    if (c.kind == ConsoleCall::Present) shown = c.screen;
  }
  // No call of that kind was recorded, so the result is empty even if screens were presented.
  return std::string();
}

void ScriptedConsole::Present() {
  ++presents;
  calls.push_back({ConsoleCall::Present, nowMs, ScreenDump()});
}

InputEvent ScriptedConsole::ReadEvent(int timeoutMs) {
  calls.push_back({ConsoleCall::Read, nowMs, {}});
  waits.push_back(timeoutMs);
  // Runs before the queue is checked, so an event it adds can be taken by this same wait.
  if (beforeEvent) beforeEvent();
  if (!queue.empty()) {
    InputEvent e = queue.front();
    queue.pop_front();
    return e;
  }
  // The limit is inclusive: at 1000 with a time-out of 500, an event due at 1500 still arrives.
  if (!later.empty() && (timeoutMs < 0 || later.front().first <= nowMs + timeoutMs)) {
    // The clock never runs backwards; an overdue event is delivered at the present time.
    if (later.front().first > nowMs) nowMs = later.front().first;
    InputEvent e = later.front().second;
    later.pop_front();
    return e;
  }
  if (timeoutMs >= 0) {
    nowMs += timeoutMs;
    return InputEvent{};
  }
  ++emptyWaits;
  // The first empty wait calls onEmpty, or aborts without one; waits 2 to 200 just get Esc, and
  // the 201st aborts to end a flow that never unwinds.
  if (emptyWaits == 1 || emptyWaits > 200) {
    std::string dump = ScreenDump();
    if (onEmpty && emptyWaits == 1) {
      onEmpty(dump);
    } else {
      std::fprintf(stderr, "scripted console: waited for a key with none left\n%s", dump.c_str());
      std::abort();
    }
  }
  return KeyEvent(Key::Esc);
}

std::string ScreenText(int col, int row, int count) {
  std::string s;
  for (int x = col; x < col + count && x <= kScreenCols; ++x) s += char(CharAt(x - 1, row - 1));
  return s;
}

std::string ScreenDump() {
  std::string out;
  for (int y = 1; y <= kScreenRows; ++y) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", y);
    out += num;
    out += GlyphsToUtf8(ScreenText(1, y, kScreenCols));
    out += "|\n";
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "cursor %d,%d  window %d,%d-%d,%d  attr %02X\n", Video.curX + 1,
                Video.curY + 1, WindowLeft() + 1, WindowTop() + 1, WindowRight() + 1, WindowBottom() + 1,
                Video.textAttr);
  out += tail;
  return out;
}
