#include "platform/AntLibrary.h"

#include "platform/AntSerialLibrary.h"
#include "platform/AntSimulatedStick.h"
#include "platform/AntUsbTransport.h"

IAntLibrary& AntLibrary()
{
    if (CAntSimulatedStick* simulated = CAntSimulatedStick::FromEnvironment())
    {
        static CAntSerialLibrary library(*simulated);
        return library;
    }
    static CAntUsbTransport usb;
    static CAntSerialLibrary library(usb);
    return library;
}
