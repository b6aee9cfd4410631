#pragma once
// Chooses which simulated recorders are plugged in for the life of the object and
// puts the user's own choice back afterwards.
#include "platform/usb/SimulatedUsbBackend.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class CScopedSimulatedUsb
{
public:
    CScopedSimulatedUsb()
    {
        if (const char* old = std::getenv(SIMULATED_USB_VARIABLE))
        {
            m_had = true;
            m_old = old;
        }
    }
    explicit CScopedSimulatedUsb(const std::string& text) : CScopedSimulatedUsb() { Plug(text); }
    ~CScopedSimulatedUsb()
    {
        if (m_had)
            setenv(SIMULATED_USB_VARIABLE, m_old.c_str(), 1);
        else
            unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }
    CScopedSimulatedUsb(const CScopedSimulatedUsb&) = delete;
    CScopedSimulatedUsb& operator=(const CScopedSimulatedUsb&) = delete;

    // Plugs in the recorders the text names (the variable's own syntax); returns the
    // back end that discovery will see, null when the text names none.
    std::shared_ptr<CSimulatedUsbBackend> Plug(const std::string& text)
    {
        setenv(SIMULATED_USB_VARIABLE, text.c_str(), 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        auto backend = CSimulatedUsbRegistry::Instance().CurrentBackend();
        m_recorders = backend ? backend->GetRecorders() : std::vector<std::shared_ptr<CSimulatedUsbRecorder>>{};
        return backend;
    }

    // No simulated recorder: discovery goes to the real back end.
    void Unplug()
    {
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        m_recorders.clear();
    }

    const std::vector<std::shared_ptr<CSimulatedUsbRecorder>>& Recorders() const { return m_recorders; }

private:
    bool m_had = false;
    std::string m_old;
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;
};
