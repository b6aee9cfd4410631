/*
 * Sleeps the calling thread for the whole pause unless a transport overrides it.
 */
#include "platform/AntTransport.h"

#include <chrono>
#include <thread>

void IAntTransport::Nap(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
