// The string store's full consistency walker, for tests and for looking at a
// store that raised 242. It reads every arena, free list, handle table and
// pool block through bounds-checked reads and changes nothing.
//
// What it holds the store to:
//  - the pool's blocks tile it from its start to its top, each header and
//    trailer agreeing, no two free blocks side by side, none free at the top;
//    its free list is exactly the free blocks, next->prev == self both ways;
//    every block in use is exactly one arena or one table after the first;
//  - table k of the chain covers the entriesPerTable handles from
//    k x entriesPerTable (from 2048k with 32 KB arenas); its free list is
//    exactly its free entries (each naming its own handle), entry 0 of the
//    first table is zero;
//  - each arena has its sentinel, blocks that cover it with no gaps, head tag
//    equal to trail tag, no two free blocks side by side, a free list that is
//    exactly its free blocks with next->prev == self both ways;
//  - each in-use entry names an in-use block large enough for it in an arena
//    of the chain, and that block's owner word names the entry's handle back.
#pragma once

#include <string>

#include "strings/stringStore.h"

namespace daycount {

// An empty text when the store is sound, else a description of the first
// violation found.
std::string checkStringStore(const StringStore& store);

}  // namespace daycount
