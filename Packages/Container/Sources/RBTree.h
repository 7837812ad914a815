// The red-black back end. Equal items stay in the order of their insertion.
// Callers can rely on these statuses: an index that is not there gives RET_INVALID_PARAM, an item
// that is not there RET_FAILURE, and RetrieveFromEnd of an empty tree succeeds with a null item.
#pragma once

#include "Container.h"

enum RBTreeColour_t : std::uint32_t { RB_BLACK = 0, RB_RED = 1 };

struct RBTreeNode_t {
  RBTreeNode_t* left;
  RBTreeNode_t* right;
  RBTreeNode_t* parent;
  RBTreeColour_t colour;
  void* item;
};

// Every missing child and the root's parent, in all trees. It is never written, so trees need no
// common lock.
extern RBTreeNode_t RBTreeNil;

ReturnStatus_t RBTreeInit(ContainerHandle_t* handle);
