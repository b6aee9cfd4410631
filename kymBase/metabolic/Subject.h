#pragma once
// The subject of the current experiment. Only what the document needs now:
// the record itself and its reset; the subject's data come with the
// metabolic protocols.
#include <atomic>

class CSubject
{
public:
    CSubject() { Reset(); }
    virtual ~CSubject() = default;

    // Clears the record.
    void Reset() {}
};

// The document's subject, published at the end of the document's start-up
// (null before); read by device drivers.
extern std::atomic<CSubject*> g_current_subject;
