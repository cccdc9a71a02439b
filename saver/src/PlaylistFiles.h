// The user's playlist: its stored text, the list files the playlist dialog reads (".m3u", ".pls"), and
// the file dialog's multiple choice.
#pragma once

#include <string>
#include <vector>

// The entries of the stored "PlayList" text: its lines (CR LF or LF), without empty lines and comments
// ("#"). Files that are missing right now are kept: a drive that is away today must not cost the user
// their list when they save it.
std::vector<std::string> ParseStoredPlaylist(const std::string& text);
// The same for the text as UTF-16, which keeps names the ANSI code page cannot express.
std::vector<std::wstring> ParseStoredPlaylist(const std::wstring& text);

// Whether the file name ends in the extension (".m3u"), whatever its case.
bool HasExtension(const std::string& path, const char* extension);

// What adding one chosen file puts into the list: the existing entries of an ".m3u" or ".pls" list
// (resolved against the list's folder; comments and missing files left out), or the file itself. A
// list's line holding a zero byte is left out, with a log line.
std::vector<std::string> ExpandPlaylistFile(const std::string& path);
// The entries of a ".pls" list ("File1=...", "File2=...").
bool LoadPlsFile(std::vector<std::string>& out, const std::string& path);

// The paths the file-open dialog chose: with several files the buffer holds the folder, then each
// name, each ended by a zero, and the name offset points past the folder's zero; with one file it holds
// its full path.
std::vector<std::wstring> SplitChosenFiles(const wchar_t* buffer, size_t bufferLength, size_t nameOffset);
