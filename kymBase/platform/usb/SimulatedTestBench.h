#pragma once
// What is plugged into a simulated recorder's inputs for its hardware test:
// nothing (the recorder's own signal), grounding plugs, or the test cable.
// By default it follows the user's answers to the test's prompts ("connect
// the grounding plugs", "connect the test cable": a Yes puts them in, the end
// of the test takes them out), so that a user who follows the prompts sees
// the test pass. The entry option inputs=signal|grounded|cable fixes it
// instead; inputs=signal shows the test failing on the recorder's own signal.
//
// Not locked: the recorder that holds it uses it under its own lock.
#include "platform/usb/UsbBackend.h"

#include <string>

class CSimulatedTestBench
{
public:
    EUsbTestConnection Get() const { return m_connection; }
    bool IsFollowing() const { return m_follow; }
    // What the user connected, when the bench follows the prompts.
    void Follow(EUsbTestConnection connection)
    {
        if (m_follow)
            m_connection = connection;
    }
    // Stays as given whatever the prompts.
    void Fix(EUsbTestConnection connection)
    {
        m_follow = false;
        m_connection = connection;
    }
    // The entry option's text: "follow", "signal", "grounded" or "cable";
    // false (and no change) for any other.
    bool SetFromOption(const std::string& text)
    {
        if (text == "follow")
        {
            m_follow = true;
            m_connection = EUsbTestConnection::None;
        }
        else if (text == "signal")
            Fix(EUsbTestConnection::None);
        else if (text == "grounded")
            Fix(EUsbTestConnection::InputsGrounded);
        else if (text == "cable")
            Fix(EUsbTestConnection::TestCable);
        else
            return false;
        return true;
    }

private:
    bool m_follow = true;
    EUsbTestConnection m_connection = EUsbTestConnection::None;
};
