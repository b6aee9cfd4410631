#include "platform/serial/SerialThread.h"

#include "platform/serial/Serial.h"

CSerialThread::CSerialThread(CSerial& serial) : wxThread(wxTHREAD_JOINABLE), m_serial(serial)
{
}

wxThread::ExitCode CSerialThread::Entry()
{
    m_running.store(true, std::memory_order_release);
    m_serial.ReaderLoop();
    m_running.store(false, std::memory_order_release);
    return nullptr;
}
