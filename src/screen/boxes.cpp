#include "screen/boxes.h"

#include "platform/console/console.h"
#include "platform/kits/kit_settings.h"
#include "platform/kits/line_editor.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

constexpr int kTopRow = 10;
constexpr size_t kMaxText = 255;
constexpr size_t kMaxLine = 67;

// The OK button: double sides, single top and bottom.
constexpr std::string_view kOkTop = "\xD6\xC4\xC4\xC4\xC4\xB7";
constexpr std::string_view kOkMiddle = "\xBA OK \xBA";
constexpr std::string_view kOkBottom = "\xD3\xC4\xC4\xC4\xC4\xBD";

struct BoxSpan {
  int left, right;
  int width;  // W of the width rule, which places the answer cell of a question
};

// Two passes of the same centring step, each starting from the remembered left
// column, so that consecutive boxes settle on one place.
BoxSpan PlaceBox(uint8_t& remembered, int len) {
  int left = remembered;
  int r = len < 32 ? 54 : len + 22;
  if (r > 78) r = 78;
  int w = r - left;
  left = (80 - w) / 2;
  int right = 81 - left;
  r = len < 32 ? right : len + left + 2;
  if (r > 78) r = 78;
  w = r - left;
  left = (80 - w) / 2;
  // A question line far wider than the screen drives the left column towards 2,
  // which would put the box's shadow (two columns further right) past column 80.
  if (left < 3) left = 3;
  if (left > 40) left = 40;
  right = 81 - left;
  remembered = uint8_t(left);
  return BoxSpan{left, right, w};
}

// The black shadow two columns right and one row down, then the box itself;
// the current window is the box's interior in its colours afterwards.
void OpenBox(int x1, int y1, int x2, int y2, std::string_view title, const BoxColours& colours,
             int textColor) {
  OpenFrame(x1 + 2, y1 + 1, x2 + 2, y2 + 1, "", 0, 0, kSingleLine);
  SetTextBackground(0);
  SetTextColor(0);
  ClearWindow();
  OpenFrame(x1, y1, x2, y2, title.substr(0, kMaxText), colours.titleAttr, colours.frameAttr, kSingleLine);
  SetTextBackground(colours.background);
  SetTextColor(textColor);
}

void CloseBox() {
  CloseFrame();
  CloseFrame();
}

}  // namespace

void MessageBox(std::string_view title, std::string_view text, std::string_view second) {
  LineEditor.mouse = true;
  BoxColours colours = CurrentBoxColours();
  std::string_view m = text.substr(0, kMaxLine);
  std::string_view under = second.substr(0, kMaxLine);
  int len = int(m.size() > under.size() ? m.size() : under.size());
  BoxSpan box = PlaceBox(MessageBoxLeft, len);
  OpenBox(box.left, kTopRow, box.right, 17, title, colours, colours.textColor);
  SetCursorShape(CursorShape::Hidden);
  ClearWindow();
  WriteLine("");
  WriteLine(m);
  if (!under.empty()) WriteLine(under);
  int x = (len < 32 ? box.left - 1 : box.left - 2) + (box.right - box.left) / 2;
  // Absolute button cells, given relative to the interior (one column and row in).
  int col = x - box.left;
  FastWriteAt(col, 14 - kTopRow, kOkTop, TitleAttr);
  FastWriteAt(col, 15 - kTopRow, kOkMiddle, TitleAttr);
  FastWriteAt(col, 16 - kTopRow, kOkBottom, TitleAttr);
  ReadAnyKey();
  CloseBox();
  SetCursorShape(CursorShape::Normal);
}

uint8_t QuestionBox(std::string_view title, std::string_view line1, std::string_view line2,
                    const std::bitset<256>& accepted) {
  FlushStaleInput();
  LineEditor.mouse = true;
  BoxColours colours = CurrentBoxColours();
  std::string_view a = line1.substr(0, kMaxLine);
  std::string_view b = line2.substr(0, kMaxText);
  int len = int(a.size() > b.size() ? a.size() : b.size());
  BoxSpan box = PlaceBox(QuestionBoxLeft, len);
  OpenBox(box.left, kTopRow, box.right, 16, title, colours, colours.textColor);
  ClearWindow();
  WriteLine("");
  WriteLine(a);
  WriteLine("");
  // The second line may wrap onto the rows left below it, but no further: the
  // box would scroll, and the answer cell must follow the text.
  int inner = box.right - box.left - 1;
  int rowsLeft = (16 - kTopRow - 1) - WhereY() + 1;
  size_t room = size_t(rowsLeft > 0 ? rowsLeft * inner - 1 : 0);
  WriteText(b.substr(0, room));
  int row = 14, col = box.left + int(b.size()) + 1;
  if (len > box.width) {
    row = 15;
    col = box.left + (len - box.width);
  }
  if (col > box.right - 1) col = box.right - 1;
  uint8_t key = ReadKeyAt(col, row, "", 0, accepted);
  CloseBox();
  return key;
}

std::bitset<256> YesNoKeys() {
  std::bitset<256> keys;
  for (uint8_t k : {uint8_t('Y'), uint8_t('N'), uint8_t(13), uint8_t(27)}) keys.set(k);
  return keys;
}

std::string PasswordPrompt() {
  FlushStaleInput();
  LineEditor.mouse = true;
  BoxColours colours = CurrentBoxColours();
  OpenBox(20, kTopRow, 61, 14, " Enter Password ", colours, 15);
  ClearWindow();
  std::string typed;
  bool accepted;
  {
    ScopedSetting<bool> hidden(LineEditor.hiddenEcho, true);
    ScopedSetting<uint8_t> echo(LineEditor.echoChar, 0);
    accepted = ReadLine(21, 12, "", 39, PromptAttr, 0x0F, 0, typed);
  }
  CloseBox();
  return accepted ? typed : std::string();
}
