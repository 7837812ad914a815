// The two list back ends. Callers can rely on these statuses, uneven as they are:
//
//                       empty list        index or item not there
//   RetrieveFromIndex   RET_NULL_POINTER  RET_FAILURE (RET_INVALID_PARAM for a negative index)
//   RetrieveFromEnd     RET_FAILURE
//   Pop                 RET_FAILURE
//   DeleteAtIndex       RET_NULL_POINTER  RET_INVALID_PARAM
//   DeleteByData        RET_NULL_POINTER  RET_INVALID_PARAM
//
// Of equal items, deletion and update take the one nearest the head. A sorted list inserts in front
// of equal items, and refuses a Push that would break its order with RET_INVALID_PARAM.
#pragma once

#include "Container.h"

struct ListNode_t {
  void* item;
  ListNode_t* previous;
  ListNode_t* next;
};

ReturnStatus_t LinkedListInit(ContainerHandle_t* handle);
ReturnStatus_t SortedLinkedListInit(ContainerHandle_t* handle);
