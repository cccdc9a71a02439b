// The settings tree and its registry text form.
#include "Engine/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Registry.h"

namespace {

// Registry names and data longer than this are not read back.
const DWORD kBufferSize = 2048;

void SplitPath(const std::string& path, std::string& head, std::string& rest) {
  size_t slash = path.find('/');
  head = path.substr(0, slash);
  rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// "%i" without MinGW's saturation: an optional sign, then decimal, "0x" hexadecimal or leading-zero
// octal digits, kept as the low 32 bits as the Windows runtime does.
bool ParseInteger(const char* text, int& out) {
  char* end = nullptr;
  long long v = strtoll(text, &end, 0);
  if (end == text) return false;
  out = int(uint32_t(uint64_t(v)));
  return true;
}

}  // namespace

Settings::Settings() : m_b64BitView(IsWow64()) {}

Settings::~Settings() { Clear(); }

void Settings::Clear() {
  m_Values.clear();
  m_Subtrees.clear();  // each subtree clears its own subtrees first
}

Settings* Settings::NewSubtree() {
  m_Subtrees.emplace_back(new Settings());
  return m_Subtrees.back().get();
}

Settings::Value& Settings::operator[](const std::string& path) {
  std::string head, rest;
  SplitPath(path, head, rest);
  if (rest.empty()) return m_Values[head];
  auto it = m_Values.find(head);
  if (it == m_Values.end()) {
    Value subtree;
    subtree.m_nKind = kSubtree;
    subtree.m_pSubtree = NewSubtree();
    it = m_Values.emplace(head, subtree).first;
  } else if (it->second.m_nKind != kSubtree || !it->second.m_pSubtree) {
    throw Node::KeyNotFound(path);
  }
  return (*it->second.m_pSubtree)[rest];
}

Settings::Value& Settings::Get(const std::string& path, const std::string& fallback) {
  Value& value = (*this)[path];
  if (value.m_nKind == kNone) return (*this)[fallback];
  return value;
}

bool Settings::Exists(const std::string& path, int kind) const {
  std::string head, rest;
  SplitPath(path, head, rest);
  auto it = m_Values.find(head);
  if (it == m_Values.end()) return false;
  if (rest.empty()) return it->second.m_nKind == kind;
  if (it->second.m_nKind != kSubtree || !it->second.m_pSubtree) return false;
  return it->second.m_pSubtree->Exists(rest, kind);
}

std::string Settings::FormatRegistryText(const Value& value) {
  char number[64];
  switch (value.m_nKind) {
    case kFloat:
      snprintf(number, sizeof number, "%u: %f", unsigned(kFloat), double(value.m_fValue));
      return number;
    case kInteger:
      snprintf(number, sizeof number, "%u: %i", unsigned(kInteger), value.m_nValue);
      return number;
    case kString:
      return "3: " + value.m_strValue;  // "%u: %s", written whole whatever its length
    default:
      return std::string();
  }
}

bool Settings::ParseRegistryText(const std::string& data, Value& out) {
  if (data.size() < 3 || (data[0] != '1' && data[0] != '2' && data[0] != '3') || data[1] != ':' || data[2] != ' ')
    return false;
  unsigned digit = 0;
  std::vector<char> text(data.size() + 1, '\0');
  if (sscanf(data.c_str(), "%u: %[^\t]", &digit, text.data()) < 1) return false;
  switch (digit) {
    case kFloat: {
      float f;
      if (sscanf(text.data(), "%f", &f) != 1) return false;
      out = Value(f);
      return true;
    }
    case kInteger: {
      int i;
      if (!ParseInteger(text.data(), i)) return false;
      out = Value(i);
      return true;
    }
    case kString:
      // Everything after the prefix, as it was written: a tab or a leading blank is part of the text, so
      // the value comes back whole and the next save writes it unchanged. Nothing after the prefix reads
      // as an empty string.
      out = Value(data.substr(3));
      return true;
    default:
      return false;
  }
}

bool Settings::LoadFromRegistry(HKEY root, const std::string& subkey) {
  HKEY key;
  REGSAM access = KEY_READ | (m_b64BitView ? KEY_WOW64_64KEY : 0);
  if (RegOpenKeyExA(root, subkey.c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
  DWORD valueCount = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }

  char name[kBufferSize];
  for (DWORD index = 0; RegEnumKeyA(key, index, name, kBufferSize) == ERROR_SUCCESS; ++index) {
    Value& value = m_Values[SpellingInTree(name)];
    if (value.m_nKind != kSubtree || !value.m_pSubtree) {
      value = Value();
      value.m_nKind = kSubtree;
      value.m_pSubtree = NewSubtree();
    }
    if (!value.m_pSubtree->LoadFromRegistry(key, name)) {
      RegCloseKey(key);
      return false;
    }
  }

  // One byte more than the limit: Wine hands REG_SZ data out with a zero appended, so data of exactly
  // the limit arrive one byte longer there than on Windows, which may store them without a terminator.
  std::vector<BYTE> data(kBufferSize + 1);
  for (DWORD index = 0; index < valueCount; ++index) {
    DWORD nameLength = kBufferSize, type = 0, size = DWORD(data.size());
    if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) continue;
    if (size > kBufferSize && data[kBufferSize] != 0) continue;
    Value parsed;
    if (!ParseRegistryText(RegistryDataToString(data.data(), size), parsed)) continue;
    try {
      (*this)[SpellingInTree(name)] = parsed;
    } catch (const Node::KeyNotFound&) {
      g_Log.Print("Settings: registry value \"%s\" names a path through a value that is not a subkey; ignored\n",
                  name);
    }
  }
  RegCloseKey(key);
  return true;
}

std::string Settings::SpellingInTree(const std::string& name) const {
  for (const auto& entry : m_Values)
    if (entry.first.size() == name.size() && _stricmp(entry.first.c_str(), name.c_str()) == 0) return entry.first;
  return name;
}

bool Settings::SaveToRegistry(HKEY root, const std::string& subkey) const {
  HKEY key;
  char emptyClass[] = "";
  // Creating the subtrees' keys below this one needs the right to create subkeys as well.
  REGSAM access = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | (m_b64BitView ? KEY_WOW64_64KEY : 0);
  if (RegCreateKeyExA(root, subkey.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  for (const auto& entry : m_Values) {
    const Value& value = entry.second;
    bool ok = true;
    if (value.m_nKind == kSubtree) {
      ok = !value.m_pSubtree || value.m_pSubtree->SaveToRegistry(key, entry.first);
    } else if (value.m_nKind == kFloat || value.m_nKind == kInteger ||
               (value.m_nKind == kString && !value.m_strValue.empty())) {
      std::string text = FormatRegistryText(value);
      ok = RegSetValueExA(key, entry.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          DWORD(text.size())) == ERROR_SUCCESS;
    }
    if (!ok) {
      RegCloseKey(key);
      return false;
    }
  }
  RegFlushKey(key);
  RegCloseKey(key);
  return true;
}
