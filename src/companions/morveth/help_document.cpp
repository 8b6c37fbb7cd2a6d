/*
 * Builds the two candidate paths from the executable's directory and returns the first that stat
 * and access accept; an empty directory gives paths relative to the current one.
 */
#include "companions/morveth/help_document.h"

#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> HelpDocumentPlaces(const std::string& exeDir) {
  std::string dir = exeDir.empty() || exeDir.back() == '/' ? exeDir : exeDir + "/";
  std::string name(kHelpDocumentName);
  return {dir + name, dir + "../../share/kestravo/" + name};
}

std::string FindHelpDocument(const std::string& exeDir) {
  for (const std::string& place : HelpDocumentPlaces(exeDir)) {
    struct stat st;
    if (stat(place.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(place.c_str(), R_OK) == 0)
      return place;
  }
  return std::string();
}
