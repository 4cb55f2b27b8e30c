// The ground's failure and Expected: a value or the failure in its place,
// and a detail that is always a whole C string, however long its source.
#include "expected.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct TestKinds {
  enum Kind { none, open, too_long };
};

Expected<std::string, TestKinds> text_or(TestKinds::Kind kind) {
  if (kind == TestKinds::none) return std::string("text");
  return failure_of<TestKinds>(kind, kind == TestKinds::open ? ENOENT : 0, "why");
}

TEST(Expected, HoldsTheValueOrTheFailureInItsPlace) {
  const auto read = text_or(TestKinds::none);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "text");
  EXPECT_EQ(read->size(), 4u);
  EXPECT_EQ(read.failure().kind, TestKinds::none);

  const auto refused = text_or(TestKinds::open);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().kind, Failure<TestKinds>::open);
  EXPECT_EQ(refused.failure().err, ENOENT);
  EXPECT_EQ(refused.failure().line, 0);
  EXPECT_STREQ(refused.failure().detail, "why");
}

TEST(Failure, DetailIsCutToItsArrayAndEndsInNul) {
  Failure<TestKinds> f;
  EXPECT_STREQ(f.detail, "");
  const std::string longer(Failure<TestKinds>::DETAIL_SIZE + 10, 'x');
  f.set_detail(longer.c_str());
  EXPECT_EQ(std::string(f.detail), longer.substr(0, Failure<TestKinds>::DETAIL_SIZE - 1));
  // A detail of a given length needs no NUL of its own.
  f.set_detail("line 7: bad", 6);
  EXPECT_STREQ(f.detail, "line 7");
}

}  // namespace
