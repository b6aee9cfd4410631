/*
 * Defines the output channel's destructor, which leaves closing any buffer file to the base
 * destructor.
 */
#include "channels/DacDataChannel.h"

CDacDataChannel::~CDacDataChannel() = default;
