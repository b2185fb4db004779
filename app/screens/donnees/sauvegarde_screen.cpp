/*
 * Draws the backup page as one column of cards, and redraws the whole column instead of updating
 * single widgets. The cards read the service, plus the file list and selection kept here, so a
 * change goes into that state first and reconstruire() then makes it visible. Calls that read or
 * write backups go through tache::lancer: the first lambda works off the UI thread, the second
 * receives the outcome and may touch widgets. charger() refreshes the list and drops selected
 * paths that are gone; the deletions end by calling it, whether they succeeded or not.
 */
#include "screens/donnees/sauvegarde_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/donnees/section_google_drive.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "services/donnees/sauvegarde_service.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A card with a pictogram and a bold title; returns its body.
QVBoxLayout* carte(QWidget* parent, QWidget*& cadre, icones::Glyphe g, const QString& titre, const char* nom) {
    auto* f = new QFrame(parent);
    f->setProperty("role", "carte");
    f->setObjectName(QString::fromLatin1(nom));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(10);
    auto* ic = new QLabel(f);
    icones::poser(
        ic, g, [] { return donnees::accent(); }, 22);
    tete->addWidget(ic);
    auto* t = new QLabel(titre, f);
    apparence::texte(t, 15, 700);
    tete->addWidget(t, 1);
    // The header row must stay the first item of the body: carteFichiers() fetches it back as item
    // 0 to add its count and refresh button.
    v->addLayout(tete);
    cadre = f;
    return v;
}

QToolButton* boutonActualiser(QWidget* parent, const char* nom) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("variante", "icone");
    b->setToolTip(QStringLiteral("Actualiser"));
    b->setIcon(icones::icone(icones::actualiser, [] { return donnees::accent(); }));
    b->setIconSize(QSize(22, 22));
    return b;
}

}  // namespace

SauvegardeScreen::SauvegardeScreen(SauvegardeService* service, GoogleDriveBackupService* drive, const Horloge& horloge,
                                   const QString& cle, QWidget* parent)
    : QWidget(parent), service_(service), horloge_(horloge) {
    setObjectName(QStringLiteral("SauvegardeScreen"));
    setProperty("cle", cle);
    colonne_ = donnees::colonneDefilante(this);
    // The Drive section is built once, here, and reused by later rebuilds. It exists when a Drive
    // service is given and this is the server post at construction time; otherwise sectionDrive_
    // is tested as null wherever it is used.
    if (drive && serveur()) sectionDrive_ = new donnees::SectionGoogleDrive(*drive, colonne_->parentWidget());
    // Whatever the service announces through this signal leads to a full redraw, which reads its
    // state again, such as a running backup or the last backup's date.
    if (service_) connect(service_, &SauvegardeService::change, this, &SauvegardeScreen::reconstruire);
    // This first drawing comes before any file list is read, so the files card starts with its
    // empty text.
    reconstruire();
}

void SauvegardeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Later shows keep the list already in memory; after the first one, it is read again through
    // the refresh buttons or after a backup or deletion.
    if (charge_) return;
    charge_ = true;
    // The list is read once the first frame is up.
    QTimer::singleShot(0, this, &SauvegardeScreen::charger);
}

QStringList SauvegardeScreen::chemins() const {
    QStringList c;
    // The selection holds these same absolute paths, and the tiles use the same call. Another form
    // of path here would make garderParmi() drop files that are still listed.
    for (const QFileInfo& f : fichiers_) c << f.absoluteFilePath();
    return c;
}

// A null service counts as not being on the server post, so code that has passed this test can use
// service_ without checking it again.
bool SauvegardeScreen::serveur() const { return service_ && service_->estDisponibleLocalement(); }

void SauvegardeScreen::charger() {
    if (!service_) return;
    // The worker lambda captures the service pointer alone, so it does not reach into the widget
    // from another thread.
    SauvegardeService* s = service_;
    tache::lancer(
        this, [s] { return s->listeSauvegardes(); },
        [this](tache::Issue<QList<QFileInfo>> r) {
            // A failed read leaves the previous list, selection and display as they were.
            if (!r.ok()) return;
            fichiers_ = *r;
            // Must follow the assignment above, since chemins() reads fichiers_. With A and B
            // selected and a new list of B and C, the selection becomes B.
            selection_.garderParmi(chemins());
            reconstruire();
        });
}

void SauvegardeScreen::reconstruire() {
    // The Drive section outlives the rebuild: it is taken out of the layout before the column is
    // emptied, then put back below, between the automatic card and the files card. Leaving it in
    // would hand it to vider() along with the cards that get replaced.
    if (sectionDrive_) colonne_->removeWidget(sectionDrive_);
    donnees::vider(colonne_);
    auto* tete = new QHBoxLayout;
    auto* ic = new QLabel(this);
    icones::poser(
        ic, icones::disquette, [] { return donnees::accent(); }, 26);
    auto* titre = new QLabel(QStringLiteral("Sauvegarde"), this);
    titre->setObjectName(QStringLiteral("titreEcran"));
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 22, 700);
    auto* actu = boutonActualiser(this, "actualiserTitre");
    connect(actu, &QToolButton::clicked, this, &SauvegardeScreen::charger);
    tete->addWidget(ic);
    tete->addWidget(titre, 1);
    tete->addWidget(actu);
    colonne_->addLayout(tete);
    if (!serveur()) colonne_->addWidget(new donnees::BanniereServeurRequis(this));
    colonne_->addWidget(carteManuelle());
    colonne_->addWidget(carteAutomatique());
    if (sectionDrive_) colonne_->addWidget(sectionDrive_);
    colonne_->addWidget(carteFichiers());
    colonne_->addStretch(1);
}

QWidget* SauvegardeScreen::carteManuelle() {
    QWidget* cadre = nullptr;
    QVBoxLayout* v = carte(this, cadre, icones::disquette, QStringLiteral("Sauvegarde manuelle"), "carteManuelle");
    // Without a service the text still names a folder, taken from the installation's
    // configuration.
    const QString dossier = service_ ? service_->config().dossier : ConfigSauvegarde::installation().dossier;
    v->addWidget(donnees::texte(QStringLiteral("Crée un fichier .sql horodaté dans %1/ (10 dernières conservées)")
                                    .arg(QDir::toNativeSeparators(dossier)),
                                cadre, 13, apparence::Ton::secondaire));
    auto* ligne = new QHBoxLayout;
    const bool enCours = service_ && service_->sauvegardeEnCours();
    auto* bouton = new QPushButton(
        enCours ? QStringLiteral("Sauvegarde en cours…") : QStringLiteral("Sauvegarder maintenant"), cadre);
    bouton->setObjectName(QStringLiteral("sauvegarderMaintenant"));
    bouton->setProperty("variante", "rempli");
    bouton->setMinimumHeight(40);
    // Disabled during a backup, so a second click cannot start another, and off the server post,
    // where sauvegarderMaintenant() would return at once anyway.
    bouton->setEnabled(!enCours && serveur());
    connect(bouton, &QPushButton::clicked, this, &SauvegardeScreen::sauvegarderMaintenant);
    if (enCours) ligne->addWidget(new Indicateur(20, {}, cadre));
    ligne->addWidget(bouton, 1);
    if (enCours) {
        auto* annuler = new QPushButton(QStringLiteral("Annuler"), cadre);
        annuler->setObjectName(QStringLiteral("annulerSauvegarde"));
        annuler->setProperty("variante", "contourDanger");
        annuler->setMinimumHeight(40);
        // service_ cannot be null here, because enCours is true only when there is a service.
        SauvegardeService* s = service_;
        connect(annuler, &QPushButton::clicked, this, [s] { s->annuler(); });
        ligne->addWidget(annuler);
    }
    v->addLayout(ligne);
    return cadre;
}

QWidget* SauvegardeScreen::carteAutomatique() {
    QWidget* cadre = nullptr;
    QVBoxLayout* v = carte(this, cadre, icones::horloge, QStringLiteral("Sauvegarde automatique"), "carteAutomatique");
    auto* haut = new QHBoxLayout;
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(
        donnees::texte(QStringLiteral("Déclenchée à chaque déconnexion et fermeture du logiciel, plus la fréquence "
                                      "choisie ci-dessous."),
                       cadre, 13, apparence::Ton::secondaire));
    // The line is left out when there is no service or no backup date yet.
    if (const auto d = service_ ? service_->derniereSauvegarde() : std::nullopt) {
        auto* l = donnees::texte(QStringLiteral("Dernière : ") + d->toString(QStringLiteral("dd/MM/yyyy à HH:mm")),
                                 cadre, 13, apparence::Ton::succes);
        l->setObjectName(QStringLiteral("derniereSauvegarde"));
        gauche->addWidget(l);
    }
    haut->addLayout(gauche, 1);
    auto* noms = new QVBoxLayout;
    for (const char* n : {"tolvane_auto.sql", "tolvane_auto_prev.sql"})
        noms->addWidget(donnees::texte(QString::fromLatin1(n), cadre, 11, apparence::Ton::secondaire));
    haut->addLayout(noms);
    v->addLayout(haut);
    auto* frequence = new QLabel(QStringLiteral("Fréquence"), cadre);
    apparence::texte(frequence, 13, 600);
    v->addWidget(frequence);
    // The choices wrap onto as many lines as the card's width needs: six columns would not fit a
    // narrow window.
    auto* grille = new RangeeFluide(nullptr, 5);
    const QString actuel = service_ ? service_->intervalle() : QString();
    for (const auto& [libelle, cle] : donnees::choixIntervalles()) {
        // The current choice is found by key, not by label: "quart_heure" marks the "15 min" chip.
        // The init-capture gives the callback its own copy of the key, and also avoids capturing a
        // structured binding directly, which C++ before C++20 does not allow.
        auto* puce = new donnees::ChoixIntervalle(
            libelle, cle == actuel, [this, cle = cle] { definirIntervalle(cle); }, cadre);
        grille->addWidget(puce);
    }
    v->addLayout(grille);
    return cadre;
}

// A right taken away while the page is open is refused by the service, off the UI thread like any write.
void SauvegardeScreen::definirIntervalle(const QString& cle) {
    SauvegardeService* s = service_;
    if (!s) return;
    // The work returns nothing, hence the std::monostate outcome. Success changes no widget from
    // here: the marked chip follows at the next reconstruire(), which asks the service for its
    // interval again.
    tache::lancer(
        this, [s, cle] { s->definirIntervalle(cle); },
        [this](const tache::Issue<std::monostate>& r) {
            if (!r.ok()) BarreMessage::echec(this, r, QStringLiteral("La fréquence n'a pas pu être changée"));
        });
}

QWidget* SauvegardeScreen::carteFichiers() {
    QWidget* cadre = nullptr;
    QVBoxLayout* v =
        carte(this, cadre, icones::horlogeRetour, QStringLiteral("Fichiers de sauvegarde"), "carteFichiers");
    // Retrieves the header row that carte() put first in the body. The cast gives null if that
    // first item is ever something else, and the wide branch below would then dereference it.
    auto* tete = qobject_cast<QHBoxLayout*>(v->itemAt(0)->layout());
    auto* compte =
        donnees::texte(donnees::texteNombreFichiers(fichiers_.size()), cadre, 13, apparence::Ton::secondaire);
    compte->setObjectName(QStringLiteral("compteFichiers"));
    compte->setWordWrap(false);
    auto* actu = boutonActualiser(cadre, "actualiserFichiers");
    connect(actu, &QToolButton::clicked, this, &SauvegardeScreen::charger);
    // Narrow cards put the count and the refresh on a second line.
    if (width() >= 480) {
        // The width is the one at the time of this rebuild: at 500 the count joins the title row,
        // at 400 it gets the second line.
        tete->addWidget(compte);
        tete->addWidget(actu);
    } else {
        auto* second = new QHBoxLayout;
        second->addStretch(1);
        second->addWidget(compte);
        second->addWidget(actu);
        v->addLayout(second);
    }
    if (fichiers_.isEmpty()) {
        auto* vide = donnees::texte(QStringLiteral("Aucune sauvegarde trouvée"), cadre, 14, apparence::Ton::secondaire);
        vide->setObjectName(QStringLiteral("aucuneSauvegarde"));
        vide->setAlignment(Qt::AlignCenter);
        v->addWidget(vide);
        // With no files, the card ends here, without the select-all bar or the delete buttons.
        return cadre;
    }
    // One snapshot of the paths serves both the state of the box and its click, so the click acts
    // on the files that were shown when the box was drawn.
    const QStringList tous = chemins();
    const bool serveur = this->serveur();
    auto* barre = new QHBoxLayout;
    const bool toutes = selection_.toutSelectionne(tous);
    auto* caseTout = new QToolButton(cadre);
    caseTout->setObjectName(QStringLiteral("toutSelectionner"));
    caseTout->setProperty("variante", "icone");
    caseTout->setIcon(icones::icone(toutes ? icones::caseCochee : icones::caseVide, [] { return donnees::accent(); }));
    caseTout->setIconSize(QSize(22, 22));
    // With two of three files selected, a click selects all three; a second click clears them. The
    // redraw then updates the box, its label, the tiles and the delete button together.
    connect(caseTout, &QToolButton::clicked, this, [this, tous] {
        selection_.basculerTout(tous);
        reconstruire();
    });
    barre->addWidget(caseTout);
    barre->addWidget(
        donnees::texte(toutes ? QStringLiteral("Tout désélectionner") : QStringLiteral("Tout sélectionner"), cadre));
    barre->addStretch(1);
    // The button carrying the count appears once something is selected, so supprimerSelection()
    // normally starts with at least one path.
    if (!selection_.vide()) {
        auto* sup = new QPushButton(QStringLiteral("Supprimer (%1)").arg(selection_.chemins().size()), cadre);
        sup->setObjectName(QStringLiteral("supprimerSelection"));
        sup->setProperty("variante", "danger");
        connect(sup, &QPushButton::clicked, this, &SauvegardeScreen::supprimerSelection);
        barre->addWidget(sup);
    }
    auto* tout = new QPushButton(QStringLiteral("Tout supprimer"), cadre);
    tout->setObjectName(QStringLiteral("toutSupprimer"));
    tout->setProperty("variante", "contourDanger");
    connect(tout, &QPushButton::clicked, this, &SauvegardeScreen::toutSupprimer);
    barre->addWidget(tout);
    v->addLayout(barre);
    for (const QFileInfo& f : fichiers_) {
        // The callbacks keep the path itself, not a position in fichiers_, because a reload can
        // reorder or shorten the list.
        const QString c = f.absoluteFilePath();
        auto* tuile = new donnees::FichierTile(
            f, false, selection_.contient(c),
            [this, c] {
                selection_.basculer(c);
                reconstruire();
            },
            [this, c, serveur] {
                // Uses the post's status as read when the card was built; demanderSuppression()
                // asks again at the time of the click.
                if (serveur) demanderSuppression(c);
            },
            {}, cadre);
        v->addWidget(tuile);
    }
    return cadre;
}

void SauvegardeScreen::sauvegarderMaintenant() {
    if (!serveur()) return;
    SauvegardeService* s = service_;
    tache::lancer(
        this, [s] { return s->sauvegarderMaintenant(); },
        [this, s](tache::Issue<std::optional<QString>> r) {
            // Two conditions make a success: the task finished and it returned a path. A task that
            // ends normally with an empty optional is handled as an error below, like one that
            // failed.
            if (r.ok() && r->has_value()) {
                // The first star opens the task's outcome, the second the optional inside it,
                // leaving the file's path.
                BarreMessage::afficher(this, QStringLiteral("Sauvegarde enregistrée : ") + donnees::nomFichier(**r),
                                       BarreMessage::Genre::succes, 5000);
                // The new file shows up in the list only after a fresh read.
                charger();
                return;
            }
            // The service's last error is passed along for the message; if the resulting text is
            // still empty, the general sentence is shown instead.
            const QString e = tache::texteEchec(r, s->derniereErreur().value_or(QString()));
            BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Erreur lors de la sauvegarde") : e,
                                   BarreMessage::Genre::erreur, 6000);
        });
}

void SauvegardeScreen::demanderSuppression(const QString& chemin) {
    if (!serveur()) return;
    confirmer(
        this,
        {QStringLiteral("Supprimer cette sauvegarde ?"), donnees::nomFichier(chemin), QStringLiteral("Supprimer")},
        [this, chemin](bool oui) {
            if (!oui) return;
            SauvegardeService* s = service_;
            tache::lancer(
                this, [s, chemin] { s->supprimer(chemin); },
                [this](tache::Issue<std::monostate> r) {
                    if (!r.ok())
                        BarreMessage::echec(this, r, QStringLiteral("La sauvegarde n'a pas pu être supprimée."));
                    // Runs after a failure too, so the list matches the folder. If the deleted
                    // file was selected, garderParmi() removes it from the selection during this
                    // reload.
                    charger();
                });
        });
}

void SauvegardeScreen::supprimerSelection() {
    if (selection_.vide() || !service_) return;
    // A copy, so that the number confirmed and the files deleted stay the same even if the
    // selection changes while the question is open.
    const QStringList choisis = selection_.chemins();
    confirmer(this,
              {QStringLiteral("Supprimer la sélection ?"), donnees::texteSuppressionSelection(choisis.size()),
               QStringLiteral("Supprimer")},
              [this, choisis](bool oui) {
                  if (!oui) return;
                  SauvegardeService* s = service_;
                  tache::lancer(
                      this,
                      [s, choisis] {
                          // Stops at the first file that cannot be deleted; the next load shows what went.
                          for (const QString& c : choisis) s->supprimer(c);
                      },
                      [this](const tache::Issue<std::monostate>& r) {
                          if (!r.ok())
                              BarreMessage::echec(this, r, QStringLiteral("La sélection n'a pas pu être supprimée."));
                          // Cleared whatever the outcome: if the second of three deletions fails,
                          // the two files left come back unselected after the reload.
                          selection_.vider();
                          charger();
                      });
              });
}

void SauvegardeScreen::toutSupprimer() {
    // An empty list asks nothing, and the service check here covers the use of service_ in the
    // callback.
    if (fichiers_.isEmpty() || !service_) return;
    confirmer(this,
              {QStringLiteral("Tout supprimer ?"), donnees::texteToutSupprimer(fichiers_.size()),
               QStringLiteral("Tout supprimer")},
              [this](bool oui) {
                  if (!oui) return;
                  SauvegardeService* s = service_;
                  tache::lancer(
                      this, [s] { s->supprimerTout(); },
                      [this](const tache::Issue<std::monostate>& r) {
                          if (!r.ok())
                              BarreMessage::echec(this, r,
                                                  QStringLiteral("Les sauvegardes n'ont pas pu être supprimées."));
                          // Emptied before the reload, so the redraw no longer offers the button
                          // for deleting a selection.
                          selection_.vider();
                          charger();
                      });
              });
}
