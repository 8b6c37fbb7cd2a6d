// Record and layout files that a search passed over because another user
// could change them, told to the user: a box for each, once a session.
#pragma once
#include <string>
#include <string_view>

// A box for each file or directory passed over and not yet told.
void TellPassedOver();
// The record or layout file's name as FindRecordFile finds it (else where a
// new one goes), what it passed over told first.
std::string LocateRecordFile(std::string_view name);
