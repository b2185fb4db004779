#pragma once
// Where the code scanner takes its pictures: the post's camera, or image files (tests, a saved
// picture). A source hands frames over one by one while it runs; the scanner decides which it reads.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class SourceImages : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when there is nothing to take pictures from (no camera on this post).
    virtual bool disponible() const = 0;
    // Why it is not available when that is not simply the lack of a camera (French); empty otherwise.
    virtual QString panne() const { return {}; }
    virtual void demarrer() = 0;
    virtual void arreter() = 0;

Q_SIGNALS:
    void image(const QImage& image);
    // The source stopped or could not start; the text says why, in French.
    void echec(const QString& message);
};

namespace camera {
class Appareil;
}

// The post's default camera, from the camera library (camera.so beside the application, or
// `bibliotheque`), loaded at the first camera's construction and kept for the life of the process.
class SourceCamera final : public SourceImages {
    Q_OBJECT
public:
    explicit SourceCamera(QObject* parent = nullptr, const QString& bibliotheque = {});
    ~SourceCamera() override;
    bool disponible() const override;
    QString panne() const override { return panne_; }
    void demarrer() override;
    void arreter() override;

    // Where the camera library is looked for when none is given: beside the code that holds this
    // class (data/app.so), then in data/ beside the program.
    static QStringList emplacementsBibliotheque();

private:
    std::unique_ptr<camera::Appareil> appareil_;
    QString panne_;
};

// Pictures read from files, handed over on demand: `envoyer` emits one (while started).
class SourceFichiers final : public SourceImages {
    Q_OBJECT
public:
    explicit SourceFichiers(QObject* parent = nullptr) : SourceImages(parent) {}
    bool disponible() const override { return true; }
    void demarrer() override { actif_ = true; }
    void arreter() override { actif_ = false; }
    bool actif() const { return actif_; }
    // False when the source is stopped or the file is not a picture.
    bool envoyer(const QString& chemin);

private:
    bool actif_ = false;
};
