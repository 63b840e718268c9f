// The state dump of the script driver: model, shell and dialog state as JSON.
#pragma once

#include <cstdint>
#include <string>

namespace tempora {

std::string stateJson(std::uint64_t timeMs);

} // namespace tempora
