// Three extra views of the train, each held for 5 s before the default camera returns.
#pragma once

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class Train_cameras : public rs::Script {
public:
    /// The three extra train cameras.
    rs::Ref<rs::GameObject> Cam1;
    rs::Ref<rs::GameObject> Cam2;
    rs::Ref<rs::GameObject> Cam3;
    /// The camera used the rest of the time.
    rs::Ref<rs::GameObject> defaultCam;

    /// View buttons: switch to the first, second or third extra camera for 5 s.
    void Camera_one();
    void Camera_Two();
    void Camera_Three();

    static void describe(rs::TypeBuilder<Train_cameras>& t);

private:
    rs::Sequence Camera_Process();
};

}  // namespace railsite
