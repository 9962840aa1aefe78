// The source of time the director is handed: wall time in a window, exact 1/60 s steps headless.
#pragma once

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never decreases.
    virtual double now() = 0;
};

// Advances only when told to; the headless backend steps it by exactly one frame interval per frame.
class VirtualClock : public Clock {
public:
    double now() override { return t_; }
    void advance(double seconds) { t_ += seconds; }

private:
    double t_ = 0.0;
};

}  // namespace eng
