// Paths of Catmull-Rom spans: building, positions and headings by distance, the finish point, extending
// and collecting the points ahead.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Log.h"
#include "Engine/SplinePath.h"
#include "SceneTestUtil.h"

namespace {

using SceneTest::ExpectVectorNear;

const D3DXVECTOR3 a(0, 0, 0), b(10, 0, 0), c(20, 5, 0), e(30, 5, 2);

TEST(SplinePath, FourPointsMakeTwoSpansFromTheFirstToTheThird) {
  CSplinePath path;
  path.Build({a, b, c, e});
  ASSERT_EQ(path.GetSpans().size(), 2u);
  const float first = path.GetSpans()[0].m_Span.GetLength(), second = path.GetSpans()[1].m_Span.GetLength();
  EXPECT_GT(first, 9.99f);
  EXPECT_FLOAT_EQ(path.GetLength(), first + second);
  EXPECT_FLOAT_EQ(path.GetSpans()[1].m_fStart, first);

  CSplinePath::TPathPoint p;
  ASSERT_TRUE(path.GetPointAndDirection(0, &p));
  ExpectVectorNear(p.m_vPosition, a, 1e-4f);
  EXPECT_GT(p.m_vDirection.x, 0.9f);
  // At a span boundary the later span answers: its start is b.
  ASSERT_TRUE(path.GetPointAndDirection(first, &p));
  ExpectVectorNear(p.m_vPosition, b, 1e-3f);
  EXPECT_NEAR(D3DXVec3Length(&p.m_vDirection), 1, 1e-5f);
  // The last 0.1 of the path and anything past it give no answer and leave the output alone.
  p.m_vPosition = D3DXVECTOR3(-1, -1, -1);
  EXPECT_FALSE(path.GetPointAndDirection(path.GetLength() - 0.05f, &p));
  EXPECT_FALSE(path.GetPointAndDirection(path.GetLength() + 1, &p));
  EXPECT_FALSE(path.GetPointAndDirection(-1, &p));
  EXPECT_EQ(p.m_vPosition, D3DXVECTOR3(-1, -1, -1));

  const CSplinePath::TPathPoint finish = path.GetFinishPoint();
  EXPECT_EQ(finish.m_vPosition, e);
  D3DXVECTOR3 heading;
  const D3DXVECTOR3 last = e - c;
  D3DXVec3Normalize(&heading, &last);
  ExpectVectorNear(finish.m_vDirection, heading);
}

TEST(SplinePath, EmptyAndShortPointLists) {
  CSplinePath path;
  path.Build({});
  EXPECT_EQ(path.GetLength(), 0);
  CSplinePath::TPathPoint p;
  EXPECT_FALSE(path.GetPointAndDirection(0, &p));
  const size_t mark = g_Log.GetText().size();
  const CSplinePath::TPathPoint finish = path.GetFinishPoint();
  EXPECT_NE(g_Log.GetText().find("no Finish Point: no path \n", mark), std::string::npos);
  EXPECT_EQ(finish.m_vPosition, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(finish.m_vDirection, D3DXVECTOR3(1, 0, 0));
  path.AppendPoint(b);
  EXPECT_TRUE(path.GetSpans().empty());

  // One point: two random points in front, each within one unit of it per axis; the path ends near it.
  path.Build({c});
  ASSERT_EQ(path.GetSpans().size(), 1u);
  const CCatmullRomSegment& span = path.GetSpans()[0].m_Span;
  EXPECT_EQ(span.m_p3, c);
  for (const D3DXVECTOR3& q : {span.m_p1, span.m_p2}) {
    EXPECT_LE(fabsf(q.x - c.x), 1.0f);
    EXPECT_LE(fabsf(q.y - c.y), 1.0f);
    EXPECT_LE(fabsf(q.z - c.z), 1.0f);
  }
}

TEST(SplinePath, AppendingAndCollectingThePointsAhead) {
  CSplinePath path;
  path.Build({a, b, c, e});
  const float before = path.GetLength();
  const D3DXVECTOR3 f(40, 0, 2);
  path.AppendPoint(f);
  ASSERT_EQ(path.GetSpans().size(), 3u);
  EXPECT_FLOAT_EQ(path.GetSpans()[2].m_fStart, before);
  EXPECT_EQ(path.GetFinishPoint().m_vPosition, f);
  // The curve now reaches the former finish point.
  CSplinePath::TPathPoint p;
  ASSERT_TRUE(path.GetPointAndDirection(before, &p));
  ExpectVectorNear(p.m_vPosition, c, 1e-3f);

  std::vector<D3DXVECTOR3> ahead;
  path.CollectPointsFrom(before + 0.5f, &ahead);
  EXPECT_EQ(ahead, (std::vector<D3DXVECTOR3>{c, e, f}));
  path.CollectPointsFrom(path.GetLength() + 10, &ahead);  // past the end: from the first span
  EXPECT_EQ(ahead, (std::vector<D3DXVECTOR3>{a, b, c, e, f}));
  CSplinePath empty;
  empty.CollectPointsFrom(0, &ahead);
  EXPECT_TRUE(ahead.empty());
}

}  // namespace
