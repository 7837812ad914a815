/*
 * Keeps a container's items in a height-balanced binary search tree ordered by the handle's
 * compareFn. The recursive helpers take a link by reference, so a rotation or removal rewrites the
 * parent's own field. The insert and delete operations copy handle->head into a local root, work
 * on that and store it back, because the top node may have changed. Heights are repaired on the
 * way back up the recursion. AVLTreeInit has to run first, as it empties the tree and fills the
 * operations table.
 */
#include "AVLTree.h"

#include <algorithm>

#include "ContainerTrace.h"
#include "OsLayer.h"
#include "SortedKinds.h"

namespace {

using Node = AVLTreeNode_t;
using Link = Node* Node::*;

constexpr ContainerTrace::Style kStyle = {"AVLTree"};

Node* Root(const ContainerHandle_t* handle) { return static_cast<Node*>(handle->head); }

std::int32_t AVLHeight(const Node* node) { return node ? node->height : 0; }

std::int32_t AVLGetBalance(const Node* node) {
  return node ? AVLHeight(node->left) - AVLHeight(node->right) : 0;
}

void UpdateHeight(Node* node) {
  node->height = 1 + std::max(AVLHeight(node->left), AVLHeight(node->right));
}

// Both rotations return the subtree's new root.
Node* Rotate(Node* node, Link from, Link to) {
  // The child on the `from` side must exist, because it becomes the root of the subtree.
  Node* riser = node->*from;
  node->*from = riser->*to;
  riser->*to = node;
  // `node` now hangs below `riser`, so its height has to be settled before the height of `riser`
  // is computed from it.
  UpdateHeight(node);
  UpdateHeight(riser);
  return riser;
}
Node* AVLRightRotate(Node* node) { return Rotate(node, &Node::left, &Node::right); }
Node* AVLLeftRotate(Node* node) { return Rotate(node, &Node::right, &Node::left); }

// Expects both subtrees to be balanced already and to differ in height by at most 2. With 3 at the
// top, 1 on its left and 2 to the right of 1, the balance of 3 is 2 and that of 1 is -1. The left
// rotation puts 2 above 1, then the right rotation puts 2 above 1 and 3.
void Rebalance(Node*& link) {
  UpdateHeight(link);
  const std::int32_t balance = AVLGetBalance(link);
  if (balance > 1) {
    if (AVLGetBalance(link->left) < 0) link->left = AVLLeftRotate(link->left);
    link = AVLRightRotate(link);
  } else if (balance < -1) {
    if (AVLGetBalance(link->right) > 0) link->right = AVLRightRotate(link->right);
    link = AVLLeftRotate(link);
  }
}

ReturnStatus_t AVLInsertNode(ContainerHandle_t* handle, Node*& link, void* item) {
  if (!link) {
    link = os_new<Node>().release();
    // The link was null before and is null again, so a failed allocation leaves the tree as it
    // was.
    if (!link) return RET_NO_MEMORY;
    *link = {1, nullptr, nullptr, item};
    return RET_SUCCESS;
  }
  // An equal item goes right, which places it behind its equals in order.
  Node*& child = handle->compareFn(item, link->item) < 0 ? link->left : link->right;
  if (AVLInsertNode(handle, child, item) != RET_SUCCESS) return RET_FAILURE;
  Rebalance(link);
  return RET_SUCCESS;
}

// Removes a node that has at most one child, and returns its item.
void* Splice(Node*& link) {
  const OsPtr<Node> node(link);
  // Lifts the only child, or null for a leaf, into the parent's field. The node is freed on
  // return, after its item has been read.
  link = node->left ? node->left : node->right;
  return node->item;
}

// Goes by position, since comparing could find another of several equal items.
void* RemoveMinValueNode(Node*& link) {
  if (!link->left) return Splice(link);
  void* item = RemoveMinValueNode(link->left);
  Rebalance(link);
  return item;
}

ReturnStatus_t AVLDeleteNode(ContainerHandle_t* handle, Node*& link, void* item) {
  if (!link) return RET_INVALID_PARAM;
  ReturnStatus_t status = RET_SUCCESS;
  if (const std::int32_t order = handle->compareFn(item, link->item)) {
    status = AVLDeleteNode(handle, order < 0 ? link->left : link->right, item);
  } else if (link->left && link->right) {
    // The node stays where it is and takes the smallest item of its right subtree, so the order
    // holds without relinking both children.
    link->item = RemoveMinValueNode(link->right);
  } else {
    Splice(link);
  }
  // Splicing out a leaf leaves null here, which has no height to update.
  if (link) Rebalance(link);
  return status;
}

ReturnStatus_t AVLTreeInsert(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  Node* root = Root(handle);
  const ReturnStatus_t status = AVLInsertNode(handle, root, item);
  handle->head = root;
  return status == RET_SUCCESS ? trace.Exit(status) : trace.Fail(status, kNoMemoryMessage);
}

ReturnStatus_t AVLTreeDelete(ContainerHandle_t* handle, void* item) {
  Node* root = Root(handle);
  if (!item || !root) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  const ReturnStatus_t status = AVLDeleteNode(handle, root, item);
  handle->head = root;
  return status == RET_SUCCESS ? trace.Exit(status) : trace.Fail(status, "\nData not found. ");
}

ReturnStatus_t AVLTreeUpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  return UpdateTreeNode(handle, oldItem, newItem, ContainerTrace(kStyle, __func__, handle->name));
}

ReturnStatus_t AVLTreeRetrieveFromIndex(ContainerHandle_t* handle, void** item,
                                        std::int32_t index) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!Root(handle)) return RET_NULL_POINTER;
  const ReturnStatus_t status = RetrieveInOrder<Node>(Root(handle), nullptr, index, item);
  if (status == RET_INVALID_PARAM) return trace.Fail(status, kInvalidIndexMessage);
  return status == RET_SUCCESS ? trace.Exit(status) : status;
}

ReturnStatus_t AVLTreeRetrieveFromEnd(ContainerHandle_t* handle, void** item) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  const Node* node = Root(handle);
  if (!node) return RET_NULL_POINTER;
  while (node->right) node = node->right;
  *item = node->item;
  return trace.Exit(RET_SUCCESS);
}

}  // namespace

ReturnStatus_t AVLTreeInit(ContainerHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!handle->compareFn)
    return trace.Fail(RET_NULL_POINTER, kTreeNeedsCompareMessage, ContainerTrace::kRefusalFormat);
  handle->head = nullptr;
  // Operations not named here become null, so Push, Pop and the insertion or deletion by index end
  // in RET_FAILURE in Operate.
  handle->operations = {
      .Insert = AVLTreeInsert,
      .RetrieveFromIndex = AVLTreeRetrieveFromIndex,
      .RetrieveFromEnd = AVLTreeRetrieveFromEnd,
      .DeleteByData = AVLTreeDelete,
      .UpdateNode = AVLTreeUpdateNode,
  };
  return trace.Exit(RET_SUCCESS);
}
