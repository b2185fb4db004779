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
    virtual void demarrer() = 0;
    virtual void arreter() = 0;

Q_SIGNALS:
    void image(const QImage& image);
    // The source stopped or could not start; the text says why, in French.
    void echec(const QString& message);
};

// The post's default camera through QtMultimedia.
class SourceCamera final : public SourceImages {
    Q_OBJECT
public:
    explicit SourceCamera(QObject* parent = nullptr);
    ~SourceCamera() override;
    bool disponible() const override;
    void demarrer() override;
    void arreter() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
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
