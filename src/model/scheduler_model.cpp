// STUB: replaced by the model implementation.
#include "scheduler_model.h"

namespace tempora {
SchedulerModel model{};
void resetSchedulerModel() {}
void rebuildAsyncLists() {}
void addToSyncReady(std::int16_t) {}
void removeFromSyncReady(std::int16_t) {}
void addToSyncSleep(std::int16_t) {}
void removeFromSyncSleep(std::int16_t) {}
void addToAsyncSleep(std::int16_t) {}
void enqueueAsync0(std::int16_t) {}
void dequeueAsync0() {}
void enqueueAsync1(std::int16_t) {}
void dequeueAsync1() {}
char processCharacter(std::int16_t p) { return p >= 10 ? '0' : static_cast<char>(p + 48); }
std::int16_t processNumber(char c) { return c == '0' ? 10 : static_cast<std::int16_t>(c - 48); }
} // namespace tempora
