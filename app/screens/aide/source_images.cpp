#include "screens/aide/source_images.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

struct SourceCamera::Impl {
    QCameraDevice appareil = QMediaDevices::defaultVideoInput();
    std::unique_ptr<QCamera> camera;
    QMediaCaptureSession session;
    QVideoSink puits;
};

SourceCamera::SourceCamera(QObject* parent) : SourceImages(parent), d_(std::make_unique<Impl>()) {
    connect(&d_->puits, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
        if (!f.isValid()) return;
        const QImage i = f.toImage();
        if (!i.isNull()) Q_EMIT image(i);
    });
}

SourceCamera::~SourceCamera() { arreter(); }

bool SourceCamera::disponible() const { return !d_->appareil.isNull(); }

void SourceCamera::demarrer() {
    if (!disponible() || d_->camera) return;
    d_->camera = std::make_unique<QCamera>(d_->appareil);
    connect(d_->camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString& texte) {
        if (e == QCamera::NoError) return;
        Q_EMIT echec(texte.isEmpty() ? QStringLiteral("La caméra ne répond pas.") : texte);
    });
    d_->session.setCamera(d_->camera.get());
    d_->session.setVideoSink(&d_->puits);
    d_->camera->start();
}

void SourceCamera::arreter() {
    if (!d_->camera) return;
    d_->camera->stop();
    d_->session.setCamera(nullptr);
    d_->camera.reset();
}

bool SourceFichiers::envoyer(const QString& chemin) {
    if (!actif_) return false;
    const QImage i(chemin);
    if (i.isNull()) return false;
    Q_EMIT image(i);
    return true;
}
