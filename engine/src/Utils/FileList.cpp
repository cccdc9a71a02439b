// Text files as lists of lines and as lists of existing file paths.
#include "Engine/FileList.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace {

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The lines of a UTF-8 list in the ANSI code page the file functions take; a line the code page cannot
// express exactly is left out (its "?" or look-alike would name another file).
std::string Utf8ListToAnsi(const std::string& text, const std::string& path) {
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), int(line.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), &wide[0], n);
    BOOL lossy = FALSE;
    int m = wide.empty() ? 0
                         : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0,
                                               nullptr, &lossy);
    if (!line.empty() && (n <= 0 || m <= 0 || lossy)) {
      g_Log.Print("ERROR: the file list \"%s\" names a file the system's code page cannot express; it is left out\n",
                  path.c_str());
      continue;
    }
    std::string ansi(size_t(m), '\0');
    if (m > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), &ansi[0], m, nullptr, nullptr);
    result += ansi;
    result += '\n';
  }
  return result;
}

}  // namespace

bool LoadStringsFile(const std::string& name, std::vector<std::string>& out) {
  out.clear();
  Storage::CMainStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage->OpenFile(name);
  int size = file ? file->GetSize() : 0;
  if (!file || size <= 0) {
    if (file) storage->CloseFile(file);
    g_Log.Print("Error: Failed to open strings file name \"%s\".\n", name.c_str());
    return false;
  }
  std::string data(size_t(size), '\0');
  file->Read(&data[0], size);
  storage->CloseFile(file);

  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n' || data[i] == '\r') {
      out.push_back(data.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(data.substr(start));
  return true;
}

std::vector<std::string> LoadStringsFile(const std::string& name) {
  std::vector<std::string> lines;
  LoadStringsFile(name, lines);
  return lines;
}

bool ParseFileList(std::vector<std::string>& out, const std::string& text, const std::string& baseFolder) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A list written with CR LF line ends: the CR belongs to the line end, not to the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string joined = baseFolder + line;
    if (PathExists(joined))
      out.push_back(joined);
    else if (PathExists(line))
      out.push_back(line);
  }
  return !out.empty();
}

bool ReadFileList(const std::string& folder, const std::string& text, std::vector<std::string>& out) {
  return ParseFileList(out, text, folder);
}

bool LoadFileList(std::vector<std::string>& out, const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");  // text mode: CR LF arrives as LF
  if (!f) return false;
  std::string text;
  char chunk[2048];
  size_t read;
  while ((read = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, read);
  fclose(f);
  // Lines are taken whole, however long: a long line is one more entry to look for, not the end of the
  // list. A byte-order mark begins the first line of UTF-8 lists; it is not part of the first name.
  static const char kUtf8Mark[] = "\xEF\xBB\xBF";
  if (text.compare(0, 3, kUtf8Mark) == 0) {
    text = Utf8ListToAnsi(text.substr(3), path);
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  size_t slash = path.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return ParseFileList(out, text, folder);
}

std::string JoinFileList(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& entry : list) {
    text += entry;
    text += '\n';
  }
  return text;
}
