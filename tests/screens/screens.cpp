// Draws the launcher's main screens as the end-to-end tests see them: the
// RUN MENU list of a few items and the main menu over it, read back from the
// pseudo-terminal cell by cell, as one ImageMagick drawing (MVG) of DOS
// colours and glyphs on stdout. scripts/screens.sh turns it into a PNG.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/menu_file.h"
#include "e2e/pty_harness.h"

namespace {

// The VGA text-mode palette, by DOS colour number.
const char* const kVga[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                              "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                              "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
// One cell is 9 by 18 drawing units, which makes an 80 by 25 screen 720 by 450. The gap is the
// white strip between the two screens.
constexpr int kCellW = 9, kCellH = 18, kGap = 24;

// Builds a single-quoted MVG string. A quote or backslash gets a backslash before it, and a
// percent sign is doubled because ImageMagick expands percent escapes in text: it's 5% becomes
// 'it\'s 5%%'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "'";
}

// One screen at (left, 0): the backgrounds, then the glyphs.
void Draw(const PtySession& s, int left, std::string& out) {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      int attr = DosAttr(s, col, row);
      if (attr < 0) attr = 0x07;
      int x = left + (col - 1) * kCellW, y = (row - 1) * kCellH;
      // Bits 4 to 6 pick the background and the low four bits the glyph's colour, so 0x1E is
      // #ffff55 on #0000aa. Bit 7 is masked off: 0x9E gets the same background.
      out += "fill '" + std::string(kVga[(attr >> 4) & 7]) + "' rectangle " + std::to_string(x) + "," +
             std::to_string(y) + " " + std::to_string(x + kCellW) + "," + std::to_string(y + kCellH) + "\n";
      std::string glyph = CellText(s, col, row);
      if (glyph.empty() || glyph == " ") continue;
      // MVG places text by its baseline, here 14 units below the top of the cell.
      out += "fill '" + std::string(kVga[attr & 15]) + "' text " + std::to_string(x) + "," +
             std::to_string(y + kCellH - 4) + " " + Quoted(glyph) + "\n";
    }
  }
}

// The text can show before the rest of the screen has arrived, so a wait for quiet follows. It is
// skipped when the text never came.
bool WaitFor(PtySession& s, const std::string& text) {
  return WaitUntil(s, [&] { return ScreenDump(s).find(text) != std::string::npos; }) && WaitForQuiet(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestravo_screens FONT > screens.mvg\n");
    return 2;
  }
  char dir[] = "/tmp/kestravo-screens-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("kestravo_screens: mkdtemp");
    return 1;
  }
  int dirFd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int file = dirFd < 0
                 ? -1
                 : openat(dirFd, "KESTRAVO.DBF", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::string records;
  // The file is the bytes of these records back to back. TOP comes last and is the title waited
  // for before the first drawing.
  for (const char* title : {"ACCOUNTS", "EDITOR", "FILES", "SHELL", "TOP"}) {
    MenuItemRec rec;
    rec.Title = title;
    rec.ProgramName = "TRUE";
    rec.ProgramExt = "EXE";
    PrepareMenuItem(rec);
    records.append(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  bool written = file >= 0 && write(file, records.data(), records.size()) == ssize_t(records.size());
  if (file >= 0) close(file);
  int status = 1;
  if (written) {
    PtySession s;
    PtyOptions o;
    o.cwd = dir;
    std::string error, mvg;
    if (!StartProgram(s, o, error)) {
      std::fprintf(stderr, "kestravo_screens: %s\n", error.c_str());
    } else if (!WaitFor(s, "TOP")) {
      std::fprintf(stderr, "kestravo_screens: no RUN MENU:\n%s", ScreenDump(s).c_str());
    } else {
      int width = 2 * 80 * kCellW + kGap, height = 25 * kCellH;
      mvg = "viewbox 0 0 " + std::to_string(width) + " " + std::to_string(height) + "\n";
      mvg += "fill '#ffffff' rectangle 0,0 " + std::to_string(width) + "," + std::to_string(height) + "\n";
      mvg += "font " + Quoted(argv[1]) + "\nfont-size 15\ntext-antialias 1\n";
      Draw(s, 0, mvg);
      SendBytes(s, TermKey::Esc);
      if (!WaitFor(s, "Kestravo Main Menu")) {
        std::fprintf(stderr, "kestravo_screens: no main menu:\n%s", ScreenDump(s).c_str());
      } else {
        Draw(s, 80 * kCellW + kGap, mvg);
        // Printed only once both screens are drawn, so a failed run leaves stdout empty and
        // returns 1.
        std::fputs(mvg.c_str(), stdout);
        status = 0;
      }
    }
  } else {
    std::perror("kestravo_screens: KESTRAVO.DBF");
  }
  // The file has to go first, because rmdir removes only an empty directory.
  if (dirFd >= 0) {
    unlinkat(dirFd, "KESTRAVO.DBF", 0);
    close(dirFd);
  }
  rmdir(dir);
  return status;
}
