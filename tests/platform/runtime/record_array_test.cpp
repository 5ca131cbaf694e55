/*
 * Checks how the runtime resizes and clears an array of records through caller-supplied construct
 * and destroy routines. The routines log each record's tag in file-level vectors, so a test can
 * compare both which records were touched and in what order. The fixture owns the array, passes
 * the same routines to each resize and clears what is left after each test. Failed resizes are
 * checked for leaving the array as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include <engine/rt.h>
#include "platform/runtime/rt_testing.h"

namespace eng {

namespace {

// checks is kept at minus tag, so a record whose bytes were damaged in a move shows up.
struct Record {
  int32_t tag;
  int32_t checks;
};

// What the routines saw, in call order: the tag of each record.
std::vector<int32_t> constructed;
std::vector<int32_t> destroyed;
// Counted up before use, so the first record is 1 and 0 marks one not yet constructed. The tags
// written out in the tests presume this is 0 when a test begins.
int32_t nextTag = 0;

void constructRecord(void* element) {
  auto* record = static_cast<Record*>(element);
  EXPECT_EQ(record->tag, 0) << "new records start as zero bytes";
  record->tag = ++nextTag;
  record->checks = -record->tag;
  constructed.push_back(record->tag);
}

void destroyRecord(void* element) {
  destroyed.push_back(static_cast<Record*>(element)->tag);
}

class RecordArray : public ::testing::Test {
 protected:
  // Failure injection goes off first, so a test that stops early at an ASSERT does not pass it on
  // to the next one.
  void TearDown() override {
    rtFailAllocationsAfter(-1);
    rtClearArray(array, destroyRecord);
  }

  // Both bounds are inclusive: 1 to 5 gives 5 records. Returns 0 on success, otherwise an error
  // code.
  int32_t resize(int32_t lower, int32_t upper) {
    return rtResizeArray(array, sizeof(Record), constructRecord, destroyRecord, lower, upper);
  }

  std::vector<int32_t> tags() const {
    std::vector<int32_t> result;
    const auto* records = static_cast<const Record*>(array.data);
    for (int32_t i = 0; i < array.count; ++i) {
      EXPECT_EQ(records[i].checks, -records[i].tag) << "record " << i << " lost its bytes";
      result.push_back(records[i].tag);
    }
    return result;
  }

  RtArray array;
};

TEST_F(RecordArray, GrowingKeepsRecordsAndConstructsNewOnesAscending) {
  ASSERT_EQ(resize(0, 2), 0);
  EXPECT_EQ(array.lower, 0);
  EXPECT_EQ(tags(), (std::vector<int32_t>{1, 2, 3}));
  // Only records 4 and 5 are new here; a second construct call for 1 to 3 would show as extra tags
  // in the log.
  ASSERT_EQ(resize(0, 4), 0);
  EXPECT_EQ(tags(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(constructed, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(destroyed.empty()) << "moved records are neither copied nor destroyed";
}

TEST_F(RecordArray, ShrinkingAndClearingDestroyLastFirst) {
  ASSERT_EQ(resize(1, 5), 0);
  EXPECT_EQ(array.lower, 1);
  EXPECT_EQ(array.count, 5);
  ASSERT_EQ(resize(1, 2), 0);
  EXPECT_EQ(destroyed, (std::vector<int32_t>{5, 4, 3}));
  EXPECT_EQ(tags(), (std::vector<int32_t>{1, 2}));
  rtClearArray(array, destroyRecord);
  EXPECT_EQ(destroyed, (std::vector<int32_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
}

TEST_F(RecordArray, EmptyBoundsDestroyEverything) {
  ASSERT_EQ(resize(0, 1), 0);
  // An upper bound one below the lower gives -1 - 0 + 1 = 0 records, which also releases the data.
  ASSERT_EQ(resize(0, -1), 0);
  EXPECT_EQ(destroyed, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.data, nullptr);
}

TEST_F(RecordArray, OutOfMemoryLeavesTheArrayUnchanged) {
  ASSERT_EQ(resize(0, 1), 0);
  // Holds the same data pointer for comparison only; it is not cleared, as array still owns the
  // records.
  const RtArray before = array;
  // 0 makes the very next allocation fail; -1 turns the injection off.
  rtFailAllocationsAfter(0);
  EXPECT_EQ(resize(0, 9), kRtErrorOutOfMemory);
  rtFailAllocationsAfter(-1);
  EXPECT_EQ(array.data, before.data);
  EXPECT_EQ(array.count, before.count);
  EXPECT_EQ(array.lower, before.lower);
  EXPECT_EQ(tags(), (std::vector<int32_t>{1, 2}));
  // The failed growth to 10 records must not have constructed any of them.
  EXPECT_EQ(constructed.size(), 2u);

  // A size that does not fit in memory at all.
  EXPECT_EQ(rtResizeArray(array, sizeof(Record), constructRecord, destroyRecord,
                          std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
            kRtErrorOutOfMemory);
  EXPECT_EQ(array.count, 2);
}

// Bounds at int32's ends and an element size no memory holds: the counts come out right or
// the array is left as it was.
TEST_F(RecordArray, ExtremeBoundsAndSizes) {
  EXPECT_EQ(rtResizeArray(array, SIZE_MAX, constructRecord, destroyRecord, 0, 0),
            kRtErrorOutOfMemory);
  // Two elements of SIZE_MAX / 2 bytes come to SIZE_MAX - 1, which still fits size_t, so a check
  // for overflow in the product alone would not catch it.
  EXPECT_EQ(rtResizeArray(array, SIZE_MAX / 2, constructRecord, destroyRecord, 0, 1),
            kRtErrorOutOfMemory);
  EXPECT_EQ(array.count, 0);
  ASSERT_EQ(resize(INT32_MAX, INT32_MAX), 0);
  EXPECT_EQ(array.count, 1);
  EXPECT_EQ(array.lower, INT32_MAX);
  ASSERT_EQ(resize(INT32_MIN, INT32_MIN), 0);
  EXPECT_EQ(array.count, 1);
  EXPECT_EQ(array.lower, INT32_MIN);
  // The count would be -4294967294, which int32 cannot hold, so it has to be worked out in a wider
  // type or the bounds compared first.
  ASSERT_EQ(resize(INT32_MAX, INT32_MIN), 0) << "upper below lower: empty";
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.data, nullptr);
}

TEST_F(RecordArray, RejectsAChangedElementSize) {
  ASSERT_EQ(resize(0, 1), 0);
  // Once the array holds records, a different element size is refused, even with bounds that would
  // otherwise grow it.
  EXPECT_EQ(rtResizeArray(array, sizeof(Record) * 2, constructRecord, destroyRecord, 0, 3),
            kRtErrorIllegalCall);
  EXPECT_EQ(rtResizeArray(array, 0, constructRecord, destroyRecord, 0, 3), kRtErrorIllegalCall);
  EXPECT_EQ(tags(), (std::vector<int32_t>{1, 2}));
}

}  // namespace

}  // namespace eng
