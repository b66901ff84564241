#pragma once

#include "alarm.h"

// An alarm that never rings: the session's token refresh waits for ever, so a test's
// account stays as the test set it.
class IdleAlarm final : public Alarm {
public:
    void arm(std::chrono::milliseconds) override { }
};
