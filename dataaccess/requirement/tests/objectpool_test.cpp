// The pool the requirements come from: objects over several blocks keep their contents apart,
// and the room of dropped objects, or of a block given back, serves the next ones.
#include "requirement/objectpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace tessaly::testing {
namespace {

struct DropCase {
  const char* name;
  int objects;
  int keepEvery;  // the objects kept while the others are dropped; 0: none kept
};

// A block holds about two thousand objects of a requirement's size.
const DropCase kDrops[] = {
    {"one_object", 1, 0},
    {"within_a_block", 1000, 2},
    {"over_blocks_all_dropped", 9000, 0},
    {"over_blocks_some_kept", 9000, 3},
};

class ObjectPoolDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(ObjectPoolDrops, ObjectsStayApartAndTheirRoomServesAgain) {
  const DropCase& c = GetParam();
  constexpr size_t kSize = 1040;
  ObjectPool pool(kSize);
  auto fill = [](void* object, int value) { std::memset(object, value & 0xff, kSize); };
  auto holds = [](const void* object, int value) {
    const auto* bytes = static_cast<const unsigned char*>(object);
    return std::all_of(bytes, bytes + kSize, [&](unsigned char b) { return b == (value & 0xff); });
  };
  std::vector<void*> objects;
  for (int i = 0; i < c.objects; ++i) {
    objects.push_back(pool.Allocate());
    fill(objects.back(), i);
  }
  EXPECT_EQ(std::set<void*>(objects.begin(), objects.end()).size(), objects.size());
  for (int i = 0; i < c.objects; ++i) ASSERT_TRUE(holds(objects[i], i)) << i;

  std::vector<std::pair<void*, int>> kept;
  std::set<void*> dropped;
  for (int i = 0; i < c.objects; ++i) {
    if (c.keepEvery != 0 && i % c.keepEvery == 0) {
      kept.emplace_back(objects[i], i);
    } else {
      dropped.insert(objects[i]);
      pool.Free(objects[i]);
    }
  }
  // New objects take room of dropped ones, or of new blocks; never a kept object's.
  std::vector<void*> again;
  for (size_t i = 0; i < dropped.size(); ++i) {
    again.push_back(pool.Allocate());
    fill(again.back(), 0x5a);
  }
  for (const auto& [object, value] : kept) ASSERT_TRUE(holds(object, value)) << value;
  std::set<void*> all(again.begin(), again.end());
  for (const auto& [object, value] : kept) all.insert(object);
  EXPECT_EQ(all.size(), again.size() + kept.size());
  if (c.keepEvery != 0)
    EXPECT_GT(std::count_if(again.begin(), again.end(), [&](void* p) { return dropped.count(p) != 0; }), 0);
  for (void* object : again) pool.Free(object);
  for (const auto& [object, value] : kept) pool.Free(object);
}

INSTANTIATE_TEST_SUITE_P(Drops, ObjectPoolDrops, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing
