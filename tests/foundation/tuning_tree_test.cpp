// The tuning tree: names, leaf values and their rules, handler tables, notifications, redirects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/TuningControl.h"
#include "Engine/VectorSetters.h"

namespace {

// These tests pin down what callers may rely on in a tuning tree: dotted names find or create
// leaves, and each leaf stores its values under its own type, range and labels. Most cases build a
// fresh tree, register lambdas that record or count their calls, write a value through its
// address, and then notify. Writing through the address tells nobody, so the notification is a
// separate step that has to follow. Registering a handler also calls it at once, which is why many
// cases clear their records before the part they check.
typedef TuningControl::CLeaf Leaf;

// Everything handlers and the listener were called with, in call order.
struct Calls : TuningControl::CChangeHandler {
  // One list takes both listener and handler calls, so comparing it also checks the order between
  // the two. Values are cut to whole numbers, so 2.9 would be recorded as 2.
  std::vector<std::string> seen;
  void OnTuningChanged(const std::string& name, float value) override {
    seen.push_back("listener " + name + " " + std::to_string(int(value)));
  }
  // The returned handler keeps the address of this object, so the object has to live until the
  // last notification that can reach it.
  TuningControl::THandler1 One(const std::string& tag) {
    return [this, tag](float v) { seen.push_back(tag + " " + std::to_string(int(v))); };
  }
};

// Branches come before leaves whatever the order they were created in, so a result shows creation
// order only within each kind.
std::vector<std::string> Names(const TuningControl::CBranch& branch) {
  std::vector<std::string> names;
  for (const TuningControl::CBranch& b : branch.GetBranches()) names.push_back("branch " + b.GetName());
  for (const Leaf& l : branch.GetLeaves()) names.push_back("leaf " + l.GetName());
  return names;
}

TEST(TuningTree, NamesWalkAndCreateBranchesInCreationOrder) {
  TuningControl tree;
  float* p = tree.GetValuePtrWithDefault("A.B", 5);
  EXPECT_EQ(*p, 5);
  // The default goes into the current value alone; the initial value stays 0, and that difference
  // is what makes the tree count as modified below.
  EXPECT_EQ(tree.FindLeaf("A.B").GetValue(0).m_fInitial, 0);
  // A default is taken only the first time: asking again with 7 returns the same address and
  // leaves the 5 in place.
  EXPECT_EQ(tree.GetValuePtrWithDefault("A.B", 7), p);
  EXPECT_EQ(*p, 5);
  EXPECT_TRUE(tree.IsModified());  // the default differs from the initial 0.0

  tree.FindLeaf("C.Z");
  tree.FindLeaf("C.Y");
  tree.FindLeaf("Top");
  EXPECT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"branch A", "branch C", "leaf Top"}));
  // Z was asked for before Y, so this order would fail if leaves were sorted by name.
  EXPECT_EQ(Names(*tree.GetRoot().FindBranch("C")), (std::vector<std::string>{"leaf Z", "leaf Y"}));

  // Empty segments are names too; a branch and a leaf may share a name.
  tree.FindLeaf("D..E");
  // These two checks must stop the test, because the next lines dereference the branches they look
  // up.
  ASSERT_NE(tree.GetRoot().FindBranch("D"), nullptr);
  ASSERT_NE(tree.GetRoot().FindBranch("D")->FindBranch(""), nullptr);
  EXPECT_NE(tree.GetRoot().FindBranch("D")->FindBranch("")->FindLeaf("E"), nullptr);
  tree.FindLeaf("Shadow.Preview");
  tree.FindLeaf("Shadow.Preview.X");
  EXPECT_EQ(Names(*tree.GetRoot().FindBranch("Shadow")), (std::vector<std::string>{"branch Preview", "leaf Preview"}));

  EXPECT_TRUE(tree.Exists("Shadow.Preview.X"));
  EXPECT_FALSE(tree.Exists("Shadow.Missing.X"));
  EXPECT_FALSE(tree.Exists("a.b"));  // case-sensitive
  EXPECT_EQ(tree.GetRoot().FindBranch("Shadow")->FindBranch("Missing"), nullptr);  // Exists creates nothing

  // A plain look-up neither shows nor requests the leaf; GetValuePtr does both.
  Leaf& hidden = tree.FindLeaf("H");
  // The leaf is hidden by hand so that the later request has something to undo.
  hidden.GetInfo().m_bHidden = true;
  EXPECT_FALSE(hidden.GetValue(0).m_bRequested);
  tree.GetValuePtr("H");
  EXPECT_FALSE(hidden.IsHidden());
  EXPECT_TRUE(hidden.GetValue(0).m_bRequested);
}

TEST(TuningTree, ValuesFollowTheirLeafsRangeTypeAndLabels) {
  TuningControl tree;
  Leaf& b = tree.FindLeaf("Bool");
  TuningControl::TLeafInfo info;
  info.m_nType = TuningControl::kBool;
  info.m_nStepExponent = 3;
  b.Update(info, {0});
  // Update does not keep the exponent of 3 it was given: a bool leaf ends with step exponent and
  // precision both 0.
  EXPECT_EQ(b.GetInfo().m_nStepExponent, 0);
  EXPECT_EQ(b.GetInfo().m_nPrecision, 0);
  // A bool stores only 0 or 1. Anything clearly different from zero becomes 1, even the negative
  // -2, while 1e-11 is near enough to count as 0. The last case leaves 0 behind, which the "false"
  // check after the loop needs.
  struct SetCase {
    float given, stored;
  } boolCases[] = {{0.3f, 1}, {1e-11f, 0}, {-2, 1}, {0, 0}};
  for (const SetCase& c : boolCases) {
    b.GetValue(0).Set(c.given);
    EXPECT_EQ(b.GetValue(0).m_fValue, c.stored) << c.given;
  }
  EXPECT_EQ(b.GetValue(0).ToString(), "false");

  Leaf& i = tree.FindLeaf("Int");
  info = TuningControl::TLeafInfo();
  info.m_nType = TuningControl::kInt;
  info.m_nStepExponent = -2;
  info.m_bHasMinimum = true;
  info.m_fMinimum = -1;
  info.m_bHasMaximum = true;
  info.m_fMaximum = 10;
  // The int leaf also loses its step exponent of -2, and 3.9 prints as "3", so the fraction is cut
  // off and not rounded.
  i.Update(info, {3.9f});
  EXPECT_EQ(i.GetInfo().m_nStepExponent, 0);
  EXPECT_EQ(i.GetInfo().m_nPrecision, 0);
  EXPECT_EQ(i.GetValue(0).ToString(), "3");
  // Set clamps to the range instead of refusing the value: -7 is stored as the minimum -1, and 12
  // below as the maximum 10.
  i.GetValue(0).Set(-7);
  EXPECT_EQ(i.GetValue(0).m_fValue, -1);
  i.GetValue(0).Set(12);
  EXPECT_EQ(i.GetValue(0).m_fValue, 10);

  Leaf& f = tree.FindLeaf("Float");
  f.GetValue(0).Set(0.5f);
  EXPECT_EQ(f.GetValue(0).ToString(), "0.5000000000");

  // Labels: the first one within half of 10^precision names the value.
  Leaf& ar = tree.FindLeaf("AspectRatio");
  info = TuningControl::TLeafInfo();
  info.m_Labels = {{"AR_4_3", 1.33f}};
  ar.Update(info, {1.33f});
  // Giving the leaf labels through Update is enough to put its value in label mode; nothing else
  // here switches it on.
  EXPECT_TRUE(ar.GetValue(0).m_bLabelMode);
  EXPECT_EQ(ar.GetValue(0).ToString(), "AR_4_3");
  // 1.34 is only 0.01 away from the label's 1.33, yet too far at the precision the leaf has here,
  // so no label fits.
  ar.GetValue(0).Set(1.34f);
  EXPECT_EQ(ar.GetValue(0).ToString(), "--Undefined--");
  ar.GetValue(0).m_strCandidate = "1.2";
  EXPECT_EQ(ar.GetValue(0).ToString(), "1.2");  // a typed candidate shows before anything else
  ar.GetValue(0).m_strCandidate.clear();
  ar.GetInfo().m_nPrecision = -1;  // now 1.34 lies within 0.05 of 1.33
  EXPECT_EQ(ar.GetValue(0).ToString(), "AR_4_3");

  // An unknown type prints nothing and says where.
  size_t mark = g_Log.GetText().size();
  f.GetInfo().m_nType = 7;
  EXPECT_EQ(f.GetValue(0).ToString(), "");
  // The search starts at the log length taken before the call, so an equal line logged earlier
  // cannot satisfy it.
  EXPECT_NE(g_Log.GetText().find("Error in src\\Utils\\TuningControl, line 501\n", mark), std::string::npos);
}

TEST(TuningTree, HandlersAreCalledAtOnceAndOnEveryNotification) {
  TuningControl tree;
  Calls calls;
  tree.SetChangeListener(&calls);

  std::vector<std::vector<float>> two;
  // The handler gets its values in the order the names are given, X then Y, although the leaves
  // are created the other way round.
  tree.AddChangeHandler("X", "Y", [&two](float a, float b) { two.push_back({a, b}); });
  EXPECT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"leaf Y", "leaf X"}));  // last name first
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0], (std::vector<float>{0, 0}));

  tree.AddChangeHandler("X", calls.One("first"));
  tree.AddChangeHandler("X", calls.One("second"));
  // Registration calls just the handler being added: the listener hears nothing, and "first" is
  // not called again when "second" arrives.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 0", "second 0"}));
  calls.seen.clear();
  *tree.GetValuePtr("Y") = 4;
  // NotifyChange passes its value on but does not store it. The listener and the single handlers
  // get the 2, while the pair handler reads the leaves and sees X still at 0 and Y at 4.
  tree.NotifyChange("X", 2);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"listener X 2", "first 2", "second 2"}));
  EXPECT_EQ(two.back(), (std::vector<float>{0, 4}));  // the current values, not the notified one

  // NotifyName: no listener, and single handlers get the leaf's own value.
  calls.seen.clear();
  *tree.GetValuePtr("X") = 9;
  tree.NotifyName("X");
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 9", "second 9"}));

  // One name twice in one registration: stored and called twice.
  int twice = 0;
  tree.AddChangeHandler("T", "T", [&twice](float, float) { ++twice; });
  // Registering has already called the handler, so the count starts again before the notification.
  twice = 0;
  tree.NotifyChange("T", 1);
  EXPECT_EQ(twice, 2);

  // Three to five names.
  std::vector<float> five;
  tree.AddChangeHandler("P1", "P2", "P3", "P4", "P5",
                        [&five](float a, float b, float c, float d, float e) { five = {a, b, c, d, e}; });
  *tree.GetValuePtr("P3") = 3;
  // A change to one of the five names calls the handler with all five current values, not just the
  // changed one.
  tree.NotifyChange("P3", 3);
  EXPECT_EQ(five, (std::vector<float>{0, 0, 3, 0, 0}));
  int three = 0, four = 0;
  tree.AddChangeHandler("Q1", "Q2", "Q3", [&three](float, float, float) { ++three; });
  tree.AddChangeHandler("Q1", "Q2", "Q3", "Q4", [&four](float, float, float, float) { ++four; });

  // NotifyAll: single handlers in key order, then every stored copy of the others.
  calls.seen.clear();
  two.clear();
  five.clear();
  three = four = twice = 0;
  // "A" is registered long after "X" but comes first in the expected calls, because NotifyAll goes
  // by key and not by age.
  tree.AddChangeHandler("A", calls.One("a"));
  calls.seen.clear();
  tree.NotifyAll();
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"a 0", "first 9", "second 9"}));
  // A handler for several names is stored once under each of them, and NotifyAll calls each copy.
  // The pair therefore runs twice, the three-name handler three times and the four-name one four
  // times.
  EXPECT_EQ(two.size(), 2u);
  EXPECT_EQ(twice, 2);
  EXPECT_EQ(three, 3);
  EXPECT_EQ(four, 4);
}

TEST(TuningTree, VectorSettersFillTheirVectorAsChangeHandlers) {
  using namespace std::placeholders;
  // Filling with -1 makes a written 0 distinguishable from an element that was never touched.
  float pair[2] = {-1, -1}, quad[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SetVector2(pair, 3, 4), pair);
  EXPECT_EQ(SetVector4(quad, 5, 6, 7, 8), quad);
  EXPECT_EQ(std::vector<float>(quad, quad + 4), (std::vector<float>{5, 6, 7, 8}));

  TuningControl tree;
  *tree.GetValuePtrWithDefault("Wind.x", 0.5f) = 0.5f;
  *tree.GetValuePtrWithDefault("Sun.b", 0.25f) = 0.25f;
  // std::bind stores the array as a pointer to its first element, so the setter writes into pair
  // itself, and the array has to outlive the handler's last call.
  tree.AddChangeHandler("Wind.x", "Wind.y", std::bind(SetVector2, pair, _1, _2));
  tree.AddChangeHandler("Sun.r", "Sun.g", "Sun.b", "Sun.a", std::bind(SetVector4, quad, _1, _2, _3, _4));
  EXPECT_EQ(std::vector<float>(pair, pair + 2), (std::vector<float>{0.5f, 0}));  // at once, with the values
  EXPECT_EQ(std::vector<float>(quad, quad + 4), (std::vector<float>{0, 0, 0.25f, 0}));
  *tree.GetValuePtr("Wind.y") = 2;  // as the editor changes a value, then tells its handlers
  // The one notification refills the whole vector: Wind.x is passed again with its 0.5 beside the
  // new 2.
  tree.NotifyChange("Wind.y", 2);
  *tree.GetValuePtr("Sun.a") = 1;
  tree.NotifyChange("Sun.a", 1);
  EXPECT_EQ(std::vector<float>(pair, pair + 2), (std::vector<float>{0.5f, 2}));
  EXPECT_EQ(std::vector<float>(quad, quad + 4), (std::vector<float>{0, 0, 0.25f, 1}));
}

TEST(TuningTree, AHandlerMayRegisterMoreHandlersWhileItRuns) {
  TuningControl tree;
  int inner = 0;
  // The outer handler adds to the same name whose handlers are being called, so the notification
  // must cope with that set growing under it.
  tree.AddChangeHandler("X", [&](float v) {
    if (v > 0) tree.AddChangeHandler("X", [&inner](float) { ++inner; });
  });
  // X is still 0 here, so the condition holds back the inner registration; only the notification
  // after X becomes 1 adds it.
  tree.NotifyName("X");
  *tree.GetValuePtr("X") = 1;
  tree.NotifyName("X");
  EXPECT_EQ(inner, 1);  // called once as it was added, not by the notification that added it
}

TEST(TuningTree, EmptyHandlersAreRefusedWithALogLine) {
  TuningControl tree;
  size_t mark = g_Log.GetText().size();
  tree.AddChangeHandler("E", TuningControl::THandler1());
  tree.AddChangeHandler("E", "F", TuningControl::THandler2());
  // Had an empty handler been stored, this notification would try to call it.
  EXPECT_NO_THROW(tree.NotifyChange("E", 1));
  EXPECT_NE(g_Log.GetText().find("empty change handler", mark), std::string::npos);
}

TEST(TuningTree, RemoveHandlersErasesWholeNameMatches) {
  TuningControl tree;
  Calls calls;
  tree.AddChangeHandler("MyScene.A", calls.One("kept"));
  tree.AddChangeHandler("Scene.Light.Color", calls.One("removed"));
  int pair = 0;
  tree.AddChangeHandler("Scene.Light.X", "Other", [&pair](float, float) { ++pair; });
  // After the compiler has read the literal, the pattern is Scene\.Light\..* with both dots
  // literal, so it takes any name that begins with "Scene.Light.".
  tree.RemoveHandlers("Scene\\.Light\\..*");
  calls.seen.clear();
  pair = 0;
  tree.NotifyName("MyScene.A");
  tree.NotifyName("Scene.Light.Color");
  tree.NotifyName("Scene.Light.X");
  tree.NotifyName("Other");  // the copy under the other name stays
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"kept 0"}));
  // The pair was stored under "Scene.Light.X" and under "Other". Only the first copy is erased, so
  // the notifications together call it once, through "Other".
  EXPECT_EQ(pair, 1);

  tree.RemoveHandlers("(unclosed");  // a bad pattern is logged and removes nothing
  calls.seen.clear();
  tree.NotifyName("MyScene.A");
  EXPECT_EQ(calls.seen.size(), 1u);
}

TEST(TuningTree, AHandlerGoesWithTheObjectThatHoldsItsRegistration) {
  TuningControl tree;
  struct Owner {
    float value = 0;
    float sum = 0;
    // Destroying the owner destroys this member, which takes its handlers out of the tree. That is
    // what lets the handlers hold a bare pointer to the owner.
    TuningControl::CRegistrations handlers;
  };
  std::unique_ptr<Owner> owner(new Owner());
  Owner* target = owner.get();
  owner->handlers.AddChangeHandler(tree, "A", [target](float v) { target->value = v; });
  owner->handlers.AddChangeHandler(tree, "A", "B", [target](float a, float b) { target->sum = a + b; });
  Calls calls;
  const TuningControl::THandlerId other = tree.AddChangeHandler("A", calls.One("other"));
  EXPECT_NE(other, 0u);
  EXPECT_EQ(owner->handlers.GetCount(), 2u);
  // This counts registrations and not stored copies: the handler for "A" and "B" counts once,
  // giving 3 in all.
  EXPECT_EQ(tree.GetHandlerCount(), 3u);
  *tree.GetValuePtr("A") = 2;
  *tree.GetValuePtr("B") = 3;
  tree.NotifyAll();
  EXPECT_EQ(owner->value, 2);
  EXPECT_EQ(owner->sum, 5);
  owner.reset();  // a change after the owner went reaches only the handler of another
  EXPECT_EQ(tree.GetHandlerCount(), 1u);
  calls.seen.clear();
  tree.NotifyChange("A", 4);
  tree.NotifyChange("B", 4);
  tree.NotifyAll();
  // "other 4" comes from NotifyChange with the value passed in, and "other 2" from NotifyAll,
  // which reads the leaf that still holds 2. The change to B reaches nobody.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"other 4", "other 2"}));
  tree.RemoveHandler(other);
  tree.RemoveHandler(other);  // once gone, gone
  EXPECT_EQ(tree.GetHandlerCount(), 0u);

  // A holder that outlives its tree has nothing left to remove.
  TuningControl::CRegistrations late;
  {
    TuningControl shortLived;
    late.AddChangeHandler(shortLived, "X", [](float) {});
    EXPECT_EQ(late.GetCount(), 1u);
  }
  // The count falls to 0 when the inner scope destroys the tree, before the holder itself goes.
  EXPECT_EQ(late.GetCount(), 0u);
}

TEST(TuningTree, AHandlerRemovedWhileANotificationRunsIsNotCalled) {
  TuningControl tree;
  TuningControl::THandlerId second = 0;
  int secondCalls = 0;
  // The id is captured by reference because it is known only once the second handler is
  // registered. The call made on registration passes 0, so nothing is removed too early.
  tree.AddChangeHandler("A", [&](float v) {
    if (v > 0) tree.RemoveHandler(second);
  });
  second = tree.AddChangeHandler("A", [&](float) { ++secondCalls; });
  secondCalls = 0;
  // Handlers of one name run in the order they were added, so the first removes the second while
  // the second is still waiting for its turn.
  tree.NotifyChange("A", 1);
  EXPECT_EQ(secondCalls, 0);
}

TEST(TuningTree, RedirectsMoveSingleHandlersToTheFormattedName) {
  TuningControl tree;
  Calls calls;
  tree.AddChangeHandler("Materials.Bump_Rock_01.Tex.Scale", calls.One("rock"));
  tree.AddChangeHandler("Materials.Bump_Rock_01.Tex.Scale", calls.One("rock2"));
  tree.AddChangeHandler("Plain.Value", calls.One("plain"));
  *tree.GetValuePtr("Materials.Bump_Rock_01.Tex.Scale") = 8;
  calls.seen.clear();

  // The lazy first group stops at the next underscore and takes "Rock", the greedy middle part
  // swallows "01.Tex", and the last group gets "Scale". The new name is therefore
  // "BumpMaterials.Rock.Scale".
  tree.AddRedirect(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
  // Each moved handler is called at once with the new leaf's value, 0; the 8 stored under the old
  // name is not carried over. "plain" does not match and stays silent.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"rock 0", "rock2 0"}));
  EXPECT_TRUE(tree.FindLeaf("Materials.Bump_Rock_01.Tex.Scale").IsHidden());
  ASSERT_TRUE(tree.Exists("BumpMaterials.Rock.Scale"));
  EXPECT_FALSE(tree.FindLeaf("BumpMaterials.Rock.Scale").IsHidden());

  calls.seen.clear();
  // The old leaf still exists, but its handlers have left it, so notifying the old name calls
  // nothing.
  tree.NotifyName("Materials.Bump_Rock_01.Tex.Scale");
  EXPECT_TRUE(calls.seen.empty());
  *tree.GetValuePtr("BumpMaterials.Rock.Scale") = 3;
  tree.NotifyName("BumpMaterials.Rock.Scale");
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"rock 3", "rock2 3"}));

  // Handlers added later are not moved by themselves; the next redirect moves them (every redirect
  // of the list applies).
  tree.AddChangeHandler("Sea.Materials.bump_Sand_2.Gloss", calls.One("sand"));
  // This pattern matches no name here. Adding it is enough to apply the earlier redirect to the
  // new handler, with "Sand" and "Gloss" as its groups.
  tree.AddRedirect("Nothing", "Else");
  EXPECT_TRUE(tree.Exists("BumpMaterials.Sand.Gloss"));

  // Format rules: "&" is the whole match, "\" before any other character that character.
  tree.AddChangeHandler("Q.W", calls.One("q"));
  // The format reads R.&\&\1 once compiled: the whole match "Q.W", then a literal "&", then the
  // group "W", which gives "R.Q.W&W".
  tree.AddRedirect("Q\\.(W)", "R.&\\&\\1");
  EXPECT_TRUE(tree.Exists("R.Q.W&W"));
}

TEST(TuningTree, AddressesStayValidWhenTheLeafIsGivenAgain) {
  TuningControl tree;
  float* p = tree.GetValuePtr("Water.Level");
  // The first line turns the leaf into an array of two values and the second back into a single
  // one. The address taken before both must survive, since callers keep such pointers.
  ASSERT_TRUE(tree.LoadFromText("Water.Level[] 2.5; 3.5\nWater.Level 1.5"));
  EXPECT_EQ(tree.GetValuePtr("Water.Level"), p);
  EXPECT_EQ(*p, 1.5f);
  EXPECT_EQ(tree.FindLeaf("Water.Level").GetValueCount(), 1);

  Leaf& arr = tree.FindLeaf("List");
  TuningControl::TLeafInfo info;
  info.m_bArray = true;
  arr.Update(info, {3, 4});
  float* first = tree.GetValuePtr("List");
  // Inserting at -1 puts a new 0 in front, giving 0, 3, 4. The address belongs to the first
  // position and not to the value that stood there, so it now reads 0.
  arr.InsertValue(-1);
  EXPECT_EQ(tree.GetValuePtr("List"), first);
  EXPECT_EQ(*first, 0);
  arr.EraseValue(0);
  arr.EraseValue(0);
  arr.EraseValue(0);  // the only value is kept
  EXPECT_EQ(arr.GetValueCount(), 1);
  EXPECT_EQ(tree.GetValuePtr("List"), first);
  EXPECT_EQ(*first, 4);
}

TEST(TuningTree, LinesHiddenAndVisibleFollowTheLeaves) {
  TuningControl tree;
  TuningControl::TLeafInfo array;
  array.m_bArray = true;
  tree.FindLeaf("A.One");
  tree.FindLeaf("A.List").Update(array, {1, 2, 3});
  tree.FindLeaf("Top");
  TuningControl::CBranch& root = tree.GetRoot();
  TuningControl::CBranch& a = *root.FindBranch("A");

  EXPECT_EQ(root.CountLines(), 1);  // the root starts collapsed
  root.SetExpanded(true);
  // The root, the collapsed A and Top make three lines. Expanding A adds A.One and A.List, and
  // expanding the list adds its three elements, which gives 8.
  EXPECT_EQ(root.CountLines(), 3);
  a.SetExpanded(true);
  EXPECT_EQ(root.CountLines(), 5);
  tree.FindLeaf("A.List").SetExpanded(true);
  EXPECT_EQ(root.CountLines(), 8);

  // Element -1 marks a branch or the head line of an array, while a plain value counts as element
  // 0. The root and a line past the end both give an empty path, so only the null node tells them
  // apart.
  struct LineCase {
    int line;
    const char* path;
    int element;
  } lines[] = {{0, "", -1}, {1, "A", -1}, {2, "A.One", 0}, {3, "A.List", -1},
               {4, "A.List", 0}, {6, "A.List", 2}, {7, "Top", 0}, {8, "", 0}};
  for (const LineCase& c : lines) {
    TuningControl::TNodeAtLine at = root.GetNodeAtLine(c.line, "");
    EXPECT_EQ(at.path, c.path) << c.line;
    EXPECT_EQ(at.element, c.element) << c.line;
    EXPECT_EQ(at.node == nullptr, c.line == 8) << c.line;
  }

  a.Hide();
  EXPECT_TRUE(a.IsHidden());
  EXPECT_FALSE(a.IsVisible());
  EXPECT_EQ(root.CountLines(), 2);
  EXPECT_FALSE(root.IsHidden());  // the root never is
  // Requesting one leaf also brings its hidden branch back. A.List stays hidden, so the lines are
  // the root, A, A.One and Top.
  tree.GetValuePtr("A.One");
  EXPECT_EQ(root.CountLines(), 4);

  // Only filter-visible leaves count as modified.
  *tree.GetValuePtr("Top") = 1;
  EXPECT_TRUE(tree.IsModified());
  // The value still differs from its initial one; only the filter takes it out of the answer.
  tree.FindLeaf("Top").SetFilterVisible(false);
  EXPECT_FALSE(tree.IsModified());
}

}  // namespace
