#pragma once
// The code scanner: a full page over the window showing the camera's picture, reading the QR codes
// and barcodes in it.
// - Single mode: the page closes at the first code read and hands it to the opener; the back action
//   (or Escape) closes it without a code.
// - Continuous mode: every new code goes to the opener's handler, whose answer shows in a banner. A
//   code held in front of the camera is handled once; it is handled again only after 900 ms without
//   any code detected, or once another code was handled.
// Frames are decoded one at a time on a worker; frames arriving meanwhile are only shown. The camera
// stops when the page goes away, and an answer arriving after that is dropped.

#include "core/widgets/couche_modale.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Libelle;
class QPushButton;
class QTimer;
class SourceImages;

class QrScannerScreen : public CoucheModale {
    Q_OBJECT
public:
    static constexpr int kOubliMs = 900;
    using Reponse = std::function<void(const QString& message, bool succes)>;
    // Given a code, works as long as it needs and answers once through `repondre` (from any thread);
    // a handler that fails simply never answers.
    using Gestionnaire = std::function<void(const QString& code, Reponse repondre)>;

    // `source`: where the pictures come from (the camera when null); the page takes it over.
    static QrScannerScreen* ouvrirSimple(QWidget* contexte, const QString& titre, const QString& instruction,
                                         std::function<void(std::optional<QString>)> fini,
                                         SourceImages* source = nullptr);
    static QrScannerScreen* ouvrirContinu(QWidget* contexte, const QString& titre, const QString& instruction,
                                          Gestionnaire gestionnaire, SourceImages* source = nullptr);
    ~QrScannerScreen() override;

    // One detection of the camera view: the texts of the codes of one frame.
    void _onDetect(const QStringList& codes);

    // What the page shows (tests).
    QString titre() const { return titre_; }
    bool cameraAbsente() const { return absente_; }
    QString messageIndisponible() const;
    bool banniereVisible() const;
    QString messageBanniere() const { return message_; }
    bool banniereSucces() const { return succes_; }
    std::optional<QString> dernierCode() const { return dernier_; }
    std::optional<QString> resultat() const { return resultat_; }
    QPushButton* boutonFermer() const { return fermer_; }
    // Frames read so far (tests wait on it).
    int imagesLues() const { return lues_; }

Q_SIGNALS:
    void imageLue();

protected:
    void placerSurface() override;
    void paintEvent(QPaintEvent*) override;

private:
    QrScannerScreen(QWidget* contexte, const QString& titre, const QString& instruction, bool continu,
                    Gestionnaire gestionnaire, SourceImages* source);
    void recevoir(const QImage& image);
    void indisponible(const QString& titre, const QString& detail);
    void repondre(const QString& message, bool succes);

    QString titre_;
    bool continu_;
    Gestionnaire gestionnaire_;
    SourceImages* source_;
    class VueScanner* vue_;
    QPushButton* fermer_ = nullptr;
    class Banniere* banniere_ = nullptr;
    QTimer* oubli_ = nullptr;

    bool retourne_ = false;
    std::optional<QString> dernier_;
    std::optional<QString> resultat_;
    QString message_;
    bool succes_ = true;
    bool absente_ = false;
    bool lectureEnCours_ = false;
    int lues_ = 0;
};
