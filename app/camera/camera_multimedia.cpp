/*
 * Passes the default camera's frames to one callback as images and its errors to another as text.
 * The capture session links the camera to the video sink, whose signal leads to the conversion of
 * each valid frame. demarrer builds a QCamera and arreter destroys it, so a non-null camera_ means
 * started, and the same object can be started again after a stop.
 */
#include "camera/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// The post's default camera through QtMultimedia.
class CameraMultimedia final : public camera::Appareil {
public:
    CameraMultimedia() : appareil_(QMediaDevices::defaultVideoInput()) {
        QObject::connect(&puits_, &QVideoSink::videoFrameChanged, &contexte_, [this](const QVideoFrame& f) {
            // An empty image_ means stopped: a late frame is dropped before the costly conversion.
            if (!f.isValid() || !image_) return;
            const QImage i = f.toImage();
            if (!i.isNull()) image_(i);
        });
    }
    ~CameraMultimedia() override { arreter(); }

    bool disponible() const override { return !appareil_.isNull(); }

    void demarrer(std::function<void(const QImage&)> image, std::function<void(const QString&)> echec) override {
        if (!disponible() || camera_) return;
        image_ = std::move(image);
        echec_ = std::move(echec);
        camera_ = std::make_unique<QCamera>(appareil_);
        QObject::connect(camera_.get(), &QCamera::errorOccurred, &contexte_,
                         [this](QCamera::Error e, const QString& texte) {
                             if (e == QCamera::NoError || !echec_) return;
                             echec_(texte.isEmpty() ? QStringLiteral("La caméra ne répond pas.") : texte);
                         });
        session_.setCamera(camera_.get());
        session_.setVideoSink(&puits_);
        camera_->start();
    }

    void arreter() override {
        // The callbacks go first, so that nothing signalled while stopping reaches the caller.
        image_ = nullptr;
        echec_ = nullptr;
        if (!camera_) return;
        camera_->stop();
        // Detached before the reset, so that the session never refers to a destroyed camera.
        session_.setCamera(nullptr);
        camera_.reset();
    }

private:
    // Chosen once, at construction: a camera plugged in later is not picked up by this object.
    QCameraDevice appareil_;
    std::unique_ptr<QCamera> camera_;
    QMediaCaptureSession session_;
    QVideoSink puits_;
    std::function<void(const QImage&)> image_;
    std::function<void(const QString&)> echec_;
    // Receives the camera's signals; destroyed first, so that none arrives during the destruction.
    QObject contexte_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) camera::Appareil* tolvane_camera_creer() {
    return new CameraMultimedia;
}
