/*
 * Shows a live picture full page and reads codes from it, either once or continuously. Each image
 * from the source goes to recevoir, which displays it and starts a decoding task if none is
 * running; the texts found go to _onDetect. In single mode the first code is stored and the page
 * closes. In continuous mode a repeated code is filtered out, a new one goes to the handler, and
 * its answer returns through the event loop to repondre and the banner. The page owns its source,
 * connects it before starting it and stops it on destruction.
 */
#include "screens/shared/qr_scanner_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/tache.h"
#include "platform/journal.h"
#include "platform/lecteur_codes.h"
#include "screens/shared/source_images.h"
#include "screens/shared/widgets/libelle.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by the title bar and zoneImage, so the picture starts right where the bar ends.
constexpr int kHauteurTitre = 48;
const QColor kVertBanniere{0x2E, 0x7D, 0x32};
const QColor kRougeBanniere{0xC6, 0x28, 0x28};
}  // namespace

// The banner of continuous mode: green with a check, or red with an error pictogram.
class Banniere : public QWidget {
public:
    // Starts hidden and belongs to no layout: VueScanner::placer gives it its place and height.
    explicit Banniere(QWidget* parent) : QWidget(parent) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(14, 10, 14, 10);
        h->setSpacing(10);
        picto_ = new Pictogramme(icones::coche, 18, RoleCouleur::surAccent, this);
        texte_ = new Libelle(QString(), 13, 600, icones::teinte(RoleCouleur::surAccent), this);
        texte_->setWordWrap(true);
        h->addWidget(picto_);
        h->addWidget(texte_, 1);
        hide();
    }
    // The caller must place the banner again afterwards, since a longer message may wrap onto more
    // lines. The explicit update repaints the background when only the outcome changed on a banner
    // already visible.
    void definir(const QString& message, bool succes) {
        succes_ = succes;
        picto_->definirGlyphe(succes ? icones::coche : icones::erreur);
        texte_->setText(message);
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fond = succes_ ? kVertBanniere : kRougeBanniere;
        // Integer arithmetic: 92 * 255 / 100 gives 234, so a little of the picture shows through.
        fond.setAlpha(92 * 255 / 100);
        p.setBrush(fond);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    bool succes_ = true;
    Pictogramme* picto_;
    Libelle* texte_;
};

// The page's surface: the title bar over the picture, cropped to cover, the sighting frame and the
// instruction; the buttons and the banner are placed over it.
class VueScanner : public QWidget {
public:
    VueScanner(const QString& titre, const QString& instruction, QWidget* parent) : QWidget(parent) {
        barre_ = new QWidget(this);
        // A plain QWidget paints no background of its own; without this the black drawn by the
        // parent would show behind the title.
        barre_->setAutoFillBackground(true);
        QPalette pal = barre_->palette();
        pal.setColor(QPalette::Window, AppTheme::couleur(RoleCouleur::marine));
        barre_->setPalette(pal);
        auto* h = new QHBoxLayout(barre_);
        h->setContentsMargins(6, 0, 16, 0);
        h->setSpacing(6);
        retour = new BoutonIcone(icones::chevronGauche, AppTheme::couleur(RoleCouleur::surAccent),
                                 QStringLiteral("Retour"), barre_, 24);
        retour->setObjectName(QStringLiteral("retour"));
        h->addWidget(retour);
        h->addWidget(new Libelle(titre, 17, 600, icones::teinte(RoleCouleur::surAccent), barre_), 1);

        instruction_ = new Libelle(instruction, 14, 400, icones::teinte(RoleCouleur::surAccent), this);
        instruction_->setAlignment(Qt::AlignCenter);
        instruction_->setWordWrap(true);
        // With no offset the blur spreads evenly, giving the text a dark halo that keeps it
        // readable over a bright picture.
        auto* ombre = new QGraphicsDropShadowEffect(instruction_);
        ombre->setBlurRadius(6);
        ombre->setOffset(0, 0);
        ombre->setColor(Qt::black);
        instruction_->setGraphicsEffect(ombre);

        absence_ = new QWidget(this);
        auto* v = new QVBoxLayout(absence_);
        v->setSpacing(10);
        v->addStretch(1);
        v->addWidget(new Pictogramme(icones::cameraBarree, 56, RoleCouleur::surNoirDiscret, absence_), 0,
                     Qt::AlignHCenter);
        absenceTitre = new Libelle(QString(), 18, 600, icones::teinte(RoleCouleur::surAccent), absence_);
        absenceTitre->setAlignment(Qt::AlignCenter);
        absenceDetail = new Libelle(QString(), 13, 400, icones::teinte(RoleCouleur::surNoirDiscret), absence_);
        absenceDetail->setAlignment(Qt::AlignCenter);
        absenceDetail->setWordWrap(true);
        v->addWidget(absenceTitre);
        v->addWidget(absenceDetail);
        v->addStretch(1);
        absence_->hide();
    }

    // Only the picture's area is repainted, as this runs for every frame.
    void montrerImage(const QImage& i) {
        image_ = i;
        update(zoneImage());
    }
    // One way: nothing here brings the instruction or the sighting frame back afterwards.
    void montrerAbsence(const QString& titre, const QString& detail) {
        absenceTitre->setText(titre);
        absenceDetail->setText(detail);
        absence_->show();
        instruction_->hide();
        sansVisee_ = true;
        update();
    }
    // The height is held at 0 or more, for a page shorter than its title bar.
    QRect zoneImage() const { return QRect(0, kHauteurTitre, width(), std::max(0, height() - kHauteurTitre)); }

    BoutonIcone* retour;
    // This button and the banner stay null in single mode; the screen sets them in continuous
    // mode, and placer skips them while null.
    QPushButton* fermer = nullptr;
    Banniere* banniere = nullptr;
    Libelle* absenceTitre;
    Libelle* absenceDetail;

    // The overlays sit on the picture without a layout, so this places them by hand. It runs on
    // each resize and after each answer, as the banner's height depends on its text.
    void placer() {
        barre_->setGeometry(0, 0, width(), kHauteurTitre);
        const QRect z = zoneImage();
        absence_->setGeometry(z.adjusted(24, 0, -24, 0));
        const int hi = instruction_->heightForWidth(z.width() - 48);
        // Anchored by its lower edge so that a long text grows upwards. On a 400 x 800 page, a 20
        // px high instruction covers y 740 to 759 and leaves 40 px free below.
        instruction_->setGeometry(24, z.bottom() + 1 - 40 - hi, z.width() - 48, hi);
        if (fermer) {
            fermer->adjustSize();
            // Its lower edge stays 90 px above the bottom, which clears an instruction up to 50 px
            // high.
            fermer->move(width() - 16 - fermer->width(), height() - 90 - fermer->height());
        }
        if (banniere) {
            const int w = width() - 24;
            // heightForWidth gives the wrapped text's height at this width; a result of 0 or less
            // means there is none, and the size hint serves instead.
            banniere->setGeometry(
                12, z.top() + 12, w,
                banniere->heightForWidth(w) > 0 ? banniere->heightForWidth(w) : banniere->sizeHint().height());
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { placer(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect z = zoneImage();
        p.fillRect(rect(), Qt::black);
        if (!image_.isNull()) {
            // Cropped to cover: scaled until both sides are filled, centred.
            const QSize s = image_.size().scaled(z.size(), Qt::KeepAspectRatioByExpanding);
            // Example: a 640 x 480 image on a 400 x 752 area becomes 1002 x 752 and starts at x =
            // 199 - 501 + 1 = -301, so 301 px are lost on each side. The + 1 makes up for
            // QRect::center() rounding down on even sizes.
            const QRect cible(z.center().x() - s.width() / 2 + 1, z.center().y() - s.height() / 2 + 1, s.width(),
                              s.height());
            p.save();
            // The scaled image overflows the area in one direction; the clip keeps it out of the
            // title strip.
            p.setClipRect(z);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(cible, image_);
            p.restore();
        }
        if (sansVisee_) return;
        // Only a guide for the eye: recevoir has the whole image decoded, including what lies
        // outside this square or was cropped away.
        const QRectF visee(z.center().x() - 120 + 1, z.center().y() - 120 + 1, 240, 240);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(visee.adjusted(1, 1, -1, -1), 16, 16);
    }

private:
    QWidget* barre_;
    Libelle* instruction_;
    QWidget* absence_;
    QImage image_;
    bool sansVisee_ = false;
};

// fini is called when the page closes, with an empty value if no code was read. The connection
// hangs on contexte: if that widget is destroyed first, fini is not called, so it may use the
// widget's members. Without a contexte the page itself plays that part.
QrScannerScreen* QrScannerScreen::ouvrirSimple(QWidget* contexte, const QString& titre, const QString& instruction,
                                               std::function<void(std::optional<QString>)> fini, SourceImages* source) {
    auto* page = new QrScannerScreen(contexte, titre, instruction, false, {}, source);
    QObject* garde = contexte ? static_cast<QObject*>(contexte) : page;
    connect(page, &CoucheModale::ferme, garde, [page, fini = std::move(fini)](int) {
        if (fini) fini(page->resultat_);
    });
    page->ouvrir();
    return page;
}

QrScannerScreen* QrScannerScreen::ouvrirContinu(QWidget* contexte, const QString& titre, const QString& instruction,
                                                Gestionnaire gestionnaire, SourceImages* source) {
    auto* page = new QrScannerScreen(contexte, titre, instruction, true, std::move(gestionnaire), source);
    page->ouvrir();
    return page;
}

// The order matters: the view comes first because a failure is shown through it, then the
// continuous mode's parts, then the source's signals, and the start last so that no early image or
// failure is missed.
QrScannerScreen::QrScannerScreen(QWidget* contexte, const QString& titre, const QString& instruction, bool continu,
                                 Gestionnaire gestionnaire, SourceImages* source)
    : CoucheModale(contexte),
      titre_(titre),
      continu_(continu),
      gestionnaire_(std::move(gestionnaire)),
      source_(source ? source : new SourceCamera(this)) {
    // The page becomes the owner of a source passed in, so the caller must not delete it.
    source_->setParent(this);
    vue_ = new VueScanner(titre, instruction, this);
    definirSurface(vue_);
    connect(vue_->retour, &QToolButton::clicked, this, [this] { fermer(0); });
    if (continu_) {
        fermer_ = new QPushButton(QStringLiteral("Fermer"), vue_);
        fermer_->setObjectName(QStringLiteral("fermer"));
        fermer_->setIcon(icones::icone(icones::fermer, RoleCouleur::surAccent));
        fermer_->setIconSize(QSize(20, 20));
        fermer_->setCursor(Qt::PointingHandCursor);
        fermer_->setProperty("allureAide", QStringLiteral("fermerScanner"));
        // Handed to the view so that placer can position it; the same goes for the banner.
        vue_->fermer = fermer_;
        connect(fermer_, &QPushButton::clicked, this, [this] { fermer(0); });
        banniere_ = new Banniere(vue_);
        vue_->banniere = banniere_;
        oubli_ = new QTimer(this);
        oubli_->setSingleShot(true);
        oubli_->setInterval(kOubliMs);
        // Forgetting the last code is what lets the same one be handled again.
        connect(oubli_, &QTimer::timeout, this, [this] { dernier_.reset(); });
    }
    connect(source_, &SourceImages::image, this, &QrScannerScreen::recevoir);
    connect(source_, &SourceImages::echec, this,
            [this](const QString& m) { indisponible(QStringLiteral("Caméra indisponible"), m); });
    // A source that gives a fault text is reported with it; otherwise no camera was found. In both
    // cases the page stays open with its message and the source is not started.
    if (!source_->disponible()) {
        if (const QString panne = source_->panne(); !panne.isEmpty())
            indisponible(QStringLiteral("Caméra indisponible"), panne);
        else
            indisponible(QStringLiteral("Aucune caméra détectée"),
                         QStringLiteral("Branchez une caméra à ce poste, puis rouvrez cette page. "
                                        "Vous pouvez aussi saisir le code au clavier."));
        return;
    }
    source_->demarrer();
}

// Stops the source while the page is still whole; as a child object it is deleted only later, by
// the base destructor. This also runs for a source that was never started, so arreter has to
// accept that.
QrScannerScreen::~QrScannerScreen() {
    if (oubli_) oubli_->stop();
    source_->arreter();
}

void QrScannerScreen::indisponible(const QString& titre, const QString& detail) {
    absente_ = true;
    vue_->montrerAbsence(titre, detail);
    // The message spreads over the picture's area, and the close button must stay reachable above
    // it.
    if (fermer_) fermer_->raise();
}

QString QrScannerScreen::messageIndisponible() const {
    return absente_ ? vue_->absenceTitre->text() + QLatin1Char('\n') + vue_->absenceDetail->text() : QString();
}

// Asks relative to the page, so the answer holds even when the page itself is not on screen.
bool QrScannerScreen::banniereVisible() const { return banniere_ && banniere_->isVisibleTo(this); }

// Resizing the view triggers its resizeEvent, which places everything laid over the picture.
void QrScannerScreen::placerSurface() { vue_->setGeometry(rect()); }

void QrScannerScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

// Images can still arrive between closing and destruction, hence the first test.
void QrScannerScreen::recevoir(const QImage& image) {
    if (estFerme()) return;
    vue_->montrerImage(image);
    if (lectureEnCours_) return;  // shown, not read: the next free frame will be
    lectureEnCours_ = true;
    tache::lancer(
        this, [image] { return lireCodes(image); },
        [this](tache::Issue<QStringList> r) {
            // Cleared whether the reading worked or not; otherwise one failed frame would end all
            // reading.
            lectureEnCours_ = false;
            ++lues_;
            if (r.ok()) _onDetect(*r);
            // Sent after the codes were handled, so a listener sees the resulting state.
            Q_EMIT imageLue();
        });
}

// Only the first code of a frame counts. A frame without one returns before the timer is touched,
// which lets the 900 ms run out. Continuous mode with an empty handler falls through to the single
// path, and the first code closes the page.
void QrScannerScreen::_onDetect(const QStringList& codes) {
    if (estFerme() || codes.isEmpty() || codes.first().isEmpty()) return;
    const QString code = codes.first();
    if (continu_ && gestionnaire_) {
        oubli_->start();  // restarts it: the code is forgotten only after 900 ms without any code
        // Example: a code last seen at 1000 ms is forgotten at 1900. Seen again at 1500 it is
        // ignored and the wait restarts, until 2400.
        if (dernier_ == code) return;
        // Recorded before the handler runs, so a code whose handler throws is not sent again with
        // each following frame.
        dernier_ = code;
        // The handler may keep the answer function longer than the page lives; the guarded pointer
        // then reads null and the answer is dropped.
        QPointer<QrScannerScreen> moi(this);
        Reponse rep = [moi](const QString& message, bool succes) {
            // The handler may answer from any thread; the banner is set on the UI thread, if the page lives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [moi, message, succes] {
                    if (moi && !moi->estFerme()) moi->repondre(message, succes);
                },
                Qt::QueuedConnection);
        };
        try {
            gestionnaire_(code, std::move(rep));
        } catch (const std::exception& e) {
            // A failing handler leaves the banner as it was.
            journal::erreur("QrScannerScreen.gestionnaire", e);
        }
        return;
    }
    if (retourne_) return;
    retourne_ = true;
    // Must be stored before closing, because the function connected in ouvrirSimple reads it when
    // the page closes.
    resultat_ = code;
    fermer(1);
}

// Reached only through the answer function made in continuous mode, so the banner exists. The text
// is set before placer runs, which measures it.
void QrScannerScreen::repondre(const QString& message, bool succes) {
    message_ = message;
    succes_ = succes;
    banniere_->definir(message, succes);
    vue_->placer();  // the banner's height follows its text
}
