#include "platform/console/terminal_profile.h"

#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Last: term.h defines macros with common names.
#include <curses.h>
#include <term.h>

namespace {

bool Flag(const char* name) { return tigetflag(name) > 0; }

// Set and not empty: an empty value says nothing.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// KESTRAVO_MOUSE in any letter case: on, yes, true or 1; off, no, false or 0.
// Any other word counts as none, and the user is told so once: a word that
// seemed to work and did not would go unnoticed.
MouseChoice AskedMouse() {
  const char* asked = std::getenv("KESTRAVO_MOUSE");
  if (!asked || !*asked) return MouseChoice::Unsaid;
  for (const char* word : {"on", "yes", "true", "1"})
    if (strcasecmp(asked, word) == 0) return MouseChoice::On;
  for (const char* word : {"off", "no", "false", "0"})
    if (strcasecmp(asked, word) == 0) return MouseChoice::Off;
  static bool told = false;
  if (!told) {
    std::fprintf(stderr, "%s: KESTRAVO_MOUSE=%s is not on or off (yes/no, true/false, 1/0): left out\n",
                 program_invocation_short_name, asked);
    told = true;
  }
  return MouseChoice::Unsaid;
}

}  // namespace

std::string TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  // Drop terminfo padding ("$<5>"): nothing here runs at a speed that needs it.
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q && *q != '>') ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool LoadTerminalProfile(TerminalProfile& profile) {
  profile = TerminalProfile();
  TerminalCaps& c = profile.caps;
  c.cup = TerminfoString("cup");
  // A hard-copy or generic type has no screen to place anything on.
  if (c.cup.empty() || Flag("hc") || Flag("gn")) return false;
  c.hpa = TerminfoString("hpa");
  c.cuf = TerminfoString("cuf");
  c.cub1 = TerminfoString("cub1");
  c.clear = TerminfoString("clear");
  c.ed = TerminfoString("ed");
  c.ech = TerminfoString("ech");
  c.rep = TerminfoString("rep");
  c.smir = TerminfoString("smir");
  c.rmir = TerminfoString("rmir");
  c.ich = TerminfoString("ich");
  c.ich1 = TerminfoString("ich1");
  c.sgr0 = TerminfoString("sgr0");
  c.setaf = TerminfoString("setaf");
  c.setab = TerminfoString("setab");
  c.bold = TerminfoString("bold");
  c.blink = TerminfoString("blink");
  c.rev = TerminfoString("rev");
  int colors = tigetnum("colors");
  c.colors = colors > 0 ? colors : 0;
  c.civis = TerminfoString("civis");
  c.cnorm = TerminfoString("cnorm");
  c.cvvis = TerminfoString("cvvis");
  c.Ss = TerminfoString("Ss");
  c.bel = TerminfoString("bel");
  c.smcup = TerminfoString("smcup");
  c.rmcup = TerminfoString("rmcup");
  c.sc = TerminfoString("sc");
  c.rc = TerminfoString("rc");
  c.tsl = TerminfoString("tsl");
  c.fsl = TerminfoString("fsl");
  c.enacs = TerminfoString("enacs");
  c.rmacs = TerminfoString("rmacs");
  c.csr = TerminfoString("csr");
  c.BD = TerminfoString("BD");
  c.kmous = TerminfoString("kmous");
  c.am = Flag("am");
  c.xenl = Flag("xenl");
  c.bce = Flag("bce");
  c.XT = Flag("XT");
  profile.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  ReadTerminalEnvironment(profile);
  return true;
}

void ReadTerminalEnvironment(TerminalProfile& profile) {
  profile.noColour = Set("NO_COLOR");
  profile.insideScreen = Set("STY");
  profile.mouse = AskedMouse();
  profile.remote = Set("SSH_CONNECTION") || Set("SSH_TTY");
}

bool MouseWanted(const TerminalProfile& profile) {
  if (profile.caps.kmous.empty()) return false;
  if (profile.mouse != MouseChoice::Unsaid) return profile.mouse == MouseChoice::On;
  return !profile.insideScreen;
}

bool Monochrome(const TerminalProfile& profile) { return profile.noColour || profile.caps.colors < 8; }
