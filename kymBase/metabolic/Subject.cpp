#include "metabolic/Subject.h"

std::atomic<CSubject*> g_current_subject{nullptr};
