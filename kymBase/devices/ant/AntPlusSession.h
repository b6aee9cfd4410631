#pragma once
// The one ANT library instance that the three ANT+ devices share. Each device
// that opens its channel takes a hold on the stick; the first hold opens it
// (at the device's port, or the port after it), later ones share it, and the
// stick is closed when the last hold is let go, so that one device's open or
// stop never silences another's channel. The first open of the run resets the
// stick and gives it a second.
//
// Threads: holds are taken and let go on the GUI thread, and on the
// acquisition worker between sweeps; a short lock orders them.
#include <mutex>

#include "platform/AntLibrary.h"

class CAntPlusSession
{
public:
    // The process's session, over the process's library.
    static CAntPlusSession& Instance();

    IAntLibrary& Library();
    // Tests: another library (null: the process's), with the holds and the
    // first open of the run forgotten.
    void UseLibrary(IAntLibrary* library);

    // Takes a hold: true when the stick is open (opened now, at port or port
    // + 1, or already open); false when no stick answered.
    bool Acquire(int port);
    // Lets a hold go; the last one closes the stick.
    void Release();
    // Whether a stick answers at port: tried and closed again while nobody
    // holds the stick; while it is held, only its own port answers, and the
    // holders' channels go on receiving.
    bool Probe(int port);

    int GetHolds() const;
    // The USB device number the stick was opened at; -1 while closed.
    int GetOpenPort() const;

private:
    mutable std::mutex m_mutex;
    IAntLibrary* m_library = nullptr;
    int m_holds = 0;
    int m_open_port = -1;
    bool m_first_open_done = false;
};
