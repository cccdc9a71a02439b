// The buffer managers against the fake device: pooling, growth steps, partial uploads, dead members,
// device loss and reset, creation failures.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "FakeDevice.h"

namespace {

const DWORD kFvf32 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 32-byte vertices

// A test gets a fresh fake device, but the managers and the state cache are singletons, so they
// have to be detached from it again in TearDown.
class BufferManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceStateCache::Instance()->ResetToDefaults(&device);
    // Drops calls made by the reset, so that CountCalls sees those of the test alone.
    device.ClearCalls();
  }
  void TearDown() override {
    // The managers go first, while the device is still attached; the live count then exposes a
    // buffer they did not release.
    CIndexBufferManager::DeleteInstance();
    CVertexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->ResetToDefaults(nullptr);
    EXPECT_EQ(device.m_nLiveDefaultResources, 0) << "a Direct3D buffer outlived its manager";
  }

  ManagedIndexBufferPtr Indices(UINT bytes, DWORD usage = D3DUSAGE_WRITEONLY) {
    return CreateIndexBuffer(bytes, D3DFMT_INDEX16, usage, false, "test");
  }
  ManagedVertexBufferPtr Vertices(UINT bytes, DWORD usage = D3DUSAGE_WRITEONLY) {
    return CreateVertexBuffer(bytes, kFvf32, usage, D3DPOOL_DEFAULT, false, "test");
  }
  // GetData(true) asks for the data in order to change it, which leaves the buffer stale, so the
  // next Prepare uploads it.
  static void Fill(CManagedVertexBuffer& b, unsigned char value) {
    memset(b.GetData(true), value, b.GetSize());
  }

  FakeDevice device;
};

TEST_F(BufferManagerTest, EqualIndexBuffersShareOnePool) {
  auto a = Indices(100), b = Indices(60);
  ASSERT_EQ(IndexBufferManager()->GetPools().size(), 1u);
  // Preparing b uploads the whole pool, so a is ready without a Prepare of its own. Members lie in
  // the order they were made: b starts behind a's 100 bytes.
  b->Prepare();
  ASSERT_NE(b->m_pBuffer, nullptr);
  EXPECT_EQ(a->m_pBuffer, b->m_pBuffer);
  EXPECT_EQ(a->m_nOffset, 0u);
  EXPECT_EQ(b->m_nOffset, 100u);
  EXPECT_EQ(b->m_nElementSize, 2u);
  EXPECT_EQ(b->m_nElementCount, 30u);
  EXPECT_TRUE(a->m_bUploaded && b->m_bUploaded);
}

TEST_F(BufferManagerTest, PoolsSplitByFormatUsageAndIndexCount) {
  auto a = Indices(100);
  auto dynamic = Indices(100, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  auto wide = CreateIndexBuffer(100, D3DFMT_INDEX32, D3DUSAGE_WRITEONLY, false, "test");
  EXPECT_EQ(IndexBufferManager()->GetPools().size(), 3u);
  // 50 + 999950 indices fill a pool exactly; one more index opens a new one.
  auto big = Indices(2 * 999950);
  EXPECT_EQ(IndexBufferManager()->GetPools().size(), 3u);
  auto more = Indices(2);
  EXPECT_EQ(IndexBufferManager()->GetPools().size(), 4u);
  // Vertex pools never split for size.
  auto v1 = Vertices(32 * 600000), v2 = Vertices(32 * 600000);
  // Together these are 1,200,000 vertices, more than the million indices that fill an index pool.
  EXPECT_EQ(VertexBufferManager()->GetPools().size(), 1u);
}

TEST_F(BufferManagerTest, BuffersGrowInWholeSteps) {
  struct Case {
    UINT bytes;
    UINT capacity;
  } vertexCases[] = {{3200, 160000}, {160000, 320000}, {1, 160000}};
  // Capacity is the first whole step of 160000 bytes, or 5000 vertices, above the size, so exactly
  // 160000 bytes take two steps. The cases must not share a pool, or the one-byte buffer would
  // find 320000.
  for (const Case& c : vertexCases) {
    auto b = CreateVertexBuffer(c.bytes, kFvf32, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "test");
    b->Prepare();
    EXPECT_EQ(b->m_pPool.lock()->m_nCapacity, c.capacity) << c.bytes << " bytes";
  }
  auto i = CreateIndexBuffer(100, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, true, "test");
  i->Prepare();
  EXPECT_EQ(i->m_pPool.lock()->m_nCapacity, 80000u);
  // The numbers are length, usage, format and pool: 80000 bytes are 40000 two-byte indices, 8 is
  // write-only, 101 is D3DFMT_INDEX16 and 0 is the default pool.
  EXPECT_EQ(device.CountCalls("CreateIndexBuffer 80000 8 101 0"), 1);
}

TEST_F(BufferManagerTest, OnlyTheChangedMemberIsWritten) {
  auto a = Vertices(320), b = Vertices(640), c = Vertices(96);
  Fill(*a, 1);
  Fill(*b, 2);
  Fill(*c, 3);
  c->Prepare();
  FakeVertexBuffer* buffer = device.m_VertexBuffers.back();
  // The first upload wrote the pool with a at 0, b at 320 and c at 960; its locks are forgotten so
  // that the partial upload can be counted alone.
  buffer->m_Locks.clear();

  Fill(*b, 7);
  b->Prepare();
  ASSERT_EQ(buffer->m_Locks.size(), 1u);
  EXPECT_EQ(buffer->m_Locks[0].offset, 320u);
  EXPECT_EQ(buffer->m_Locks[0].size, 640u);
  EXPECT_EQ(buffer->m_Locks[0].flags, 0u);
  EXPECT_EQ(buffer->m_Data[320], 7);
  EXPECT_EQ(buffer->m_Data[0], 1);
  EXPECT_EQ(buffer->m_Data[960], 3);
  // An up-to-date member uploads nothing.
  a->Prepare();
  EXPECT_EQ(buffer->m_Locks.size(), 1u);
}

TEST_F(BufferManagerTest, ADeadMemberIsDroppedAndTheRestPackedDown) {
  auto a = Vertices(320), b = Vertices(640), c = Vertices(96);
  Fill(*c, 3);
  c->Prepare();
  auto pool = c->m_pPool.lock();
  EXPECT_EQ(pool->m_nSize, 1056u);
  b.reset();
  EXPECT_EQ(pool->m_nSize, 1056u) << "a dead member keeps its bytes until the next upload";
  Fill(*c, 4);
  c->Prepare();
  // Dropping b's 640 bytes takes 1056 down to 416, and c moves from 960 to 320, right behind a.
  EXPECT_EQ(pool->m_nSize, 416u);
  EXPECT_EQ(pool->m_Members.size(), 2u);
  EXPECT_EQ(c->m_nOffset, 320u);
  EXPECT_EQ(device.m_VertexBuffers.back()->m_Data[320], 4);
  EXPECT_EQ(a->m_nOffset, 0u);
}

TEST_F(BufferManagerTest, AMemberJoiningAnUploadedPoolIsWrittenAtTheEnd) {
  auto a = Vertices(320);
  a->Prepare();
  FakeVertexBuffer* buffer = device.m_VertexBuffers.back();
  buffer->m_Locks.clear();
  auto b = Vertices(64);
  Fill(*b, 9);
  b->Prepare();
  // The pool's capacity of 160000 bytes has room behind a, so the same buffer is kept and a is not
  // written again.
  ASSERT_EQ(buffer->m_Locks.size(), 1u);
  EXPECT_EQ(buffer->m_Locks[0].offset, 320u);
  EXPECT_EQ(buffer->m_Locks[0].size, 64u);
  EXPECT_EQ(b->m_nOffset, 320u);
  EXPECT_EQ(buffer->m_Data[320], 9);
}

// A dynamic pool's uploads follow one another through its buffer without overwriting what earlier
// draws may still read; only the upload that starts again at the front discards.
TEST_F(BufferManagerTest, DynamicPoolsWriteEverythingAsARingOfUploads) {
  auto a = Vertices(320, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), b = Vertices(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  b->Prepare();
  FakeVertexBuffer* buffer = device.m_VertexBuffers.back();
  auto pool = b->m_pPool.lock();
  EXPECT_EQ(pool->m_nCapacity, 160000u) << "room for four uploads, in whole growth steps";
  ASSERT_EQ(buffer->m_Locks.size(), 1u);
  EXPECT_EQ(buffer->m_Locks[0].flags, DWORD(D3DLOCK_DISCARD));
  buffer->m_Locks.clear();
  // 384 bytes are twelve vertices: each upload starts four vertices further on, at 384 * k.
  const UINT uploads = 160000 / 384;
  for (UINT k = 1; k <= uploads; ++k) {
    Fill(*b, uint8_t(k));
    b->Prepare();
    ASSERT_EQ(buffer->m_Locks.size(), size_t(k));
    const auto& lock = buffer->m_Locks.back();
    const UINT at = k < uploads ? 384 * k : 0;
    EXPECT_EQ(lock.offset, at) << k;
    EXPECT_EQ(lock.size, 384u) << k;
    EXPECT_EQ(lock.flags, DWORD(at ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD)) << k;
    // Although b alone changed, a is uploaded with it and moves too, so an offset read before a
    // Prepare is out of date after it.
    EXPECT_EQ(a->m_nOffset, at) << k;
    EXPECT_EQ(b->m_nOffset, at + 320) << k;
    EXPECT_EQ(buffer->m_Data[at + 320], uint8_t(k)) << k;
  }
}

TEST_F(BufferManagerTest, DeviceLossReleasesAndTheNextPrepareRebuildsThePool) {
  auto a = Vertices(320), b = Vertices(64);
  auto other = Indices(12);
  Fill(*a, 1);
  Fill(*b, 2);
  b->Prepare();
  other->Prepare();
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // The counter belongs to the singleton cache and may include more than this test's buffers, so
  // later checks are relative to this value.
  const int vbMemory = cache->m_nVertexBufferMemory;
  EXPECT_GE(vbMemory, 160000);

  ASSERT_TRUE(cache->ResetDevice(nullptr)) << "every default-pool buffer must be gone before Reset";
  EXPECT_EQ(device.m_nLiveDefaultResources, 0);
  EXPECT_EQ(cache->m_nVertexBufferMemory, vbMemory - 160000);
  EXPECT_FALSE(a->m_bUploaded || b->m_bUploaded || other->m_bUploaded);
  EXPECT_EQ(a->m_pBuffer, nullptr);

  a->Prepare();
  EXPECT_TRUE(a->m_bUploaded && b->m_bUploaded) << "one Prepare re-uploads the whole pool";
  EXPECT_FALSE(other->m_bUploaded) << "other pools wait for their own Prepare";
  // back() is now the buffer made after the reset, refilled from the data the members kept; b lies
  // behind a's 320 bytes.
  EXPECT_EQ(device.m_VertexBuffers.back()->m_Data[320], 2);
  EXPECT_EQ(cache->m_nVertexBufferMemory, vbMemory);
}

TEST_F(BufferManagerTest, WithoutStreamOffsetsEveryBufferGetsItsOwn) {
  // Without stream offsets a vertex buffer has to start at 0, which rules out sharing. The caps
  // are cleared before the first buffer is made.
  device.m_Caps.DevCaps2 = 0;
  auto a = Vertices(320), b = Vertices(64);
  b->Prepare();
  a->Prepare();
  EXPECT_EQ(VertexBufferManager()->GetPools().size(), 2u);
  EXPECT_EQ(b->m_nOffset, 0u);
  EXPECT_NE(a->m_pBuffer, b->m_pBuffer);
}

TEST_F(BufferManagerTest, ACreationFailureIsLoggedAndRetried) {
  device.m_hrCreateBuffer = D3DERR_OUTOFVIDEOMEMORY;
  auto a = Vertices(320);
  a->Prepare();
  EXPECT_EQ(a->m_pBuffer, nullptr);
  EXPECT_FALSE(a->m_bUploaded);
  EXPECT_NE(g_Log.GetText().find("FAILED to create buffer: CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned "
                                 "long,4294967295,5000>::TBufferInfo::UpdateManagedBuffers (D3DERR_OUTOFVIDEOMEMORY)\n"),
            std::string::npos);
  // The failed member still counts as not uploaded, so a plain second Prepare tries the creation
  // again.
  device.m_hrCreateBuffer = D3D_OK;
  a->Prepare();
  EXPECT_NE(a->m_pBuffer, nullptr);
}

TEST_F(BufferManagerTest, ALockFailureLeavesTheMemberStale) {
  auto a = Vertices(320);
  a->Prepare();
  device.m_VertexBuffers.back()->m_bFailLock = true;
  // Without this change the member would be up to date and Prepare would not reach the failing
  // lock.
  Fill(*a, 1);
  a->Prepare();
  EXPECT_FALSE(a->m_bUploaded);
}

TEST_F(BufferManagerTest, AMemberOutlivingItsManagerPreparesNothing) {
  auto a = Vertices(320);
  a->Prepare();
  CVertexBufferManager::DeleteInstance();
  EXPECT_EQ(a->m_pBuffer, nullptr);
  // The member still has its data after the manager is gone, so it can be filled, but there is no
  // pool left to upload it.
  Fill(*a, 1);
  a->Prepare();
  EXPECT_EQ(a->m_pBuffer, nullptr);
  // A new manager is made on the next use.
  auto b = Vertices(32);
  b->Prepare();
  EXPECT_NE(b->m_pBuffer, nullptr);
}

TEST_F(BufferManagerTest, NewBuffersAreZeroFilledAndAligned) {
  // 100 bytes are not a whole number of 32-byte vertices; zero filling and 16-byte alignment hold
  // for such a size too.
  auto a = Vertices(100);
  const unsigned char* data = static_cast<const unsigned char*>(a->GetData(false));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(data[i], 0);
  EXPECT_EQ(a->m_Name, "test");
}

}  // namespace
