#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "Container.h"
#include "OsLayer.h"

inline constexpr std::uint32_t kAllKinds[] = {CONTAINER_LINKED_LIST, CONTAINER_SORTED_LIST,
                                              CONTAINER_RB_TREE, CONTAINER_AVL_TREE};

// A container of integers, which is emptied and released at the end of its scope.
class TestContainer {
 public:
  explicit TestContainer(std::uint32_t kind, const char* name = "Test") {
    ContainerParams_t params{"", kind, DATA_TYPE_INT, 0, nullptr, nullptr};
    os_strncpy(params.name, name, sizeof params.name - 1);
    EXPECT_EQ(InitContainer(&params, &handle), RET_SUCCESS);
  }

  ~TestContainer() {
    for (int* item : Items()) EXPECT_EQ(DeleteByData(handle, item), RET_SUCCESS);
    EXPECT_EQ(UnInitContainer(handle), RET_SUCCESS);
  }

  operator ContainerHandle_t*() const { return handle; }
  ContainerHandle_t* operator->() const { return handle; }

  std::vector<int*> Items() const {
    std::vector<int*> items;
    void* item = nullptr;
    while (RetrieveFromIndex(handle, &item, static_cast<int>(items.size())) == RET_SUCCESS)
      items.push_back(static_cast<int*>(item));
    return items;
  }

 private:
  ContainerHandle_t* handle = nullptr;
};
