// The settings tree: "/"-separated names mapped to float, integer, string or subtree values, read from
// and written to the registry as REG_SZ texts "<kind digit>: <value>".
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class Settings {
 public:
  struct Node {
    // Thrown by operator[] for a path that runs through a value that is not a subtree.
    class KeyNotFound : public std::runtime_error {
     public:
      explicit KeyNotFound(const std::string& path) : std::runtime_error("settings path not found: " + path) {}
    };
  };

  // Kinds; 1 to 3 are also the digit of the registry text form.
  enum Kind { kSubtree = 0, kFloat = 1, kInteger = 2, kString = 3, kNone = 4 };

  // One value, a plain record copied by value (a copy shares the subtree pointer, not the subtree).
  struct Value {
    Value() = default;  // kind 4: looked up, never given a value
    Value(int value) : m_nValue(value), m_nKind(kInteger) {}
    Value(float value) : m_fValue(value), m_nKind(kFloat) {}
    Value(double value) : m_fValue(float(value)), m_nKind(kFloat) {}
    Value(const std::string& text) : m_strValue(text), m_nKind(kString) {}
    Value(const char* text) : m_strValue(text), m_nKind(kString) {}

    int GetKind() const { return m_nKind; }
    // The text of a string value, else empty.
    std::string GetString() const { return m_nKind == kString ? m_strValue : std::string(); }
    // The integer of an integer value, else 0 (how every on/off and percentage setting is read).
    int GetInt() const { return m_nKind == kInteger ? m_nValue : 0; }
    // The float of a float value, else 0.
    float GetFloat() const { return m_nKind == kFloat ? m_fValue : 0.0f; }
    // The subtree of a kind-0 value, else null.
    Settings* GetSubtree() const { return m_nKind == kSubtree ? m_pSubtree : nullptr; }

    Settings* m_pSubtree = nullptr;
    float m_fValue = 0;
    int m_nValue = 0;
    std::string m_strValue;
    int m_nKind = kNone;
  };

  Settings();
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The value at a "/"-separated path, created (kind 4, with any missing subtrees) when absent. Throws
  // Node::KeyNotFound when a part of the path before the last holds a value that is not a subtree.
  Value& operator[](const std::string& path);
  // The value at `path`, or the one at `fallback` when the first was never given a value.
  Value& Get(const std::string& path, const std::string& fallback);
  // Whether the value at `path` exists with exactly `kind`; creates nothing.
  bool Exists(const std::string& path, int kind) const;

  // Reads the key `root`\`subkey` into this tree: subkeys become subtrees, values in the text form
  // replace the tree's values of the same name (kind included), others are ignored. Registry names do not
  // tell case apart, so a stored name matches the tree's name that differs from it only in case, and the
  // tree keeps its own spelling (saving would otherwise write both, the stale one last). False when the key
  // cannot be opened or queried, or a subtree fails.
  bool LoadFromRegistry(HKEY root, const std::string& subkey);
  // Writes the tree under `root`\`subkey`, subtrees as subkeys, in name order; empty strings and unset
  // values are not written and nothing is deleted. False at the first failure (what was written stays).
  bool SaveToRegistry(HKEY root, const std::string& subkey) const;

  // Deletes every subtree, depth first, then all entries.
  void Clear();

  const std::map<std::string, Value>& GetValues() const { return m_Values; }
  bool Uses64BitView() const { return m_b64BitView; }

  // The registry text of a value of kind 1, 2 or 3 ("1: 0.500000", "2: 75", "3: de"); empty otherwise.
  static std::string FormatRegistryText(const Value& value);
  // Parses registry data in the text form; false (and `out` untouched) when they are not in it.
  static bool ParseRegistryText(const std::string& data, Value& out);

 private:
  Settings* NewSubtree();
  // The tree's name that equals `name` but for letter case, or `name` itself.
  std::string SpellingInTree(const std::string& name) const;

  std::map<std::string, Value> m_Values;
  bool m_b64BitView;
  // Every subtree this node made. Owning them here, rather than through the values, frees a subtree
  // that a later assignment overwrote, and never frees one a value was merely copied from.
  std::vector<std::unique_ptr<Settings>> m_Subtrees;
};
