#include "gamelink/globals.h"

namespace ravelin {

std::atomic<int32_t> GamePid{0};
std::atomic<int32_t> RunFlag{0};

}  // namespace ravelin
