// The tuning tree: every tunable value of the show under a dotted name ("Water.Bump.Attenuation"), with
// change handlers on one to five names, its line-oriented text form and its on-screen editor.
#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TuningControl {
 public:
  class CNode;
  class CBranch;
  class CLeaf;
  class CStructLoader;
  class CVisibleFilter;

  enum ValueType { kFloat = 0, kInt = 1, kBool = 2 };

  struct TLabel {
    std::string name;
    float value;
  };

  // A leaf's description, as one line of the tuning text gives it.
  struct TLeafInfo {
    int m_nStepExponent = 0;  // the editor steps by 10 to this power
    int m_nPrecision = -5;    // values closer than half of 10 to this power count as one label
    float m_fMaximum = 0;
    bool m_bHasMaximum = false;
    float m_fMinimum = 0;
    bool m_bHasMinimum = false;
    std::vector<TLabel> m_Labels;
    int m_nType = kFloat;
    bool m_bArray = false;
    bool m_bHidden = false;  // left out of the editor; written with a leading "#"
  };

  // One value of a leaf.
  class CValue {
   public:
    CValue(float value, const TLeafInfo* info, bool labelsAllowed = true);
    // Gives the value anew (as a text line does): initial and current value, not requested.
    void Reset(float value);
    // Stores x within the range; a bool becomes 1 or 0.
    void Set(float x);
    // The first label matching the value, -1 when none does (or the value takes no labels).
    int FindLabelIndex() const;
    // The typed candidate, the label in label mode, else the number as its type prints it.
    std::string ToString() const;
    // Applies the typed candidate when it starts with a number; empties it and leaves label mode.
    void ParseCandidate();

    float m_fInitial;
    float m_fValue;
    bool m_bRequested = false;
    const TLeafInfo* m_pInfo;
    bool m_bLabelMode = false;
    bool m_bLabelsAllowed;
    std::string m_strCandidate;
  };

  // Colours as four floats in 0..1.
  struct TColor {
    float r, g, b, a;
  };

  // How the editor is drawn; the shell fills it each frame (ReadDrawSettings).
  struct TDrawSettings {
    TColor m_ActiveAddColor = {0, 0, 0, 1};  // added to the cursor line's colours
    TColor m_BranchesColor = {1, 1, 1, 1};
    TColor m_LeavesColor = {1, 1, 1, 1};
    TColor m_ValuesColor = {1, 1, 1, 1};
    TColor m_DetailsColor = {1, 1, 1, 1};
    TColor m_BackgroundColor = {0, 0, 0, 1};
    TColor m_FilterColor = {1, 1, 1, 1};
    TColor m_PathColor = {1, 1, 1, 1};
    bool m_bBackground = false;
    float m_fBackgroundDisplX = 0, m_fBackgroundDisplY = 0;
    int m_nTabShift = 0;  // pixels per level
    float m_fFontScale = 1;
    float m_fPosX = 0, m_fPosY = 0;  // where the cursor line is drawn
    int m_nShowedLines = 0;          // lines drawn above and below the cursor line
  };

  // What the editor draws on: the device layer's cached text and its font's rectangles stand behind it.
  class IEditorCanvas {
   public:
    virtual ~IEditorCanvas() = default;
    // The font's line height before scaling.
    virtual float GetLineHeight() = 0;
    // Adds `text` with its top left at (x, y), scaled; returns the width it takes on screen.
    virtual float PlaceText(float x, float y, const std::string& text, const TColor& color, float scale) = 0;
    // Fills a rectangle at once (the text placed is drawn later, over it).
    virtual void DrawRect(float left, float top, float right, float bottom, const TColor& color) = 0;
  };

  // The node on one editor line.
  struct TNodeAtLine {
    CNode* node = nullptr;
    int element = 0;  // -1: a branch or an array leaf's own line; 0..: a value
    std::string path;
  };

  class CNode {
   public:
    virtual ~CNode() = default;
    virtual bool IsLeaf() const = 0;
    virtual void SetExpanded(bool expanded) { m_bExpanded = expanded; }
    virtual bool IsExpanded() const { return m_bExpanded; }
    // Editor lines the node takes.
    virtual int CountLines() const = 0;
    virtual TNodeAtLine GetNodeAtLine(int line, const std::string& path) = 0;
    // Draws the node's lines; `line` is the node's own editor line, `level` its depth.
    virtual void Draw(IEditorCanvas& canvas, const TDrawSettings& settings, int line, int level,
                      const std::string& name, int cursorLine, bool showDetails) const = 0;
    // Appends the node's parameter lines (its path is `path`).
    virtual void Save(std::string& out, const std::string& path) const = 0;
    // Appends the node's expanded-state lines.
    virtual void SaveExpanded(std::string& out, const std::string& path) const = 0;
    virtual bool IsHidden() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;
    virtual void SetFilterVisible(bool visible) = 0;
    // Whether some filter-visible value below differs from its initial value.
    virtual bool IsModified() const = 0;
    virtual void ClearSelection() { m_bSelected = false; }

    bool m_bExpanded = false;
    bool m_bSelected = false;
  };

  class CLeaf : public CNode {
   public:
    CLeaf(const std::string& name);
    CLeaf(const CLeaf&) = delete;
    CLeaf& operator=(const CLeaf&) = delete;

    const std::string& GetName() const { return m_strName; }
    bool IsLeaf() const override { return true; }
    int CountLines() const override;
    TNodeAtLine GetNodeAtLine(int line, const std::string& path) override;
    void Draw(IEditorCanvas& canvas, const TDrawSettings& settings, int line, int level, const std::string& name,
              int cursorLine, bool showDetails) const override;
    void Save(std::string& out, const std::string& path) const override;
    void SaveExpanded(std::string& out, const std::string& path) const override;
    bool IsHidden() const override { return m_Info.m_bHidden; }
    bool IsVisible() const override { return !m_Info.m_bHidden && m_bFilterVisible; }
    void Hide() override { m_Info.m_bHidden = true; }
    void SetFilterVisible(bool visible) override { m_bFilterVisible = visible; }
    bool IsModified() const override;

    // Takes a new description and values. Value objects are reused in place, so an address handed
    // out for a value stays valid for the tree's whole life.
    void Update(const TLeafInfo& info, const std::vector<float>& values);
    int GetValueCount() const { return int(m_Values.size()); }
    CValue& GetValue(int i) { return *m_Values[size_t(i)]; }
    const CValue& GetValue(int i) const { return *m_Values[size_t(i)]; }
    TLeafInfo& GetInfo() { return m_Info; }
    const TLeafInfo& GetInfo() const { return m_Info; }
    bool IsArray() const { return m_Info.m_bArray; }

    // Editing: steps (a label step in label mode), value insertion and removal, the step exponent.
    void ChangeBySteps(int element, int steps);
    void InsertValue(int element);  // a new 0.0 after `element`; -1 inserts at the front
    void EraseValue(int element);   // a leaf keeps at least one value
    void ChangeStepExponent(int delta);

    bool m_bFilterVisible = true;
    int m_nSelectedElement = 0;

   private:
    void ClampDescription();
    std::string Details(bool full) const;

    std::string m_strName;
    TLeafInfo m_Info;
    std::vector<std::unique_ptr<CValue>> m_Values;
    // Values a redefinition or an erase took away: kept, never freed before the tree, since callers may
    // still hold their addresses.
    std::vector<std::unique_ptr<CValue>> m_Retired;
  };

  class CBranch : public CNode {
   public:
    explicit CBranch(const std::string& name, bool root = false) : m_strName(name), m_bRoot(root) {}
    CBranch(const CBranch&) = delete;
    CBranch& operator=(const CBranch&) = delete;

    const std::string& GetName() const { return m_strName; }
    bool IsLeaf() const override { return false; }
    void SetExpanded(bool expanded) override;
    bool IsExpanded() const override;
    int CountLines() const override;
    TNodeAtLine GetNodeAtLine(int line, const std::string& path) override;
    void Draw(IEditorCanvas& canvas, const TDrawSettings& settings, int line, int level, const std::string& name,
              int cursorLine, bool showDetails) const override;
    void Save(std::string& out, const std::string& path) const override;
    void SaveExpanded(std::string& out, const std::string& path) const override;
    bool IsHidden() const override;
    bool IsVisible() const override;
    void Hide() override;
    void SetFilterVisible(bool visible) override;
    bool IsModified() const override;
    void ClearSelection() override;

    CBranch* FindBranch(const std::string& name);
    CLeaf* FindLeaf(const std::string& name);
    CBranch& AddBranch(const std::string& name);
    CLeaf& AddLeaf(const std::string& name);
    std::list<CBranch>& GetBranches() { return m_Branches; }
    std::list<CLeaf>& GetLeaves() { return m_Leaves; }
    const std::list<CBranch>& GetBranches() const { return m_Branches; }
    const std::list<CLeaf>& GetLeaves() const { return m_Leaves; }
    bool IsRoot() const { return m_bRoot; }
    // Sets or clears the own expanded flag of every branch below (and every leaf), not of this one.
    void SetExpandedBelow(bool expanded);
    void ClearFilterExpanded();
    bool HasFilterExpandedBelow() const;

    bool m_bFilterExpanded = false;

   private:
    std::string m_strName;
    std::list<CBranch> m_Branches;  // lists: nodes never move once made
    std::list<CLeaf> m_Leaves;
    bool m_bRoot;
  };

  // Told of every edit the editor makes.
  class CChangeHandler {
   public:
    virtual ~CChangeHandler() = default;
    virtual void OnTuningChanged(const std::string& name, float value) = 0;
  };

  // The editor's name filter.
  class CVisibleFilter {
   public:
    explicit CVisibleFilter(CBranch* root) : m_pRoot(root) {}
    // Splits the text into words at ".", shows the matching branches and leaves, tidies the text.
    void ApplyFilter();
    std::string& GetText() { return m_strText; }
    const std::vector<std::string>& GetWords() const { return m_Words; }

   private:
    void Apply(CBranch& branch, const std::vector<std::string>& words);

    CBranch* m_pRoot;
    std::vector<std::string> m_Words;
    std::string m_strText;
  };

  typedef std::function<void(float)> THandler1;
  typedef std::function<void(float, float)> THandler2;
  typedef std::function<void(float, float, float)> THandler3;
  typedef std::function<void(float, float, float, float)> THandler4;
  typedef std::function<void(float, float, float, float, float)> THandler5;
  // What names one registered handler; 0 names none (a handler that was refused).
  typedef unsigned THandlerId;
  class CRegistrations;

  TuningControl();
  virtual ~TuningControl();
  TuningControl(const TuningControl&) = delete;
  TuningControl& operator=(const TuningControl&) = delete;

  // --- Values by name (case-sensitive; every segment but the last names a branch) ---
  // The leaf, created with one value 0.0 (and any missing branches) when absent.
  CLeaf& FindLeaf(const std::string& name);
  bool Exists(const std::string& name);
  // The address of the leaf's first value; the leaf is shown in the editor and marked requested. The
  // address stays valid for the tree's whole life.
  float* GetValuePtr(const std::string& name);
  // The same; a new leaf gets `value` as its current value.
  float* GetValuePtrWithDefault(const std::string& name, float value);

  // --- Change handlers: stored under each name, called once at once, then after every edit ---
  // Each returns the handler's id (0 when it was refused); a handler that reaches into an object that
  // goes before the tree is removed with it (RemoveHandler, or a CRegistrations the object holds).
  THandlerId AddChangeHandler(const std::string& name, THandler1 handler);
  THandlerId AddChangeHandler(const std::string& n1, const std::string& n2, THandler2 handler);
  THandlerId AddChangeHandler(const std::string& n1, const std::string& n2, const std::string& n3, THandler3 handler);
  THandlerId AddChangeHandler(const std::string& n1, const std::string& n2, const std::string& n3,
                              const std::string& n4, THandler4 handler);
  THandlerId AddChangeHandler(const std::string& n1, const std::string& n2, const std::string& n3,
                              const std::string& n4, const std::string& n5, THandler5 handler);
  // Erases the handler `id` under every name it is stored under; it is never called again.
  void RemoveHandler(THandlerId id);
  size_t GetHandlerCount() const { return m_LiveHandlers.size(); }
  // Tells the listener, then every handler stored under `name`.
  void NotifyChange(const std::string& name, float value);
  // Calls every handler stored under `name` with the current values.
  void NotifyName(const std::string& name);
  // Calls every handler with the current values.
  void NotifyAll();
  // Erases the handlers stored under names that wholly match the regular expression.
  void RemoveHandlers(const std::string& pattern);
  // Moves the one-name handlers whose names wholly match `pattern` to the name `format` makes of the
  // match ("&" the match, "\1".."\9" its groups), hides the old leaves and calls the moved handlers.
  void AddRedirect(const std::string& pattern, const std::string& format);

  void SetChangeListener(CChangeHandler* listener) { m_pChangeListener = listener; }
  CChangeHandler* GetChangeListener() const { return m_pChangeListener; }
  bool IsModified() const { return m_Root.IsModified(); }
  CBranch& GetRoot() { return m_Root; }

  // --- The tuning text ---
  // Loads the program's tuning resource (type "CONTROLFILE", id 108). False when it is missing or some
  // line was rejected (every rejected line is logged and skipped).
  bool LoadControlFile();
  // Loads a tuning text (lines separated by "\n"); false when some line was rejected.
  bool LoadFromText(const std::string& text);
  // The whole tree in the text form: parameter lines, expanded-state lines, the cursor line.
  std::string SaveToString() const;
  // Writes the text to `name` (through `name`.tmp), keeping up to five backups `name`.bak1 (newest) to
  // .bak5. False, with a log line, when the text could not be written or the previous file could not be
  // kept as a backup or replaced; the previous file is never lost.
  bool SaveToFile(const std::string& name);
  CStructLoader& GetLoader() { return *m_pLoader; }

  // --- The on-screen editor ---
  // One key-down (virtual-key code).
  void OnChar(int key);
  void MoveCursor(int delta);
  void SelectPath(const std::vector<std::string>& segments, int element);
  // The editor settings from the "Tuning." values, with the screen scale factor applied to the font.
  TDrawSettings ReadDrawSettings(float screenScale);
  void DrawHeader(IEditorCanvas& canvas, const TDrawSettings& settings);
  // The header and the whole outline around the cursor line.
  void DrawEditor(IEditorCanvas& canvas, const TDrawSettings& settings);
  int GetCursorLine() const { return m_nCursorLine; }
  CNode* GetCursorNode() const { return m_pCursorNode; }
  int GetCursorElement() const { return m_nCursorElement; }
  const std::string& GetCursorPath() const { return m_strCursorPath; }
  bool GetShowDetails() const { return m_bShowDetails; }
  CVisibleFilter& GetFilter() { return *m_pFilter; }
  // Where the editor reads the Control and Shift keys (GetKeyState by default; tests set their own).
  typedef SHORT(WINAPI* KeyStateFunction)(int key);
  void SetKeyStateFunction(KeyStateFunction function) { m_pKeyState = function; }

  // Splits a dotted name at every "." (empty segments count).
  static std::vector<std::string> SplitName(const std::string& name);

 private:
  struct TSingleEntry {
    THandler1 call;
    THandlerId id;
  };
  struct TMultiEntry {
    std::function<void(const std::vector<float>&)> call;
    std::vector<std::string> names;
    THandlerId id;
  };
  struct TRedirect {
    std::regex expression;
    std::string format;
  };

  THandlerId AddMultiHandler(const std::vector<std::string>& names,
                             std::function<void(const std::vector<float>&)> call);
  bool IsLive(THandlerId id) const { return m_LiveHandlers.count(id) != 0; }
  std::vector<float> RequestValues(const std::vector<std::string>& names);
  void CallHandlers(const std::string& name, float value);
  CLeaf* FindExistingLeaf(const std::string& name);
  CLeaf* CursorLeaf() const;
  bool CursorOnValue() const;
  void NotifyCursorLeaf();
  void SelectCursorPath();
  bool KeyDown(int key) const;

  friend class CStructLoader;

  std::unique_ptr<CStructLoader> m_pLoader;
  std::unique_ptr<CVisibleFilter> m_pFilter;
  CBranch m_Root;
  CChangeHandler* m_pChangeListener = nullptr;
  CNode* m_pCursorNode = nullptr;
  int m_nCursorElement = -1;
  std::string m_strCursorPath;
  int m_nCursorLine = 0;
  bool m_bShowDetails = true;
  std::multimap<std::string, TSingleEntry> m_Handlers1;
  std::multimap<std::string, TMultiEntry> m_MultiHandlers[4];  // two to five names
  std::set<THandlerId> m_LiveHandlers;
  THandlerId m_nLastHandlerId = 0;
  // The registration holders that name this tree: told when it goes.
  std::set<CRegistrations*> m_Registrations;
  friend class CRegistrations;
  std::vector<TRedirect> m_Redirects;
  KeyStateFunction m_pKeyState;
};

// The change handlers an object registered, removed when the object goes (hold one as a member, after
// what the handlers reach): a change after the object is gone then reaches nothing. A tree that goes
// first leaves the holder with nothing to remove.
class TuningControl::CRegistrations {
 public:
  CRegistrations() = default;
  ~CRegistrations() { Clear(); }
  CRegistrations(const CRegistrations&) = delete;
  CRegistrations& operator=(const CRegistrations&) = delete;

  // Registers a handler on `tree` (the arguments of TuningControl::AddChangeHandler) and keeps its id.
  template <class... Args>
  THandlerId AddChangeHandler(TuningControl& tree, Args&&... args) {
    const THandlerId id = tree.AddChangeHandler(std::forward<Args>(args)...);
    Keep(tree, id);
    return id;
  }
  // Keeps the id of a handler registered on `tree`.
  void Keep(TuningControl& tree, THandlerId id);
  // Removes every handler kept.
  void Clear();
  size_t GetCount() const { return m_Ids.size(); }

 private:
  friend class TuningControl;
  TuningControl* m_pTree = nullptr;
  std::vector<THandlerId> m_Ids;
};

// Receives the actions of the tuning text's line grammar and turns each parameter line into a leaf.
class TuningControl::CStructLoader {
 public:
  explicit CStructLoader(TuningControl* tree);
  ~CStructLoader();
  // Parses one line (without its "\n"); `lineNumber` is what messages name. True when the line is a
  // parameter, expanded-state, cursor or comment line, or empty.
  bool ParseLine(const std::string& line, unsigned lineNumber = 1);
  void Reset();
  const std::vector<std::string>& GetCursorPath() const { return m_CursorPath; }

  // Grammar actions.
  void SetHidden() { m_Info.m_bHidden = true; }
  void SetArray() { m_Info.m_bArray = true; }
  void AddSegment(const std::string& segment) { m_Path.push_back(segment); }
  void AddValue(double value);
  void SetStep(double step);
  void SetMinimum(double value);
  void SetMaximum(double value);
  void SetType(const std::string& word);
  void SetPrecision(int precision) { m_Info.m_nPrecision = precision; }
  void SetLabelName(const std::string& name) { m_strLabelName = name; }
  void AddLabel(double value) { m_Info.m_Labels.push_back({m_strLabelName, float(value)}); }
  void StartExpandedLine();
  void ExpandPath();
  void StartCursorLine() { m_Path.clear(); }
  void SetCursorPath() { m_CursorPath = m_Path; }
  void Commit();

 private:
  struct TGrammar;

  TuningControl* m_pTree;
  std::unique_ptr<TGrammar> m_pGrammar;  // the line grammar, built once, its actions calling this loader
  TLeafInfo m_Info;
  std::vector<float> m_Values;
  std::vector<std::string> m_Path;
  std::string m_strLabelName;
  std::vector<std::string> m_CursorPath;
};
