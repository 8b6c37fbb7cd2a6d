// What the DOS unit knows of host spellings, so that a DOS path is mostly
// resolved with one stat: the host spelling of every directory it turned into
// DOS form itself (the current directory, PATH, the launcher's directory), and
// the names of the directories it had to read, kept while they are unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Remembers that the DOS form upperDos (upper case, components separated by
// '\', relative to the root of the drive) is the host path hostRel (relative
// to the mount root, separated by '/'), and so is every leading part of it.
void RememberHostSpelling(std::string_view upperDos, std::string_view hostRel);
// The host spelling of the longest leading part of upperDos that is known:
// the number of DOS components it covers (0: none) and its host path
// relative to the mount root.
int KnownHostSpelling(std::string_view upperDos, std::string& hostRel);
// Changes whenever spellings are forgotten.
uint64_t HostSpellingGeneration();

// The names of one host directory, as DOS spells them.
struct DirectoryNames {
  long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;  // the directory's, when read
  // Each name as the directory gave it, in its order: a length byte, the
  // name, the type byte. Matching converts only names that could match.
  std::string blob;
  size_t count = 0;
};
// The names of hostDir if they were read before and the directory is
// unchanged since (one stat tells; no call at all for a directory never
// read); null otherwise.
const DirectoryNames* KnownDirectory(const std::string& hostDir);
// The names in hostDir, read from the host unless known; a listing not kept
// is put in spare. Null when hostDir is no directory; a directory that cannot
// be read has no names. Good until the next call.
const DirectoryNames* ListDirectory(const std::string& hostDir, DirectoryNames& spare);

struct HostName {
  std::string name;
  uint8_t type;  // DT_REG, DT_DIR, DT_LNK, ... as the directory says; DT_UNKNOWN when it does not
};
// The names whose DOS spelling, upper-cased, is upperName, in byte order.
// Names code page 437 cannot spell never match.
std::vector<HostName> NamesMatching(const DirectoryNames& names, std::string_view upperName);

// The names whose upper-cased DOS spelling begins with upperPrefix, in order.
std::vector<HostName> NamesBeginning(const DirectoryNames& names, std::string_view upperPrefix);

// Forgets all of it (the drive was mounted elsewhere).
void ForgetHostNames();
// How many times a directory was read from the host so far.
uint64_t DirectoryReads();
