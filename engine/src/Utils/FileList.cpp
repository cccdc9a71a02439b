// Text files as lists of lines and as lists of existing file paths.
#include "Engine/FileList.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace {

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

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
  char line[2023];
  while (fgets(line, sizeof line, f)) {
    size_t n = strlen(line);
    bool complete = n > 0 && line[n - 1] == '\n';
    if (!complete && !feof(f)) {
      g_Log.Print("ERROR: a line of the file list \"%s\" is too long; the rest of the file is ignored\n",
                  path.c_str());
      break;
    }
    if (complete) line[--n] = '\0';
    text.append(line, n);
    text += '\n';
  }
  fclose(f);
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
