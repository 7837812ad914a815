/*
 * Implements the plain and the sorted list on one doubly linked chain between handle->head and
 * handle->tail. Insertions end in InsertBefore and removals in Remove, and both relink through
 * Join, which alone keeps head and tail in step with the nodes. The sorted kind starts from the
 * plain list's operations and replaces those that could break its order. An init function has to
 * run before any operation, and the nodes belong to the list while the items stay the caller's.
 */
#include "LinkedLists.h"

#include <optional>

#include "ContainerTrace.h"
#include "OsLayer.h"
#include "SortedKinds.h"

namespace {

constexpr ContainerTrace::Style kStyle = {"LinkedLists"};
constexpr char kNegativeIndexMessage[] = "\n Index is less than 0. ";
constexpr char kEmptyListMessage[] = "\n Empty List. ";

ListNode_t* Head(const ContainerHandle_t* handle) { return static_cast<ListNode_t*>(handle->head); }
ListNode_t* Tail(const ContainerHandle_t* handle) { return static_cast<ListNode_t*>(handle->tail); }

// The node at an index, null for the position behind the tail, and nothing for any other index.
std::optional<ListNode_t*> PositionAt(const ContainerHandle_t* handle, std::int32_t index) {
  // With three nodes, index 3 uses up the count just as the walk runs off the end, which gives
  // null. Index 4 still has 1 left there and gives nothing, as does a negative index, for which
  // the loop does not run.
  ListNode_t* node = Head(handle);
  for (; index > 0 && node; --index) node = node->next;
  return index == 0 ? std::optional(node) : std::nullopt;
}

ListNode_t* FindEqual(const ContainerHandle_t* handle, const void* item) {
  ListNode_t* node = Head(handle);
  while (node && handle->compareFn(item, node->item) != 0) node = node->next;
  return node;
}

// Makes two nodes neighbours; null stands for the list's end on that side.
void Join(ContainerHandle_t* handle, ListNode_t* first, ListNode_t* second) {
  // With null on both sides, as when the sole node is removed, head and tail both become null.
  if (first)
    first->next = second;
  else
    handle->head = second;
  if (second)
    second->previous = first;
  else
    handle->tail = first;
}

// Leaves the neighbour pointers to InsertBefore, whose two joins set both. A failed allocation
// comes back as null for InsertBefore to report.
OsPtr<ListNode_t> NewNode(void* item) {
  auto node = os_new<ListNode_t>();
  if (node) node->item = item;
  return node;
}

// A null `position` appends. The failure check comes before any link is touched, so a failed
// allocation leaves the list unchanged.
ReturnStatus_t InsertBefore(ContainerHandle_t* handle, ListNode_t* position,
                            OsPtr<ListNode_t> created, const ContainerTrace& trace) {
  if (!created) return trace.Fail(RET_NO_MEMORY, kNoMemoryMessage);
  ListNode_t* node = created.release();
  // This join must come first: the second one overwrites position->previous, and reading it
  // afterwards would link the new node to itself.
  Join(handle, position ? position->previous : Tail(handle), node);
  Join(handle, node, position);
  return trace.Exit(RET_SUCCESS);
}

// Frees the node but not its item, so a caller that wants the item has to read it beforehand, as
// ListPop does.
ReturnStatus_t Remove(ContainerHandle_t* handle, ListNode_t* node, const ContainerTrace& trace) {
  Join(handle, node->previous, node->next);
  os_free(node);
  return trace.Exit(RET_SUCCESS);
}

ReturnStatus_t LinkedListInsertAtIndex(ContainerHandle_t* handle, void* item, std::int32_t index) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  const auto position = PositionAt(handle, index);
  if (!position) return trace.Fail(RET_INVALID_PARAM, kInvalidIndexMessage);
  return InsertBefore(handle, *position, NewNode(item), trace);
}

ReturnStatus_t LinkedListPush(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  return InsertBefore(handle, nullptr, NewNode(item), trace);
}

ReturnStatus_t SortedLinkedListInsert(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  // Calls the plain insertion directly, as the sorted kind's InsertAtIndex slot is null. An index
  // outside the list from a caller's own positionFn is refused there with RET_INVALID_PARAM.
  return LinkedListInsertAtIndex(handle, item, handle->positionFn(handle, item));
}

ReturnStatus_t SortedLinkedListPush(ContainerHandle_t* handle, void* item) {
  if (!item) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  auto node = NewNode(item);
  // A failed allocation skips this test, so InsertBefore reports it as RET_NO_MEMORY. Behind a
  // tail of 20, another 20 is accepted and 19 is refused; the refused node is freed on return.
  if (node && Tail(handle) && handle->compareFn(item, Tail(handle)->item) < 0) {
    return trace.Fail(RET_INVALID_PARAM, "\n Invalid data. ");
  }
  return InsertBefore(handle, nullptr, std::move(node), trace);
}

ReturnStatus_t ListRetrieveFromIndex(ContainerHandle_t* handle, void** item, std::int32_t index) {
  // Turns off the usual entry line, because the next statement writes one with the index instead.
  const ContainerTrace trace({.source = kStyle.source, .entryFormat = nullptr}, __func__,
                             handle->name);
  trace.Write(ContainerTrace::Place::current(), TRACE_ENTRY, "TheContainerHandle =0x%x  index=%d",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle)), index);
  if (!Head(handle)) return RET_NULL_POINTER;
  if (index < 0) return trace.Fail(RET_INVALID_PARAM, kNegativeIndexMessage);
  // Folds "behind the tail" and "out of range" into null, since neither has an item. `*item` is
  // then left untouched.
  const ListNode_t* node = PositionAt(handle, index).value_or(nullptr);
  if (node) *item = node->item;
  return trace.Exit(node ? RET_SUCCESS : RET_FAILURE);
}

ReturnStatus_t ListRetrieveFromEnd(ContainerHandle_t* handle, void** item) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!Tail(handle)) return trace.Fail(RET_FAILURE, kEmptyListMessage);
  *item = Tail(handle)->item;
  return trace.Exit(RET_SUCCESS);
}

ReturnStatus_t ListDeleteAtIndex(ContainerHandle_t* handle, std::int32_t index) {
  if (!Head(handle)) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  // PositionAt would refuse a negative index too; the separate test gives it its own message.
  if (index < 0) return trace.Fail(RET_INVALID_PARAM, kNegativeIndexMessage);
  ListNode_t* node = PositionAt(handle, index).value_or(nullptr);
  return node ? Remove(handle, node, trace) : trace.Fail(RET_INVALID_PARAM, kInvalidIndexMessage);
}

ReturnStatus_t ListDeleteByData(ContainerHandle_t* handle, void* item) {
  // A plain list may be set up without a compare function, so the operations that search have to
  // check for one.
  if (!item || !handle->compareFn || !Head(handle)) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  ListNode_t* node = FindEqual(handle, item);
  return node ? Remove(handle, node, trace)
              : trace.Fail(RET_INVALID_PARAM, "\n Data could not be found. ");
}

ReturnStatus_t ListPop(ContainerHandle_t* handle, void** item) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!Tail(handle)) return trace.Fail(RET_FAILURE, kEmptyListMessage);
  *item = Tail(handle)->item;
  return Remove(handle, Tail(handle), trace);
}

// Swaps the item pointer in place, so the node keeps its index whatever the new item compares to.
ReturnStatus_t ListUpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!oldItem || !newItem) return trace.Fail(RET_NULL_POINTER, kNullItemMessage);
  if (!handle->compareFn) return trace.Fail(RET_NULL_POINTER, "\n Function POINTER not available.");
  ListNode_t* node = FindEqual(handle, oldItem);
  if (!node) return RET_INVALID_PARAM;
  node->item = newItem;
  return RET_SUCCESS;
}

ReturnStatus_t SortedListUpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!oldItem || !newItem) return trace.Fail(RET_NULL_POINTER, kNullItemMessage);
  // The new item may belong elsewhere in the order, so replacing the pointer in place, as
  // ListUpdateNode does, would not do.
  return DeleteThenInsert(handle, oldItem, newItem);
}

// Forgets existing nodes without freeing them, so it suits a new handle and not the emptying of a
// used one.
void MakeEmptyList(ContainerHandle_t* handle) {
  handle->head = handle->tail = nullptr;
  handle->operations = {
      .InsertAtIndex = LinkedListInsertAtIndex,
      .Insert = LinkedListPush,
      .RetrieveFromIndex = ListRetrieveFromIndex,
      .RetrieveFromEnd = ListRetrieveFromEnd,
      .DeleteAtIndex = ListDeleteAtIndex,
      .DeleteByData = ListDeleteByData,
      .Push = LinkedListPush,
      .Pop = ListPop,
      .UpdateNode = ListUpdateNode,
  };
}

}  // namespace

ReturnStatus_t LinkedListInit(ContainerHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  MakeEmptyList(handle);
  return trace.Exit(RET_SUCCESS);
}

ReturnStatus_t SortedLinkedListInit(ContainerHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, __func__, handle->name);
  if (!handle->compareFn || !handle->positionFn) {
    return trace.Fail(RET_NULL_POINTER, "\n Function pointer for comparison needed. ",
                      ContainerTrace::kRefusalFormat);
  }
  MakeEmptyList(handle);
  // An index chosen by the caller could break the order, so Operate has to find no operation here.
  // These changes must follow MakeEmptyList, which assigns the whole table.
  handle->operations.InsertAtIndex = nullptr;
  handle->operations.Insert = SortedLinkedListInsert;
  handle->operations.Push = SortedLinkedListPush;
  handle->operations.UpdateNode = SortedListUpdateNode;
  return trace.Exit(RET_SUCCESS);
}
