/*
 * Keeps a container's items in a red-black tree ordered by the handle's compareFn. Insertion and
 * deletion first change the tree as a plain search tree, then a fixup recolours and rotates until
 * no red node has a red parent and all paths down hold equally many black nodes. Absent children
 * and the root's parent are the shared sentinel RBTreeNil instead of null, which lets the fixups
 * read a colour without a null test. RBTreeInit must run first, because an empty tree is one whose
 * head is the sentinel.
 */
#include "RBTree.h"

#include "ContainerTrace.h"
#include "OsLayer.h"
#include "SortedKinds.h"

// Shared by the trees of all containers, which may run under different mutexes, so the code here
// reads it but does not write to it. Its black colour makes an absent child count as black.
RBTreeNode_t RBTreeNil = {nullptr, nullptr, nullptr, RB_BLACK, nullptr};

namespace {

using Node = RBTreeNode_t;
using Link = Node* Node::*;

constexpr ContainerTrace::Style kStyle = {"RBTree"};
constexpr Node* kNil = &RBTreeNil;

Node* Root(const ContainerHandle_t* handle) { return static_cast<Node*>(handle->head); }

Link Opposite(Link side) { return side == &Node::left ? &Node::right : &Node::left; }

Link SideOf(const Node* child, const Node* parent) {
  return parent->left == child ? &Node::left : &Node::right;
}

void Attach(Node* parent, Link side, Node* child) {
  parent->*side = child;
  // The sentinel has no single parent, so its field stays untouched.
  if (child != kNil) child->parent = parent;
}

// Hangs `replacement` where `node` hung.
void Replace(ContainerHandle_t* handle, const Node* node, Node* replacement) {
  if (node->parent != kNil) return Attach(node->parent, SideOf(node, node->parent), replacement);
  handle->head = replacement;
  if (replacement != kNil) replacement->parent = kNil;
}

// Moves `node` down to the given side; its child on the other side takes its place.
void RBTreeRotate(ContainerHandle_t* handle, Node* node, Link side) {
  Node* riser = node->*Opposite(side);
  Attach(node, Opposite(side), riser->*side);
  Replace(handle, node, riser);
  Attach(riser, side, node);
}

// Starts from a red node whose parent may be red too. After 1, 2, 3 the uncle of 3 is the black
// sentinel, so 2 turns black, 1 turns red and a left rotation puts 2 on top. Adding 4 finds the
// red uncle 1, so 1 and 3 turn black and the root 2 briefly red.
void RBTreeInsertFixup(ContainerHandle_t* handle, Node* node) {
  while (node->parent->colour == RB_RED) {
    // A real node, because a red parent cannot be the root, which is kept black.
    Node* grandparent = node->parent->parent;
    const Link side = SideOf(node->parent, grandparent);
    Node* uncle = grandparent->*Opposite(side);
    if (uncle->colour == RB_RED) {
      node->parent->colour = uncle->colour = RB_BLACK;
      grandparent->colour = RB_RED;
      node = grandparent;
      continue;
    }
    // The node is an inner grandchild. This rotation makes it an outer one, which the single
    // rotation below can handle.
    if (SideOf(node, node->parent) != side) {
      node = node->parent;
      RBTreeRotate(handle, node, side);
    }
    node->parent->colour = RB_BLACK;
    grandparent->colour = RB_RED;
    RBTreeRotate(handle, grandparent, Opposite(side));
  }
  Root(handle)->colour = RB_BLACK;
}

// The paths through `node` lack one black node. Its parent is passed because it may be the
// sentinel.
void RBTreeDeleteFixup(ContainerHandle_t* handle, Node* node, Node* parent) {
  for (; parent != kNil && node->colour == RB_BLACK; node = parent, parent = node->parent) {
    // Clear even if `node` is the sentinel: its side lacks a black node, so the sibling's side
    // holds at least one and the sibling is real.
    const Link inner = SideOf(node, parent);
    const Link outer = Opposite(inner);
    Node* sibling = parent->*outer;
    // Rotating a red sibling up gives `node` a black one, which the cases below require.
    if (sibling->colour == RB_RED) {
      sibling->colour = RB_BLACK;
      parent->colour = RB_RED;
      RBTreeRotate(handle, parent, inner);
      sibling = parent->*outer;
    }
    if (sibling->left->colour == RB_BLACK && sibling->right->colour == RB_BLACK) {
      // Takes one black node from the sibling's side as well, so the shortage moves up to the
      // parent. If the parent is red, the loop ends and blackening it makes up for the shortage.
      sibling->colour = RB_RED;
      continue;
    }
    // The red child is the inner one. This rotation brings it to the outer side, where the last
    // step needs it.
    if ((sibling->*outer)->colour == RB_BLACK) {
      (sibling->*inner)->colour = RB_BLACK;
      sibling->colour = RB_RED;
      RBTreeRotate(handle, sibling, outer);
      sibling = parent->*outer;
    }
    sibling->colour = parent->colour;
    parent->colour = (sibling->*outer)->colour = RB_BLACK;
    RBTreeRotate(handle, parent, inner);
    return;
  }
  if (node != kNil) node->colour = RB_BLACK;
}

ReturnStatus_t RBTreeInsert(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);

  Node* parent = kNil;
  Link side = &Node::left;
  for (Node* at = Root(handle); at != kNil; at = at->*side) {
    parent = at;
    side = handle->compareFn(item, at->item) < 0 ? &Node::left : &Node::right;
  }

  Node* node = os_new<Node>().release();
  if (!node)
    return trace.Fail(RET_NO_MEMORY, kNoMemoryMessage, "\n(List Name: %s) return status = 0x%x ");
  *node = {kNil, kNil, parent, RB_RED, item};
  if (parent == kNil)
    handle->head = node;
  else
    parent->*side = node;
  RBTreeInsertFixup(handle, node);
  return trace.Exit(RET_SUCCESS);
}

Node* FindEqual(const ContainerHandle_t* handle, const void* item) {
  Node* node = Root(handle);
  while (node != kNil) {
    const std::int32_t order = handle->compareFn(item, node->item);
    if (order == 0) break;
    node = order < 0 ? node->left : node->right;
  }
  return node;
}

Node* Outermost(Node* node, Link side) {
  while (node != kNil && node->*side != kNil) node = node->*side;
  return node;
}

ReturnStatus_t RBTreeDelete(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  Node* found = FindEqual(handle, item);
  if (found == kNil) return RET_FAILURE;

  // A node with two children stays and takes over the item of its successor, which goes instead.
  const bool twoChildren = found->left != kNil && found->right != kNil;
  // Owns the node until return, so its colour and parent can still be read after it has been
  // unlinked.
  const OsPtr<Node> leaving(twoChildren ? Outermost(found->right, &Node::left) : found);
  found->item = leaving->item;

  Node* child = leaving->left != kNil ? leaving->left : leaving->right;
  Replace(handle, leaving.get(), child);
  // Removing a red node shortens no path's black count. The parent comes from the leaving node,
  // since `child` may be the sentinel, which records none.
  if (leaving->colour == RB_BLACK) RBTreeDeleteFixup(handle, child, leaving->parent);
  return RET_SUCCESS;
}

ReturnStatus_t RBTreeUpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  return UpdateTreeNode(handle, oldItem, newItem, ContainerTrace(kStyle, __func__, handle->name));
}

ReturnStatus_t RBTreeRetrieveFromIndex(ContainerHandle_t* handle, void** item, std::int32_t index) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  // Passes kNil as the mark of an absent child, where the AVL tree passes null.
  return RetrieveInOrder<Node>(Root(handle), kNil, index, item);
}

// On an empty tree the walk stops at the sentinel, so the caller gets its null item with
// RET_SUCCESS.
ReturnStatus_t RBTreeRetrieveFromEnd(ContainerHandle_t* handle, void** item) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  *item = Outermost(Root(handle), &Node::right)->item;
  return trace.Exit(RET_SUCCESS);
}

}  // namespace

ReturnStatus_t RBTreeInit(ContainerHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!handle->compareFn)
    return trace.Fail(RET_NULL_POINTER, kTreeNeedsCompareMessage, ContainerTrace::kRefusalFormat);
  // Has to be the sentinel and not null, because the searches compare against kNil before they
  // read a node.
  handle->head = kNil;
  handle->operations = {
      .Insert = RBTreeInsert,
      .RetrieveFromIndex = RBTreeRetrieveFromIndex,
      .RetrieveFromEnd = RBTreeRetrieveFromEnd,
      .DeleteByData = RBTreeDelete,
      .UpdateNode = RBTreeUpdateNode,
  };
  return trace.Exit(RET_SUCCESS);
}
