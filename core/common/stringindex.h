// A hash index from strings to ints: open addressing, keys viewed in storage that the owner
// keeps alive and unchanged. For the lexicon's lookups, which run for every distinct word.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velnor {

// The hash of a string: hashStep() for each byte from kHashSeed, then hashFinish(). Callers
// that already hashed a word while scanning it pass that hash on.
inline constexpr std::uint32_t kHashSeed = 5381;
inline std::uint32_t hashStep(std::uint32_t hash, unsigned char byte) { return (hash << 5) + hash + byte; }
inline std::uint32_t hashFinish(std::uint32_t hash) {
  hash ^= hash >> 15;
  hash *= 0x2C1B3C6Du;
  return hash ^ (hash >> 12);
}
inline std::uint32_t hashOf(std::string_view key) {
  std::uint32_t hash = kHashSeed;
  for (unsigned char c : key) hash = hashStep(hash, c);
  return hashFinish(hash);
}

class StringIndex {
 public:
  void clear() {
    m_slots.clear();
    m_used = 0;
  }

  // Sizes an empty index for the number of keys at once, so filling it never rehashes.
  void reserve(std::size_t keys) {
    if (m_used != 0) return;
    std::size_t size = 64;
    while (size < keys * 2 + 2) size *= 2;  // a power of two, for the mask
    if (size > m_slots.size()) m_slots.assign(size, Slot{});
  }

  // Adds the key with the value (not negative) unless the key is there already (the first
  // value stays).
  void insert(std::string_view key, int value) { insert(key, hashOf(key), value); }
  void insert(std::string_view key, std::uint32_t hash, int value) {
    if ((m_used + 1) * 2 > m_slots.size()) grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
      Slot& slot = m_slots[k];
      if (!slot.used()) {
        slot = {key, hash, value};
        ++m_used;
        return;
      }
      if (slot.hash == hash && slot.key == key) return;
    }
  }

  // The value of the key, or -1.
  int find(std::string_view key) const { return find(key, hashOf(key)); }
  int find(std::string_view key, std::uint32_t hash) const {
    if (m_slots.empty()) return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
      const Slot& slot = m_slots[k];
      if (!slot.used()) return -1;
      if (slot.hash == hash && slot.key == key) return slot.value;
    }
  }

 private:
  // The full hash is kept, so probing and growing compare and move keys without reading them.
  struct Slot {
    std::string_view key;
    std::uint32_t hash = 0;
    int value = -1;  // -1: an empty slot
    bool used() const { return value >= 0; }
  };
  void grow() {
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);  // a power of two, for the mask
    old.swap(m_slots);
    m_used = 0;
    for (const Slot& slot : old)
      if (slot.used()) insert(slot.key, slot.hash, slot.value);
  }
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

}  // namespace velnor
