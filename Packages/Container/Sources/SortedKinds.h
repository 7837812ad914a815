// What the back ends that keep their items in order have in common.
#pragma once

#include <array>

#include "ContainerTrace.h"

inline constexpr char kTreeNeedsCompareMessage[] = "\n Function pOINTER for comparison needed. ";

// An update that moves the new item to its own place in the order.
inline ReturnStatus_t DeleteThenInsert(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  const ReturnStatus_t status = handle->operations.DeleteByData(handle, oldItem);
  return status == RET_SUCCESS ? handle->operations.Insert(handle, newItem) : status;
}

inline ReturnStatus_t UpdateTreeNode(ContainerHandle_t* handle, void* oldItem, void* newItem,
                                     const ContainerTrace& trace) {
  if (!oldItem || !newItem) return trace.Fail(RET_NULL_POINTER, kNullItemMessage);
  return trace.Exit(DeleteThenInsert(handle, oldItem, newItem));
}

// Hands out a tree's item by its position in ascending order; `none` is the tree's missing child.
// RET_INVALID_PARAM where there is no such position. No balanced tree in memory is too deep.
template <class Node>
ReturnStatus_t RetrieveInOrder(const Node* node, const Node* none, std::int32_t index,
                               void** item) {
  std::array<const Node*, 99> stack;
  std::size_t depth = 0;
  for (std::int32_t visited = 0; node != none || depth > 0; ++visited) {
    for (; node != none; node = node->left) {
      if (depth == stack.size()) return RET_FAILURE;
      stack[depth++] = node;
    }
    node = stack[--depth];
    if (visited == index) {
      *item = node->item;
      return RET_SUCCESS;
    }
    node = node->right;
  }
  return RET_INVALID_PARAM;
}
