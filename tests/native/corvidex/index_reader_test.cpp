// The reader that programs beside the plug-in open the index with: the mode it asks for, how the library's error
// codes are told apart, and that the lock is given up by Close and on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_reader.h"

namespace {

struct FakeOpen {
  int result = 0;  // the error code of the open; 0 opens
  std::vector<std::string> calls;
};
FakeOpen fake;
char databaseObject;

ESTDB* FakeDbOpen(const char* name, int mode, int* ecp) {
  fake.calls.push_back(std::string("open ") + name + " " + std::to_string(mode));
  *ecp = fake.result;
  return fake.result == 0 ? reinterpret_cast<ESTDB*>(&databaseObject) : nullptr;
}
int FakeDbClose(ESTDB*, int* ecp) {
  fake.calls.push_back("close");
  *ecp = 0;
  return 1;
}
const char* FakeErrMsg(int code) { return code == 3 ? "lock failure" : nullptr; }

void UseFakes(CEstraierApi& api) {
  api.est_db_open = &FakeDbOpen;
  api.est_db_close = &FakeDbClose;
  api.est_err_msg = &FakeErrMsg;
}

TEST(IndexReader, OpensAsAReaderThatNeverWaitsAndClosesOnce) {
  fake = FakeOpen{};
  CEstraierApi api;
  UseFakes(api);
  {
    CIndexReader reader(api, "index");
    ASSERT_NE(reader.Get(), nullptr);
    EXPECT_EQ(reader.Failure(), IndexOpenFailure::kNone);
    reader.Close();
    EXPECT_EQ(reader.Get(), nullptr);
  }
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"open index " + std::to_string(ESTDBREADER | ESTDBLCKNB), "close"}));
  fake.calls.clear();
  { CIndexReader reader(api, "index"); }
  EXPECT_EQ(fake.calls.back(), "close");
}

TEST(IndexReader, ErrorCodesOfAFailedOpen) {
  struct Case {
    int code;
    IndexOpenFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {3, IndexOpenFailure::kBusy, "lock failure"},
      {4, IndexOpenFailure::kDamaged, "unknown error"},  // the library gave no text
      {5, IndexOpenFailure::kOther, "unknown error"},
      {2, IndexOpenFailure::kOther, "unknown error"},
      {9999, IndexOpenFailure::kOther, "unknown error"},
  };
  CEstraierApi api;
  UseFakes(api);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fake = FakeOpen{};
    fake.result = c.code;
    {
      CIndexReader reader(api, "index");
      EXPECT_EQ(reader.Get(), nullptr);
      EXPECT_EQ(reader.ErrorCode(), c.code);
      EXPECT_EQ(reader.Failure(), c.failure);
      EXPECT_STREQ(reader.ErrorText(), c.text);
    }
    EXPECT_EQ(fake.calls.size(), 1u);  // nothing to close
  }
  EXPECT_EQ(ClassifyOpenError(0), IndexOpenFailure::kNone);
}

TEST(IndexReader, AFailureWithoutAnErrorCodeIsStillAFailure) {
  fake = FakeOpen{};
  CEstraierApi api;
  UseFakes(api);
  api.est_db_open = [](const char*, int, int* ecp) -> ESTDB* {
    *ecp = 0;
    return nullptr;
  };
  CIndexReader reader(api, "index");
  EXPECT_EQ(reader.Get(), nullptr);
  EXPECT_EQ(reader.Failure(), IndexOpenFailure::kOther);
  CIndexReader unnamed(api, nullptr);
  EXPECT_EQ(unnamed.Failure(), IndexOpenFailure::kOther);
}

}  // namespace
