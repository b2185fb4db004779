#pragma once
// The post's camera as a library of its own, data/camera.so, loaded when the code scanner opens: it is
// the one piece linked to QtMultimedia, so the program starts without the sound and video libraries.
// Only this header is shared with it: no Qt object crosses the boundary, frames and failures come back
// through the callbacks, on the UI thread.

#include <QImage>
#include <QString>

#include <functional>

namespace camera {

class Appareil {
public:
    virtual ~Appareil() = default;
    // False when this post has no camera.
    virtual bool disponible() const = 0;
    // `echec` gets a French sentence; the camera is then stopped.
    virtual void demarrer(std::function<void(const QImage&)> image, std::function<void(const QString&)> echec) = 0;
    virtual void arreter() = 0;
};

}  // namespace camera

// The library's one export: a new camera, owned by the caller.
extern "C" {
using CameraCreer = camera::Appareil* (*)();
}
#define TOLVANE_CAMERA_CREER "tolvane_camera_creer"
