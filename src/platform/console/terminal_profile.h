// What the terminal is, read once when the console opens: the capabilities of
// its terminfo entry that the painter, the title and the hand-over to a child
// use, and each quirk of the terminals people have, by name. The entry says
// what a terminal type may do, not what an emulator that borrowed its name
// does; the quirks say that. Whatever depends on the terminal asks this, never
// terminfo or the environment itself.
#pragma once
#include <cstdint>
#include <string>

// The capabilities used, under their terminfo names: strings without padding,
// empty where the type has none.
struct TerminalCaps {
  std::string cup, hpa, cuf, cub1;                   // cursor to a cell, to a column, right n, left one
  std::string clear, ed, ech;                        // clear (cursor home), erase below, erase n cells
  std::string rep;                                   // repeat a character n times
  std::string smir, rmir, ich, ich1;                 // insert mode; insert blanks
  std::string sgr0, setaf, setab, bold, blink, rev;  // attributes and colours
  int colors = 0;                                    // 0 where the type has none
  std::string civis, cnorm, cvvis, Ss;               // cursor hidden, normal, very visible; its style
  std::string bel;
  std::string smcup, rmcup;           // enter and leave the alternate screen
  std::string sc, rc;                 // save and restore the cursor
  std::string tsl, fsl;               // to and from the status line: the title
  std::string enacs, rmacs, csr, BD;  // undo what a child may leave: character sets, margins, paste
  std::string kmous;                  // the type sends mouse reports
  bool am = false, xenl = false;      // automatic margins; the wrap waits for the next character
  bool bce = false;                   // erased cells take the pen's background
  bool XT = false;                    // xterm's title codes work
};

// KESTRAVO_MOUSE: on (yes, true, 1), off (no, false, 0), in any letter case,
// or no word from the user.
enum class MouseChoice : uint8_t { Unsaid, On, Off };

struct TerminalProfile {
  TerminalCaps caps;
  // The locale's character set is UTF-8: glyphs go out as UTF-8, else as
  // ASCII look-alikes.
  bool utf8 = true;

  // From the environment.
  // NO_COLOR set and not empty: the user wants no colours, whatever the
  // terminal offers, so the display counts as monochrome.
  bool noColour = false;
  // Inside GNU screen (STY set and not empty): with mouse reporting on,
  // screen holds a lone Esc until the next key, so the mouse stays off there
  // unless the user asks for it.
  bool insideScreen = false;
  MouseChoice mouse = MouseChoice::Unsaid;
  // A remote session (SSH_CONNECTION or SSH_TTY): the bytes of one key, and
  // the terminal's answers, may arrive further apart.
  bool remote = false;

  // From the terminal's answer to the glyph question (TakeGlyphAnswer); the
  // safe side until it comes.
  // Glyphs of ambiguous width (lines, shades, arrows) take two cells, as on
  // terminals set up for CJK text, which no locale setting tells: they get
  // their ASCII look-alikes, so that every row keeps its 80 cells.
  bool wideAmbiguous = false;
  // The terminal repeats glyphs other than ASCII: tmux ignores a repeat after
  // one, whatever TERM says, so until then only ASCII is repeated.
  bool repeatsNonAscii = false;
};

// A string capability of the terminal type loaded, without padding; empty
// when the type has none.
std::string TerminfoString(const char* name);

// The profile of the terminal type loaded by setupterm, in the process's
// environment and character set (LC_CTYPE as the caller set it). False when
// that type cannot place the cursor.
bool LoadTerminalProfile(TerminalProfile& profile);
// The environment's part of it.
void ReadTerminalEnvironment(TerminalProfile& profile);

// Mouse reporting goes on where the type sends mouse reports: as the user
// said, else but inside GNU screen.
bool MouseWanted(const TerminalProfile& profile);
// The display counts as monochrome: NO_COLOR, or fewer than 8 colours.
bool Monochrome(const TerminalProfile& profile);
