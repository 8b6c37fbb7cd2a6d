// Where morveth finds Kestravo's help document.
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view kHelpDocumentName = "kestravo-help.txt";

// The places looked at, in order: beside the executable (the build puts it
// there), then ../../share/kestravo/ from the executable's directory (the
// installed layout: morveth in PREFIX/lib/kestravo).
std::vector<std::string> HelpDocumentPlaces(const std::string& exeDir);
// The first of those that is a readable file; empty when none is.
std::string FindHelpDocument(const std::string& exeDir);
