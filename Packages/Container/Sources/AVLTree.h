// The AVL back end. Equal items stay in the order of their insertion.
// Callers can rely on these statuses: an empty tree gives RET_NULL_POINTER, an index or item that
// is not there RET_INVALID_PARAM, and a failed allocation RET_NO_MEMORY in an empty tree but
// RET_FAILURE in any other.
#pragma once

#include "Container.h"

struct AVLTreeNode_t {
  std::int32_t height;  // 1 for a leaf
  AVLTreeNode_t* left;
  AVLTreeNode_t* right;
  void* item;
};

ReturnStatus_t AVLTreeInit(ContainerHandle_t* handle);
