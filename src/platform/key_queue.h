// The keyboard queue: backends push key presses in PC codes, pollKey takes the oldest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tempora {

constexpr std::size_t KeyQueueCapacity = 256; // a flood beyond this is dropped

struct PcKey {
    std::uint8_t charCode;
    std::uint8_t scanCode;
};

// Returns false (and drops the key) when the queue is full.
bool pushKey(PcKey key);
bool popKey(PcKey& key);
bool keyQueueEmpty();
std::size_t keyQueueSize();
void clearKeyQueue();

} // namespace tempora
