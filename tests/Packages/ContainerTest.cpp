#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <random>

#include "AVLTree.h"
#include "ContainerTrace.h"
#include "LinkedLists.h"
#include "RBTree.h"
#include "TestContainer.h"
#include "TraceRecorder.h"

namespace {

using namespace testing;
using Items = std::vector<int*>;

// Each of these checks a structure's invariants and gathers its items in order.

void Walk(const ContainerHandle_t* list, Items& items) {
  const ListNode_t* previous = nullptr;
  for (auto* node = static_cast<const ListNode_t*>(list->head); node;
       previous = node, node = node->next) {
    EXPECT_EQ(node->previous, previous);
    items.push_back(static_cast<int*>(node->item));
  }
  EXPECT_EQ(list->tail, previous);
}

int WalkForBlackHeight(const RBTreeNode_t* node, const RBTreeNode_t* parent, Items& items) {
  if (node == &RBTreeNil) return 0;
  EXPECT_EQ(node->parent, parent);
  EXPECT_TRUE(node->colour == RB_BLACK || (parent != &RBTreeNil && parent->colour == RB_BLACK));
  const int left = WalkForBlackHeight(node->left, node, items);
  items.push_back(static_cast<int*>(node->item));
  EXPECT_EQ(WalkForBlackHeight(node->right, node, items), left);
  return left + (node->colour == RB_BLACK);
}

int WalkForHeight(const AVLTreeNode_t* node, Items& items) {
  if (!node) return 0;
  const int left = WalkForHeight(node->left, items);
  items.push_back(static_cast<int*>(node->item));
  const int right = WalkForHeight(node->right, items);
  EXPECT_LE(std::abs(left - right), 1);
  EXPECT_EQ(node->height, 1 + std::max(left, right));
  return node->height;
}

template <class Node>
void* FirstOnSearchPath(const Node* node, const Node* none, int value) {
  while (node != none && *static_cast<int*>(node->item) != value) {
    node = value < *static_cast<int*>(node->item) ? node->left : node->right;
  }
  return node == none ? nullptr : node->item;
}

// Applies random operations to a container and to a vector, and compares the two after each.
class Model {
 public:
  Model(std::uint32_t containerKind, const char* name)
      : kind(containerKind), container(kind, name) {}

  void Run(int steps) {
    for (int step = 0; step < steps && !Test::HasFailure(); ++step) {
      const bool growing = step / 300 % 2 == 0;
      Pick(10) < (growing ? 7 : 2) ? Grow() : Shrink();
      if (Pick(4) == 0) Update();
      Compare();
    }
  }

 private:
  bool IsList() const { return kind <= CONTAINER_SORTED_LIST; }
  int Size() const { return static_cast<int>(model.size()); }
  int Pick(int count) { return static_cast<int>(random() % count); }
  int* NewItem() { return &storage.emplace_back(Pick(12)); }

  Items::iterator PlaceFor(int* item) {
    if (kind == CONTAINER_LINKED_LIST) return model.end();
    return std::ranges::find_if(
        model, [&](int* stored) { return IsList() ? *stored >= *item : *stored > *item; });
  }

  Items::iterator Match(int value) {
    if (IsList()) return std::ranges::find_if(model, [&](int* stored) { return *stored == value; });
    return std::ranges::find(
        model,
        kind == CONTAINER_RB_TREE
            ? FirstOnSearchPath(static_cast<RBTreeNode_t*>(container->head), &RBTreeNil, value)
            : FirstOnSearchPath<AVLTreeNode_t>(static_cast<AVLTreeNode_t*>(container->head),
                                               nullptr, value));
  }

  // Runs an operation that must succeed exactly where `possible` says.
  static bool Agree(ReturnStatus_t status, bool possible) {
    EXPECT_EQ(status == RET_SUCCESS, possible);
    return possible;
  }

  void Grow() {
    int* item = NewItem();
    const int way = IsList() ? Pick(3) : 0;
    const int index = Pick(Size() + 3) - 1;
    if (way == 1) {
      const bool fits = kind == CONTAINER_LINKED_LIST || model.empty() || *item >= *model.back();
      if (Agree(Push(container, item), fits)) model.push_back(item);
    } else if (way == 2 && kind == CONTAINER_LINKED_LIST) {
      if (Agree(InsertAtIndex(container, item, index), index >= 0 && index <= Size()))
        model.insert(model.begin() + index, item);
    } else if (Agree(Insert(container, item), true)) {
      model.insert(PlaceFor(item), item);
    }
  }

  void Shrink() {
    const int way = IsList() ? Pick(3) : 0;
    const int index = Pick(Size() + 2) - 1;
    if (way == 0) {
      int value = Pick(13);
      const auto match = Match(value);
      if (Agree(DeleteByData(container, &value), match != model.end())) model.erase(match);
    } else if (way == 1) {
      if (Agree(DeleteAtIndex(container, index), index >= 0 && index < Size()))
        model.erase(model.begin() + index);
    } else if (void* item = nullptr; Agree(Pop(container, &item), !model.empty())) {
      EXPECT_EQ(item, model.back());
      model.pop_back();
    }
  }

  void Update() {
    int value = Pick(13);
    int* item = NewItem();
    const auto match = Match(value);
    if (!Agree(UpdateNode(container, &value, item), match != model.end())) return;
    const auto gap = model.erase(match);
    model.insert(kind == CONTAINER_LINKED_LIST ? gap : PlaceFor(item), item);
  }

  void Compare() {
    Items items;
    if (IsList()) Walk(container, items);
    if (kind == CONTAINER_RB_TREE)
      WalkForBlackHeight(static_cast<RBTreeNode_t*>(container->head), &RBTreeNil, items);
    if (kind == CONTAINER_AVL_TREE)
      WalkForHeight(static_cast<AVLTreeNode_t*>(container->head), items);
    ASSERT_EQ(items, model) << "kind " << kind;
    if (model.empty()) return;

    void* item = nullptr;
    const int index = Pick(Size());
    EXPECT_EQ(RetrieveFromIndex(container, &item, index), RET_SUCCESS);
    EXPECT_EQ(item, model[index]);
    EXPECT_EQ(RetrieveFromEnd(container, &item), RET_SUCCESS);
    EXPECT_EQ(item, model.back());
  }

  std::mt19937 random{20261226};
  std::deque<int> storage;
  Items model;
  const std::uint32_t kind;
  TestContainer container;
};

TEST(Containers, BehaveLikeAVectorUnderRandomOperations) {
  for (const std::uint32_t kind : kAllKinds) Model(kind, "Model").Run(6000);
}

TEST(Containers, ServeSeveralThreads) {
  const TestContainer shared(CONTAINER_AVL_TREE, "Shared");
  int item = 1;
  const auto work = [&](const char* ownTree) {
    Model(CONTAINER_RB_TREE, ownTree).Run(1200);
    for (int i = 0; i < 500; ++i) Insert(shared, &item);
  };
  auto other = std::async(std::launch::async, work, "First");
  work("Second");
  other.get();
  EXPECT_EQ(shared.Items().size(), 1000u);
  EXPECT_THAT(RBTreeNil, FieldsAre(nullptr, nullptr, nullptr, RB_BLACK, nullptr));
}

TEST(Containers, OfOneNameExcludeEachOther) {
  const TestContainer first(CONTAINER_LINKED_LIST, "Twin"), second(CONTAINER_LINKED_LIST, "Twin");
  os_lock_mutex(first->mutex);
  auto other = std::async(std::launch::async, [&] { return DeleteAtIndex(second, 0); });
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  os_unlock_mutex(first->mutex);
  EXPECT_EQ(other.get(), RET_NULL_POINTER);
}

TEST(Containers, EachKindRefusesWithItsOwnStatuses) {
  static int stored = 5, lower = 1;
  static void* out;
  using Handle = ContainerHandle_t*;
  const struct {
    const char* name;
    bool empty;
    ReturnStatus_t (*call)(Handle);
    int statusByKind[4];
  } cases[] = {
      {"index of empty",
       true,
       [](Handle c) { return RetrieveFromIndex(c, &out, 0); },
       {4, 4, 2, 4}},
      {"end of empty", true, [](Handle c) { return RetrieveFromEnd(c, &out); }, {5, 5, 1, 4}},
      {"pop empty", true, [](Handle c) { return Pop(c, &out); }, {5, 5, 5, 5}},
      {"delete index of empty", true, [](Handle c) { return DeleteAtIndex(c, -1); }, {4, 4, 5, 5}},
      {"delete from empty", true, [](Handle c) { return DeleteByData(c, &lower); }, {4, 4, 5, 4}},
      {"update in empty",
       true,
       [](Handle c) { return UpdateNode(c, &lower, &lower); },
       {2, 4, 5, 4}},
      {"negative index",
       false,
       [](Handle c) { return RetrieveFromIndex(c, &out, -1); },
       {2, 2, 2, 2}},
      {"index beyond", false, [](Handle c) { return RetrieveFromIndex(c, &out, 1); }, {5, 5, 2, 2}},
      {"insert beyond", false, [](Handle c) { return InsertAtIndex(c, &lower, 2); }, {2, 5, 5, 5}},
      {"delete beyond", false, [](Handle c) { return DeleteAtIndex(c, 1); }, {2, 2, 5, 5}},
      {"delete missing", false, [](Handle c) { return DeleteByData(c, &lower); }, {2, 2, 5, 2}},
      {"insert null", false, [](Handle c) { return Insert(c, nullptr); }, {4, 4, 4, 4}},
      {"push null", false, [](Handle c) { return Push(c, nullptr); }, {4, 4, 5, 5}},
      {"update to null",
       false,
       [](Handle c) { return UpdateNode(c, &stored, nullptr); },
       {4, 4, 4, 4}},
      {"index into null",
       false,
       [](Handle c) { return RetrieveFromIndex(c, nullptr, 0); },
       {4, 4, 4, 4}},
      {"end into null", false, [](Handle c) { return RetrieveFromEnd(c, nullptr); }, {4, 4, 4, 4}},
      {"pop into null", false, [](Handle c) { return Pop(c, nullptr); }, {4, 4, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(nullptr), RET_NULL_POINTER);
    EXPECT_EQ(c.call(TestContainer(7)), RET_FAILURE);
    for (const std::uint32_t kind : kAllKinds) {
      const TestContainer container(kind);
      if (!c.empty) Insert(container, &stored);
      out = &lower;
      EXPECT_EQ(c.call(container), c.statusByKind[kind]) << "kind " << kind;
      EXPECT_EQ(out, c.statusByKind[kind] == RET_SUCCESS ? nullptr : &lower);
      EXPECT_EQ(container.Items(), c.empty ? Items{} : Items{&stored});
    }
  }
}

TEST(Containers, InitChoosesTheFunctionsOrRefuses) {
  LibVersion_t version;
  GetContainerLibVersion(&version);
  EXPECT_STREQ(version.revision, "");

  ContainerHandle_t* handle = nullptr;
  for (const std::uint32_t kind : {CONTAINER_SORTED_LIST, CONTAINER_RB_TREE, CONTAINER_AVL_TREE}) {
    ContainerParams_t params{"Test", kind, DATA_TYPE_CUSTOM, 0, nullptr, nullptr};
    EXPECT_EQ(InitContainer(&params, &handle), RET_FAILURE);
  }
  ContainerParams_t params{"Test", CONTAINER_SORTED_LIST, DATA_TYPE_FLOAT, 1, CompareInt, nullptr};
  EXPECT_EQ(InitContainer(&params, &handle), RET_FAILURE);
  EXPECT_EQ(InitContainer(&params, nullptr), RET_NULL_POINTER);
  EXPECT_EQ(InitContainer(nullptr, &handle), RET_NULL_POINTER);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(params.compareFn, &CompareFloat);

  GetContainerLibVersion(&version);
  EXPECT_EQ(std::memcmp(&version,
                        "04\0"
                        "02\0"
                        "00\0\0\0"
                        "1037",
                        sizeof version),
            0);

  const float one = 1, notANumber = NAN;
  EXPECT_EQ(CompareFloat(&one, &notANumber), -1);
  EXPECT_EQ(CompareFloat(&notANumber, &one), -1);
  EXPECT_EQ(CompareChar("\x80", "a"), -1);
  EXPECT_EQ(CompareString("az", "aa"), 1);
}

TEST(Containers, WouldTraceEntryErrorAndExit) {
  const TestContainer tree(CONTAINER_RB_TREE, "T"), list(CONTAINER_LINKED_LIST, "L");
  containerTraceHandle = TraceRecorder::Handle();
  void* item = nullptr;
  Pop(tree, &item);
  EXPECT_THAT(TraceRecorder::Take(),
              ElementsAre("\n( List Name: T) Entered Function Pop", "\n Pop Function failed. ",
                          "\n( List Name: T) return status : 0x5"));
  Pop(list, &item);
  EXPECT_THAT(TraceRecorder::Take(),
              ElementsAre(_, "\n(List Name: L) Entered Function ListPop", "\n Empty List. ",
                          "\n(List Name: L) return status : 0x5", _));
  containerTraceHandle = nullptr;
}

}  // namespace
