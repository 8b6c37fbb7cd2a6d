// The test console itself: what was shown before a wait or a child, and timed
// waits on its fake clock.
#include "platform/console/scripted_console.h"

#include <gtest/gtest.h>

#include "platform/video/video.h"

TEST(ScriptedConsole, TimedWaitsRunOnTheFakeClock) {
  ScriptedConsole c;
  c.KeyAt(5000, Key::Enter);
  EXPECT_EQ(c.ReadEvent(3000).kind, InputEvent::None);
  EXPECT_EQ(c.nowMs, 3000);
  InputEvent e = c.ReadEvent(3000);  // the key comes 2000 ms into this wait
  EXPECT_EQ(e.kind, InputEvent::Key);
  EXPECT_EQ(e.key, Key::Enter);
  EXPECT_EQ(c.nowMs, 5000);
  c.KeyAt(9000, Key::Esc);
  EXPECT_EQ(c.ReadEvent(-1).key, Key::Esc);  // a wait without end reaches it
  EXPECT_EQ(c.nowMs, 9000);
}

TEST(ScriptedConsole, RecordsTheScreenShownBeforeAChild) {
  ScriptedConsole c;
  SetConsole(&c);
  VideoState saved = Video;
  Video.cells[0] = 0x0741;  // 'A'
  c.Present();
  Video.cells[0] = 0x0742;  // 'B', never shown
  c.Suspend();
  c.Resume();
  c.Present();
  SetConsole(nullptr);
  Video = saved;
  EXPECT_EQ(c.ShownBefore(ConsoleCall::Suspend).substr(0, 4), " 1|A");
  EXPECT_EQ(c.ShownBefore(ConsoleCall::Read), "");  // nothing waited
  ASSERT_EQ(c.calls.size(), 4u);
  EXPECT_EQ(c.calls[3].kind, ConsoleCall::Present);
  EXPECT_EQ(c.calls[3].screen.substr(0, 4), " 1|B");
}
