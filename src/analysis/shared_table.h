#pragma once
// The transposition table that the analysis solver and the analysis engine
// share among their threads without a lock. Each position has a bucket of
// kBucketSlots slots; a slot is three words: the data (bounds, move and the
// like, laid out by the table's packing) and the two halves of the position,
// each xored with the data. Threads read and write the words one at a time,
// so a slot torn between two writers fails the key check and reads as empty.
//
// A table is parameterised by
//  - its Packing: `Entry`, what a hit returns, and
//      static uint64_t Pack(const Entry&);  // never 0 for a stored entry
//      static Entry Unpack(uint64_t data);
//  - its Replacement: which slot a store takes,
//      // The position is stored already as `stored`: false keeps that and
//      // writes nothing, true writes `incoming` (which it may change) over it.
//      static bool Merge(const Entry& stored, Entry& incoming);
//      // The position is not stored: the slot `incoming` takes, after the
//      // policy has moved what it keeps within the bucket.
//      static int Slot(TableSlot* bucket, const Entry& incoming);
//  - its Allocator of slots.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/bitboard.h"

namespace orv::analysis {

struct TableSlot {
  uint64_t ownKey = 0;  // own ^ data
  uint64_t oppKey = 0;  // opp ^ data
  uint64_t data = 0;
};

constexpr int kBucketSlots = 2;

template <class Packing, class Replacement, class Allocator = std::allocator<TableSlot>>
struct SharedTable {
  using Entry = typename Packing::Entry;
  std::vector<TableSlot, Allocator> slots;  // buckets of kBucketSlots side by side
};

// The words of a slot are read and written as relaxed atomics: plain loads
// and stores, and no data race between threads.
inline uint64_t LoadWord(const uint64_t& w) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(w)).load(std::memory_order_relaxed);
}
inline void StoreWord(uint64_t& w, uint64_t v) {
  std::atomic_ref<uint64_t>(w).store(v, std::memory_order_relaxed);
}

// Writes the position with data `d` into the slot.
inline void WriteSlot(TableSlot& slot, Bits own, Bits opp, uint64_t d) {
  StoreWord(slot.data, d);
  StoreWord(slot.ownKey, own ^ d);
  StoreWord(slot.oppKey, opp ^ d);
}

// Copies a slot word by word (a replacement policy moving an entry it keeps).
inline void CopySlot(const TableSlot& from, TableSlot& to) {
  StoreWord(to.data, LoadWord(from.data));
  StoreWord(to.ownKey, LoadWord(from.ownKey));
  StoreWord(to.oppKey, LoadWord(from.oppKey));
}

// Sizes the table to about `bytes` (at least one bucket) and clears it.
template <class P, class R, class A>
void InitTable(SharedTable<P, R, A>& table, size_t bytes) {
  const size_t buckets = std::max<size_t>(1, bytes / (sizeof(TableSlot) * kBucketSlots));
  table.slots.assign(buckets * kBucketSlots, TableSlot{});
}

template <class P, class R, class A>
void ClearTable(SharedTable<P, R, A>& table) {
  std::fill(table.slots.begin(), table.slots.end(), TableSlot{});
}

template <class P, class R, class A>
inline TableSlot* BucketOf(SharedTable<P, R, A>& table, Bits own, Bits opp) {
  return table.slots.data() +
         kBucketSlots * BucketIndex(own, opp, table.slots.size() / kBucketSlots);
}
template <class P, class R, class A>
inline const TableSlot* BucketOf(const SharedTable<P, R, A>& table, Bits own, Bits opp) {
  return BucketOf(const_cast<SharedTable<P, R, A>&>(table), own, opp);
}

// Asks for the position's bucket ahead of its probe: both its ends, since a
// bucket may straddle two cache lines.
template <class P, class R, class A>
inline void PrefetchBucket(const SharedTable<P, R, A>& table, Bits own, Bits opp) {
  const TableSlot* bucket = BucketOf(table, own, opp);
  __builtin_prefetch(bucket);
  __builtin_prefetch(reinterpret_cast<const char*>(bucket + kBucketSlots) - 1);
}

// The slot of the bucket holding the position (its data in `d`), or -1.
inline int FindSlot(const TableSlot* bucket, Bits own, Bits opp, uint64_t& d) {
  for (int i = 0; i < kBucketSlots; ++i) {
    d = LoadWord(bucket[i].data);
    if ((LoadWord(bucket[i].ownKey) ^ d) == own && (LoadWord(bucket[i].oppKey) ^ d) == opp)
      return i;
  }
  return -1;
}

// Whether the table holds the position; its entry in `entry` if so.
template <class P, class R, class A>
inline bool FindEntry(const SharedTable<P, R, A>& table, Bits own, Bits opp,
                      typename P::Entry& entry) {
  uint64_t d;
  if (FindSlot(BucketOf(table, own, opp), own, opp, d) < 0) return false;
  entry = P::Unpack(d);
  return true;
}

// Stores the position's entry where the replacement policy puts it. Between
// threads a store may be lost, never a slot read as another position's.
template <class P, class R, class A>
void StoreEntry(SharedTable<P, R, A>& table, Bits own, Bits opp, typename P::Entry entry) {
  TableSlot* bucket = BucketOf(table, own, opp);
  uint64_t d;
  int slot = FindSlot(bucket, own, opp, d);
  if (slot >= 0) {
    if (!R::Merge(P::Unpack(d), entry)) return;
  } else {
    slot = R::Slot(bucket, entry);
  }
  WriteSlot(bucket[slot], own, opp, P::Pack(entry));
}

}  // namespace orv::analysis
