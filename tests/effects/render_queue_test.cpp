// The render queue: draw order by render order and key, adding and removing objects, NaN keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/RenderQueue.h"

namespace {

std::vector<std::string> g_Drawn;

// A part that renews its order and key from the values it is given and records its draw.
class TestPart : public RenderQueueObjectPart {
 public:
  TestPart(std::string name, int order, float key) : m_Name(std::move(name)), m_Order(order), m_Key(key) {}
  void Render() override { g_Drawn.push_back(m_Name); }
  void UpdateSortKey() override {
    m_nRenderOrder = m_Order;
    m_fSortKey = m_Key;
    ++m_Updates;
  }
  std::string m_Name;
  int m_Order;
  float m_Key;
  int m_Updates = 0;
};

class TestObject : public RenderQueueObject {
 public:
  void Add(const std::string& name, int order, float key) {
    m_Parts.push_back(std::make_unique<TestPart>(name, order, key));
  }
  unsigned GetPartCount() override { return unsigned(m_Parts.size()); }
  RenderQueueObjectPart* GetPart(unsigned index) override { return m_Parts[index].get(); }
  std::vector<std::unique_ptr<TestPart>> m_Parts;
};

class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { g_Drawn.clear(); }
};

TEST_F(RenderQueueTest, DrawsByRenderOrderThenKey) {
  TestObject a, b;
  a.Add("late", 100001, -100.0f);
  a.Add("mid", 100000, 3.5f);
  b.Add("first", 100000, -5.0f);
  b.Add("second", 100000, 2.0f);
  RenderQueue queue;
  queue.AddObject(&a);
  queue.AddObject(&b);
  queue.Render();
  EXPECT_EQ(g_Drawn, (std::vector<std::string>{"first", "second", "mid", "late"}));
  for (auto& p : a.m_Parts) EXPECT_EQ(p->m_Updates, 1);
  // The queue keeps the sorted order until the next call.
  EXPECT_EQ(static_cast<TestPart*>(queue.GetParts()[0])->m_Name, "first");
}

TEST_F(RenderQueueTest, NegativeRenderOrdersCompareSigned) {
  TestObject a;
  a.Add("positive", 1, 0.0f);
  a.Add("negative", -1, 0.0f);
  RenderQueue queue;
  queue.AddObject(&a);
  queue.Render();
  EXPECT_EQ(g_Drawn, (std::vector<std::string>{"negative", "positive"}));
}

TEST_F(RenderQueueTest, AddTwiceRemoveOnceLeavesOneCopy) {
  TestObject a, never;
  a.Add("p0", 0, 0.0f);
  a.Add("p1", 0, 1.0f);
  never.Add("x", 0, 0.0f);
  RenderQueue queue;
  queue.AddObject(&a);
  queue.AddObject(&a);
  ASSERT_EQ(queue.GetParts().size(), 4u);
  queue.RemoveObject(&never);
  EXPECT_EQ(queue.GetParts().size(), 4u);
  queue.RemoveObject(&a);
  ASSERT_EQ(queue.GetParts().size(), 2u);
  // The first entry of each part went; the order of the rest stays.
  EXPECT_EQ(queue.GetParts()[0], a.GetPart(0));
  EXPECT_EQ(queue.GetParts()[1], a.GetPart(1));
  queue.RemoveObject(&a);
  EXPECT_TRUE(queue.GetParts().empty());
}

TEST_F(RenderQueueTest, EmptyQueueDrawsNothing) {
  RenderQueue queue;
  queue.Render();
  EXPECT_TRUE(g_Drawn.empty());
}

TEST_F(RenderQueueTest, NaNKeysGoLastAndKeepTheOrderStrict) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TestPart n1("n1", 0, nan), n2("n2", 0, nan), one("one", 0, 1.0f), two("two", 0, 2.0f), other("o", 1, nan);
  for (TestPart* p : {&n1, &n2, &one, &two, &other}) p->UpdateSortKey();
  EXPECT_FALSE(RenderQueue::ComparePartsByOrder(&n1, &n1));  // irreflexive
  EXPECT_FALSE(RenderQueue::ComparePartsByOrder(&n1, &n2));
  EXPECT_FALSE(RenderQueue::ComparePartsByOrder(&n2, &n1));
  EXPECT_TRUE(RenderQueue::ComparePartsByOrder(&one, &n1));   // a number comes before a NaN key
  EXPECT_FALSE(RenderQueue::ComparePartsByOrder(&n1, &one));  // a NaN key never comes first
  EXPECT_TRUE(RenderQueue::ComparePartsByOrder(&n1, &other));  // the render order decides first

  // A large mixed queue sorts into numbers ascending, then the NaN keys, within each render order.
  TestObject many;
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) {
    float key = (random() % 5 == 0) ? nan : float(int(random() % 1000) - 500);
    many.Add(std::to_string(i), int(random() % 3), key);
  }
  RenderQueue queue;
  queue.AddObject(&many);
  queue.Render();
  const auto& parts = queue.GetParts();
  ASSERT_EQ(parts.size(), 500u);
  for (size_t i = 1; i < parts.size(); ++i)
    EXPECT_FALSE(RenderQueue::ComparePartsByOrder(parts[i], parts[i - 1])) << "at " << i;
}

}  // namespace
