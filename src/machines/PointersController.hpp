// The control code of the hold buttons: each button stores one code, the actuators read it.
#pragma once

#include "engine/class_value.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class PointersController : public rs::Script {
public:
    /// The held motion: 0 none, 1 to 14 one motion each (see the methods below).
    static inline rs::ClassValue<int> counter{0};

    void start() override;

    /// 0: stop every motion (every hold button's release).
    void stopPostion();
    /// 1: loader arm up.
    void frontBucketUpContinue();
    /// 2: loader arm down.
    void frontBucketDownContinue();
    /// 3: loader bucket plate tilts up.
    void frontBucketUpTiltContinue();
    /// 4: loader bucket plate tilts down.
    void frontBucketDownTiltContinue();
    /// 5: Z-axis joint angle rises.
    void frontBucketOpen();
    /// 6: Z-axis joint angle falls.
    void frontBucketClose();
    /// 7: X-axis joint angle rises.
    void ExcivatorOpen();
    /// 8: X-axis joint angle falls.
    void ExcivatorClose();
    /// 9: Y-axis joint angle rises.
    void ExcivatorOpen1();
    /// 10: Y-axis joint angle falls.
    void ExcivatorClose1();
    /// 11: bucket joint angle rises (may load the excavator bucket).
    void ExcivatorOpen2();
    /// 12: bucket joint angle falls (may unload it).
    void ExcivatorClose2();
    /// 13: sliding part goes to its forward position.
    void ExcivatorOpen3();
    /// 14: sliding part goes to its rear position.
    void ExcivatorClose3();

    static void describe(rs::TypeBuilder<PointersController>& t);
};

}  // namespace railsite
