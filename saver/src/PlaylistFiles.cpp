// Reading playlists and list files.
#include "PlaylistFiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Engine/FileList.h"
#include "Engine/Log.h"

namespace {

// Turns playlist text and list files into vectors of paths and keeps nothing between calls. Stored
// text of either character width runs through one template. ExpandPlaylistFile picks a loader by
// extension, then drops entries holding a zero byte; LoadPlsFile reduces a ".pls" to one path a
// line, so that ParseFileList can do the rest. SplitChosenFiles takes the open dialog's
// zero-separated buffer apart.
template <class Text>
std::vector<Text> StoredLines(const Text& text) {
  std::vector<Text> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without LF runs to the end of the text; start then becomes size + 1, which ends
    // the loop.
    if (end == Text::npos) end = text.size();
    Text line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    entries.push_back(line);
  }
  return entries;
}

}  // namespace

std::vector<std::string> ParseStoredPlaylist(const std::string& text) { return StoredLines(text); }

std::vector<std::wstring> ParseStoredPlaylist(const std::wstring& text) { return StoredLines(text); }

bool HasExtension(const std::string& path, const char* extension) {
  const size_t n = strlen(extension);
  // Guards the unsigned subtraction below, which would wrap for a path shorter than the extension.
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(path[path.size() - n + i])) != tolower(static_cast<unsigned char>(extension[i])))
      return false;
  return true;
}

bool LoadPlsFile(std::vector<std::string>& out, const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  std::string text, line;
  // An int, because EOF has to stay distinct from a 0xFF byte.
  int c;
  auto takeLine = [&]() {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // "FileN=" keys; the titles and lengths of the other keys are not needed.
    if (line.size() > 4 && tolower(static_cast<unsigned char>(line[0])) == 'f' &&
        tolower(static_cast<unsigned char>(line[1])) == 'i' && tolower(static_cast<unsigned char>(line[2])) == 'l' &&
        tolower(static_cast<unsigned char>(line[3])) == 'e') {
      size_t i = 4;
      while (i < line.size() && isdigit(static_cast<unsigned char>(line[i]))) ++i;
      // "File2=a.mp3" stops at i = 5 and adds "a.mp3"; "File=a.mp3" has no digit, so i stays 4 and
      // the line is dropped.
      if (i > 4 && i < line.size() && line[i] == '=') text += line.substr(i + 1) + "\n";
    }
    line.clear();
  };
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n') takeLine();
    else if (c != '\r') line += char(c);
  }
  // The last line may lack its LF and would otherwise be lost.
  takeLine();
  fclose(f);
  size_t slash = path.find_last_of("\\/");
  return ParseFileList(out, text, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

std::vector<std::string> ExpandPlaylistFile(const std::string& path) {
  std::vector<std::string> entries;
  if (HasExtension(path, ".m3u"))
    LoadFileList(entries, path);
  else if (HasExtension(path, ".pls"))
    LoadPlsFile(entries, path);
  else
    entries.push_back(path);
  // A zero byte inside a line is no part of a file name: the file functions stop at it, so the line
  // passed for the file before it, but stored with its rest it would end the stored list there.
  std::vector<std::string> kept;
  for (const std::string& entry : entries) {
    if (entry.find('\0') == std::string::npos) {
      kept.push_back(entry);
      continue;
    }
    g_Log.Print("The playlist file \"%s\" has a line with a zero byte (\"%s\"); it was not added\n", path.c_str(),
                entry.c_str());
  }
  return kept;
}

std::vector<std::wstring> SplitChosenFiles(const wchar_t* buffer, size_t bufferLength, size_t nameOffset) {
  std::vector<std::wstring> paths;
  if (!buffer || bufferLength == 0 || !buffer[0]) return paths;
  // With "C:\Music", a zero and "a.mp3", the offset is 9 and buffer[8] is the zero: a folder with
  // names. For the single path "C:\Music\a.mp3" the offset is also 9, but buffer[8] is a
  // backslash, so the buffer is taken whole.
  if (nameOffset == 0 || nameOffset > bufferLength || buffer[nameOffset - 1] != L'\0') {
    paths.push_back(buffer);
    return paths;
  }
  std::wstring folder(buffer);
  // A drive root such as "C:\" already ends in a backslash.
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  for (size_t at = nameOffset; at < bufferLength && buffer[at];) {
    const std::wstring name(buffer + at);
    paths.push_back(folder + name);
    at += name.size() + 1;
  }
  return paths;
}
