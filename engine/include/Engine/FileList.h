// Text files as lists: the lines of a file in the main storage, and lists of existing file paths
// (the user's playlist, ".m3u" files).
#pragma once

#include <string>
#include <vector>

// The pieces of a main-storage file split at every "\n" and every "\r", empty pieces kept (a "\r\n" line
// end yields an empty piece between the two lines). A missing or empty file is logged and gives none.
std::vector<std::string> LoadStringsFile(const std::string& name);
// The same, filling `out`; true when the file was read.
bool LoadStringsFile(const std::string& name, std::vector<std::string>& out);

// Appends to `out` the existing files or folders named by the lines of `text`: lines are split at "\n"
// (a "\r" ending a line is not part of it), empty lines and lines beginning with "#" are skipped, and a
// line is kept as `baseFolder` + line when that exists, else as the line itself when that exists.
// True when `out` holds at least one entry afterwards.
bool ParseFileList(std::vector<std::string>& out, const std::string& text, const std::string& baseFolder);
// The same with the arguments in the order the show program's sound set-up uses.
bool ReadFileList(const std::string& folder, const std::string& text, std::vector<std::string>& out);

// Reads a list file (CR LF or LF line ends) and resolves its lines against the file's own folder as
// ParseFileList does. Lines are read whole, however long. A list that begins with the UTF-8 byte-order
// mark is UTF-8: its names are converted to the ANSI code page, and a name it cannot express is left out.
// False when the file cannot be read or names nothing that exists.
bool LoadFileList(std::vector<std::string>& out, const std::string& path);

// The entries in order, each followed by one "\n"; empty for an empty list.
std::string JoinFileList(const std::vector<std::string>& list);
