// What the logger's two lists have in common.
#pragma once

#include "Container.h"
#include "OsLayer.h"

template <class Item, std::int32_t (*Compare)(const Item*, const Item*)>
ReturnStatus_t InitDebugList(const char* name, ContainerHandle_t** list) {
  ContainerParams_t params{};
  os_strncpy(params.name, name, sizeof params.name - 1);
  params.kind = CONTAINER_LINKED_LIST;
  params.dataType = DATA_TYPE_CUSTOM;
  params.compareFn = [](const void* a, const void* b) {
    return Compare(static_cast<const Item*>(a), static_cast<const Item*>(b));
  };
  return InitContainer(&params, list);
}

// Null beyond the end, and without a list.
template <class Item>
Item* ItemAt(ContainerHandle_t* list, std::int32_t index) {
  void* item = nullptr;
  RetrieveFromIndex(list, &item, index);
  return static_cast<Item*>(item);
}
