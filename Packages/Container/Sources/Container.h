// Four kinds of container behind one handle. They hold the caller's item pointers and never copy or
// free an item. Each operation runs under a mutex named after the container, which containers of
// the same name share, across processes too.
#pragma once

#include <cstdint>

#include "LibVersion.h"
#include "ReturnStatus.h"

enum ContainerKind_t : std::uint32_t {
  CONTAINER_LINKED_LIST = 0,
  CONTAINER_SORTED_LIST = 1,
  CONTAINER_RB_TREE = 2,
  CONTAINER_AVL_TREE = 3,
};

// What an item points to. All but the last bring their own compare function.
enum ContainerDataType_t : std::uint32_t {
  DATA_TYPE_INT = 0,
  DATA_TYPE_CHAR = 1,
  DATA_TYPE_FLOAT = 2,
  DATA_TYPE_STRING = 3,
  DATA_TYPE_CUSTOM = 4,
};

struct ContainerHandle_t;
struct OsMutex;

// Below 0 where the caller's item sorts before the stored one.
using ContainerCompareFn = std::int32_t (*)(const void* callerItem, const void* storedItem);
// The index at which a sorted list takes a new item.
using ContainerPositionFn = std::int32_t (*)(ContainerHandle_t* handle, const void* item);

struct ContainerParams_t {
  char name[128];
  std::uint32_t kind;
  std::uint32_t dataType;
  std::uint32_t positionFlag;  // 0 selects FindSortedPosition
  ContainerCompareFn compareFn;
  ContainerPositionFn positionFn;
};

// A back end's operations; null where its kind has none.
struct ContainerOperations_t {
  ReturnStatus_t (*InsertAtIndex)(ContainerHandle_t*, void* item, std::int32_t index) = nullptr;
  ReturnStatus_t (*Insert)(ContainerHandle_t*, void* item) = nullptr;
  ReturnStatus_t (*RetrieveFromIndex)(ContainerHandle_t*, void** item,
                                      std::int32_t index) = nullptr;
  ReturnStatus_t (*RetrieveFromEnd)(ContainerHandle_t*, void** item) = nullptr;
  ReturnStatus_t (*DeleteAtIndex)(ContainerHandle_t*, std::int32_t index) = nullptr;
  ReturnStatus_t (*DeleteByData)(ContainerHandle_t*, void* item) = nullptr;
  ReturnStatus_t (*Push)(ContainerHandle_t*, void* item) = nullptr;
  ReturnStatus_t (*Pop)(ContainerHandle_t*, void** item) = nullptr;
  ReturnStatus_t (*UpdateNode)(ContainerHandle_t*, void* oldItem, void* newItem) = nullptr;
};

struct ContainerHandle_t {
  char name[128];
  void* head;  // first node or root; guarded by mutex
  void* tail;  // last node of a list; guarded by mutex
  std::uint32_t kind;
  std::uint32_t dataType;
  std::uint32_t positionFlag;
  ContainerCompareFn compareFn;
  ContainerPositionFn positionFn;
  ContainerOperations_t operations;
  OsMutex* mutex;
};

// Writes the compare and position functions that it chose back into `params`. An unknown kind gives
// a container without operations.
ReturnStatus_t InitContainer(ContainerParams_t* params, ContainerHandle_t** handle);

// Releases the handle alone, so empty the container first. Must not overlap an operation.
ReturnStatus_t UnInitContainer(ContainerHandle_t* handle);

// A null handle or out pointer gives RET_NULL_POINTER, an operation that the kind lacks
// RET_FAILURE. The back ends' headers list their own statuses. A refusal changes nothing, with one
// exception: where UpdateNode of a sorted kind cannot insert the new item, the old one stays
// removed.
ReturnStatus_t InsertAtIndex(ContainerHandle_t* handle, void* item, std::int32_t index);
ReturnStatus_t Insert(ContainerHandle_t* handle, void* item);
ReturnStatus_t RetrieveFromIndex(ContainerHandle_t* handle, void** item, std::int32_t index);
ReturnStatus_t RetrieveFromEnd(ContainerHandle_t* handle, void** item);
ReturnStatus_t DeleteAtIndex(ContainerHandle_t* handle, std::int32_t index);
ReturnStatus_t DeleteByData(ContainerHandle_t* handle, void* item);
ReturnStatus_t Push(ContainerHandle_t* handle, void* item);
ReturnStatus_t Pop(ContainerHandle_t* handle, void** item);
ReturnStatus_t UpdateNode(ContainerHandle_t* handle, void* oldItem, void* newItem);

ReturnStatus_t GetContainerLibVersion(LibVersion_t* version);

// Each gives -1, 0 or 1; a not-a-number on either side gives -1.
std::int32_t CompareInt(const void* callerItem, const void* storedItem);
std::int32_t CompareChar(const void* callerItem, const void* storedItem);
std::int32_t CompareFloat(const void* callerItem, const void* storedItem);
std::int32_t CompareString(const void* callerItem, const void* storedItem);

// For lists: the index in front of the first item that does not sort before the new one.
std::int32_t FindSortedPosition(ContainerHandle_t* handle, const void* item);
