/*
 * Defines only the virtual destructor; the class's other members are inline.
 */
#include "channels/DinDataChannel.h"

CDinDataChannel::~CDinDataChannel() = default;
