#include "DebugHandles.h"
#include "FailingCall.h"
#include "ScratchDirectory.h"
#include "TestContainer.h"

namespace {

using namespace testing;

template <class Call>
ReturnStatus_t WithoutMemory(Call call) {
  const auto fault = FAIL_CALL(calloc, nullptr, ERROR_NOT_ENOUGH_MEMORY);
  return call();
}

TEST(Allocation, AFailureLeavesAContainerAsItWasExceptInTheMiddleOfAnUpdate) {
  int first = 1, second = 2;
  for (const std::uint32_t kind : kAllKinds) {
    const TestContainer container(kind);
    EXPECT_EQ(WithoutMemory([&] { return Insert(container, &first); }), RET_NO_MEMORY);
    Insert(container, &first);
    EXPECT_EQ(WithoutMemory([&] { return Insert(container, &second); }),
              kind == CONTAINER_AVL_TREE ? RET_FAILURE : RET_NO_MEMORY);
    EXPECT_THAT(container.Items(), ElementsAre(&first));

    const bool inPlace = kind == CONTAINER_LINKED_LIST;
    EXPECT_EQ(WithoutMemory([&] { return UpdateNode(container, &first, &second); }),
              inPlace ? RET_SUCCESS : RET_NO_MEMORY);
    EXPECT_EQ(container.Items(), inPlace ? std::vector{&second} : std::vector<int*>{});
  }

  ContainerParams_t params{};
  ContainerHandle_t* handle = nullptr;
  EXPECT_EQ(WithoutMemory([&] { return InitContainer(&params, &handle); }), RET_NULL_POINTER);
  const auto fault = FAIL_CALL(CreateMutexA, nullptr, ERROR_ACCESS_DENIED);
  EXPECT_EQ(InitContainer(&params, &handle), RET_FAILURE);
  EXPECT_EQ(handle, nullptr);
}

TEST(Allocation, EachFailureInATraceOpenGivesItsStatusAndLeaksNothing) {
  const ScratchDirectory directory;
  WriteText("debug.conf", "P:TraceType<Al>");
  // The registry; the configuration's list, entry and node; the handle and its node.
  const int statusByFailingAllocation[] = {4, 1, 1, 1, 3, 3};

  for (int failing = 0; failing < 6; ++failing) {
    int made = 0, live = 0;
    DebugHandle_t* handle = nullptr;
    ReturnStatus_t status;
    {
      const auto allocate =
          REDIRECT_IMPORT(standin::kThisProgram, calloc, [&](auto real, auto... args) {
            return made++ == failing ? nullptr : (++live, real(args...));
          });
      const auto release =
          REDIRECT_IMPORT(standin::kThisProgram, free, [&](auto real, void* block) {
            live -= block != nullptr;
            real(block);
          });
      status = InitDebugHandle("P", &handle);
      UnInitDebugHandle(handle);
    }
    EXPECT_EQ(status, statusByFailingAllocation[failing]) << failing;
    EXPECT_EQ(live, 0) << failing;
  }
}

}  // namespace
