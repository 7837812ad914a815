/*
 * Puts one set of public functions in front of the back ends. InitContainer chooses the compare
 * and position functions, lets the back end for the kind fill handle->operations, and opens the
 * mutex. The item operations then go through Operate, which looks up the slot, checks the
 * arguments, takes the mutex and calls the back end. UnInitContainer closes the mutex and frees
 * the handle, so it comes last.
 */
#include "Container.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "AVLTree.h"
#include "ContainerTrace.h"
#include "LinkedLists.h"
#include "OsLayer.h"
#include "RBTree.h"

namespace {

using Place = ContainerTrace::Place;

constexpr ContainerTrace::Style kStyle = {"Container", "\n( List Name: %s) Entered Function %s",
                                          "\n( List Name: %s) return status : 0x%x"};

// Indexed by data type, and by kind.
constexpr ContainerCompareFn kCompareFunctions[] = {CompareInt, CompareChar, CompareFloat,
                                                    CompareString};
// InitContainer uses the lengths of both tables as range checks, so an entry's place must equal
// its enum value: CONTAINER_RB_TREE is 2 and picks RBTreeInit.
constexpr ReturnStatus_t (*kInitFunctions[])(ContainerHandle_t*) = {
    LinkedListInit, SortedLinkedListInit, RBTreeInit, AVLTreeInit};

PackageVersion packageVersion;

// Compares instead of subtracting, because the difference of two distant integers, such as the
// lowest one and 1, would overflow.
template <class Value>
std::int32_t Compare(const void* callerItem, const void* storedItem) {
  const Value a = *static_cast<const Value*>(callerItem);
  const Value b = *static_cast<const Value*>(storedItem);
  return a > b ? 1 : a == b ? 0 : -1;
}

// Tells out pointers from other arguments by type. A null `void*` item passes, and the back end
// decides about it.
template <class Arg>
bool IsNullOutPointer(Arg arg) {
  if constexpr (std::is_same_v<Arg, void**>) return !arg;
  return false;
}

// The shared path of the item operations. The slot is a member pointer, so its type also fixes
// which arguments the back end receives. A missing operation is reported before a null out
// pointer: Pop on a tree gives RET_FAILURE even if `item` is null.
template <class Slot, class... Args>
ReturnStatus_t Operate(const char* name, Slot ContainerOperations_t::*slot,
                       ContainerHandle_t* handle, Args... args) {
  if (!handle) return RET_NULL_POINTER;
  const ContainerTrace trace(kStyle, name, handle->name);
  const Slot operation = handle->operations.*slot;
  if (!operation) {
    trace.Write(Place::current(), TRACE_ERROR, "\n %s Function failed. ", name);
    return trace.Exit(RET_FAILURE);
  }
  if ((IsNullOutPointer(args) || ...)) return trace.Exit(RET_NULL_POINTER);

  os_lock_mutex(handle->mutex);
  // Owns the locked state, not the mutex: its deleter unlocks on return, after the back end has
  // finished. Compare and position functions therefore run with the mutex held.
  const std::unique_ptr<OsMutex, decltype(&os_unlock_mutex)> lock(handle->mutex, os_unlock_mutex);
  return trace.Exit(operation(handle, args...));
}

}  // namespace

ReturnStatus_t InitContainer(ContainerParams_t* params, ContainerHandle_t** handle) {
  packageVersion.Write();
  const ContainerTrace trace(kStyle, __func__, params ? params->name : "");
  // The default argument is evaluated at the call, so the trace lines carry the line of the
  // refusal and not of this lambda.
  const auto refuse = [&](const char* message, Place place = Place::current()) {
    trace.Write(place, TRACE_ERROR, "%s", message);
    trace.Write(place, TRACE_EXIT, "\n return status : 0x%x", RET_NULL_POINTER);
    return RET_NULL_POINTER;
  };
  if (!params) return refuse("\n Memory not allocated for container params handle. ");
  if (!handle) return RET_NULL_POINTER;

  // A built-in type, 0 to 3, replaces a compare function the caller has set. From 4 upwards the
  // caller's own is kept, and may be null.
  if (params->dataType < std::size(kCompareFunctions))
    params->compareFn = kCompareFunctions[params->dataType];
  if (params->positionFlag == 0) params->positionFn = FindSortedPosition;

  auto created = os_new<ContainerHandle_t>();
  if (!created) return refuse("\n ContainerHandle_t is NULL. ");
  // Copies at most 127 characters of the 128-byte name.
  os_strncpy(created->name, params->name, sizeof created->name - 1);
  created->kind = params->kind;
  created->dataType = params->dataType;
  created->positionFlag = params->positionFlag;
  created->compareFn = params->compareFn;
  created->positionFn = params->positionFn;

  // Checks the kind before it indexes the table. The functions were copied into the handle above
  // because the back ends' init functions test them there.
  const bool hasBackEnd = created->kind < std::size(kInitFunctions);
  if (hasBackEnd && kInitFunctions[created->kind](created.get()) != RET_SUCCESS) return RET_FAILURE;
  // Opened last, so a back end that refuses leaves no mutex to close. Until release() below, an
  // early return frees the handle and leaves the caller's pointer untouched.
  created->mutex = os_open_mutex(created->name);
  if (!created->mutex) return RET_FAILURE;

  *handle = created.release();
  return trace.Exit(RET_SUCCESS);
}

ReturnStatus_t UnInitContainer(ContainerHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  // Frees the handle on return, after the mutex is closed and the exit line has read the name.
  const OsPtr<ContainerHandle_t> owned(handle);
  const ContainerTrace trace(kStyle, __func__, handle->name);
  os_close_mutex(handle->mutex);
  return trace.Exit(RET_SUCCESS);
}

ReturnStatus_t InsertAtIndex(ContainerHandle_t* handle, void* item, std::int32_t index) {
  return Operate(__func__, &ContainerOperations_t::InsertAtIndex, handle, item, index);
}

ReturnStatus_t Insert(ContainerHandle_t* handle, void* item) {
  return Operate(__func__, &ContainerOperations_t::Insert, handle, item);
}

ReturnStatus_t RetrieveFromIndex(ContainerHandle_t* handle, void** item, std::int32_t index) {
  return Operate(__func__, &ContainerOperations_t::RetrieveFromIndex, handle, item, index);
}

ReturnStatus_t RetrieveFromEnd(ContainerHandle_t* handle, void** item) {
  return Operate(__func__, &ContainerOperations_t::RetrieveFromEnd, handle, item);
}

ReturnStatus_t DeleteAtIndex(ContainerHandle_t* handle, std::int32_t index) {
  return Operate(__func__, &ContainerOperations_t::DeleteAtIndex, handle, index);
}

ReturnStatus_t DeleteByData(ContainerHandle_t* handle, void* item) {
  return Operate(__func__, &ContainerOperations_t::DeleteByData, handle, item);
}

ReturnStatus_t Push(ContainerHandle_t* handle, void* item) {
  return Operate(__func__, &ContainerOperations_t::Push, handle, item);
}

ReturnStatus_t Pop(ContainerHandle_t* handle, void** item) {
  return Operate(__func__, &ContainerOperations_t::Pop, handle, item);
}

ReturnStatus_t UpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem) {
  return Operate(__func__, &ContainerOperations_t::UpdateNode, handle, oldItem, newItem);
}

ReturnStatus_t GetContainerLibVersion(LibVersion_t* version) {
  // There is no container here and so no name for a ContainerTrace, hence the direct calls.
  DebugTrace(containerTraceHandle, kStyle.source, __func__, __LINE__, TRACE_ENTRY, __func__);
  const ReturnStatus_t status = packageVersion.CopyTo(version);
  DebugTrace(containerTraceHandle, kStyle.source, __func__, __LINE__, TRACE_EXIT, __func__);
  return status;
}

std::int32_t CompareInt(const void* callerItem, const void* storedItem) {
  return Compare<std::int32_t>(callerItem, storedItem);
}

// Reads the byte as signed whatever the platform's plain char is, so 0xE9 counts as -23 and sorts
// before 'A'.
std::int32_t CompareChar(const void* callerItem, const void* storedItem) {
  return Compare<signed char>(callerItem, storedItem);
}

std::int32_t CompareFloat(const void* callerItem, const void* storedItem) {
  return Compare<float>(callerItem, storedItem);
}

std::int32_t CompareString(const void* callerItem, const void* storedItem) {
  return std::clamp(
      os_strcmp(static_cast<const char*>(callerItem), static_cast<const char*>(storedItem)), -1, 1);
}

// Takes no lock of its own, since the sorted insert calls it with the mutex held. In 10, 20, 20,
// 30 a new 20 gets index 1 and a new 40 gets index 4, the place behind the tail.
std::int32_t FindSortedPosition(ContainerHandle_t* handle, const void* item) {
  std::int32_t position = 0;
  for (auto* node = static_cast<const ListNode_t*>(handle->head);
       node && handle->compareFn(item, node->item) > 0; node = node->next) {
    ++position;
  }
  return position;
}
