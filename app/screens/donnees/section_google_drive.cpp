/*
 * Draws the online-backup card and runs its actions. The title row is built once; everything under
 * it lives in corps_, which reconstruire empties and fills again from what the service answers at
 * that moment. The section itself keeps just what the service isn't asked for while drawing: two
 * in-progress flags and the name of the master post as last read. Connecting, disconnecting,
 * naming the post, changing a setting and sending go through tache::lancer, whose second function
 * receives the outcome, reports a failure in the message bar and, where the display depends on it,
 * redraws.
 */
#include "screens/donnees/section_google_drive.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/donnees/sauvegarde_etat.h"
#include "services/donnees/google_drive_backup_service.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace donnees {

// Draws twice. The first reconstruire shows at once what the service already knows;
// lirePosteMaitre then fetches the master post in a task and redraws. In between, posteMaitre_ has
// no value and a connected card says that no post is designated.
SectionGoogleDrive::SectionGoogleDrive(GoogleDriveBackupService& drive, QWidget* parent)
    : QFrame(parent), drive_(drive), nomHote_(QHostInfo::localHostName()) {
    setObjectName(QStringLiteral("sectionGoogleDrive"));
    setProperty("role", "carte");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    auto* tete = new QHBoxLayout;
    auto* ic = new QLabel(this);
    icones::poser(
        ic, icones::nuageHaut, [] { return accent(); }, 22);
    tete->addWidget(ic);
    auto* t = new QLabel(QStringLiteral("Sauvegarde en ligne (Google Drive)"), this);
    apparence::texte(t, 15, 700);
    tete->addWidget(t, 1);
    v->addLayout(tete);
    // Must exist before the change signal is connected and before the first reconstruire, because
    // both lead to code that empties and fills this layout.
    corps_ = new QVBoxLayout;
    corps_->setSpacing(10);
    v->addLayout(corps_);
    connect(&drive_, &GoogleDriveBackupService::change, this, &SectionGoogleDrive::reconstruire);
    reconstruire();
    lirePosteMaitre();
}

void SectionGoogleDrive::lirePosteMaitre() {
    // The work captures the service pointer and not the section, so no member of the widget is
    // read off the UI thread.
    GoogleDriveBackupService* d = &drive_;
    tache::lancer(
        this, [d] { return d->getPosteMaitreActuel(); },
        [this](tache::Issue<std::optional<QString>> r) {
            // A failed read keeps the name known before. The redraw below happens either way, and
            // connecter and designer count on it: they clear their flag and leave it to this
            // method to bring their button back.
            if (r.ok()) posteMaitre_ = *r;
            reconstruire();
        });
}

void SectionGoogleDrive::reconstruire() {
    vider(corps_);
    if (!drive_.connecte()) return construireDeconnecte();
    // Read once for the whole drawing, so that the icon in the account row and the red box below
    // it can't disagree.
    const bool expire = drive_.reconnexionRequise();
    construireCompte(expire);
    if (expire) construireExpiration();
    construirePosteMaitre();
    construireFrequence();
    construireEnvoi();
}

void SectionGoogleDrive::construireDeconnecte() {
    corps_->addWidget(
        texte(QStringLiteral("Envoie automatiquement un exemplaire de la sauvegarde sur Google Drive — utile "
                             "pour restaurer les données sur un autre poste en cas de panne."),
              this, 13, apparence::Ton::secondaire));
    // Label and enabled state both follow connexionEnCours_. As connecter raises the flag and
    // redraws before starting its task, a second click can't start another connection while the
    // browser is open.
    auto* b = new QPushButton(
        connexionEnCours_ ? QStringLiteral("Ouverture du navigateur…") : QStringLiteral("Connecter Google Drive"),
        this);
    b->setObjectName(QStringLiteral("connecterDrive"));
    b->setProperty("variante", "rempli");
    b->setMinimumHeight(40);
    b->setEnabled(!connexionEnCours_);
    connect(b, &QPushButton::clicked, this, &SectionGoogleDrive::connecter);
    corps_->addWidget(b);
}

// The connected account, with its state and the disconnect button.
void SectionGoogleDrive::construireCompte(bool expire) {
    auto* compte = new QHBoxLayout;
    auto* ic = new QLabel(this);
    icones::poser(ic, expire ? icones::erreur : icones::coche, expire ? RoleCouleur::erreur : RoleCouleur::succes, 20);
    compte->addWidget(ic);
    // The service may have no address to give for a connected account; a neutral wording then
    // takes its place.
    compte->addWidget(texte(drive_.email().value_or(QStringLiteral("Compte connecté")), this, 14), 1);
    auto* deco = new QPushButton(QStringLiteral("Déconnecter"), this);
    deco->setObjectName(QStringLiteral("deconnecterDrive"));
    deco->setProperty("variante", "texteDanger");
    GoogleDriveBackupService* d = &drive_;
    connect(deco, &QPushButton::clicked, this, [this, d] {
        // The master post is read again whether or not the disconnection worked. That read ends in
        // a redraw, which goes over to the connect button once connecte() answers false.
        tache::lancer(
            this, [d] { d->deconnecter(); },
            [this](const tache::Issue<std::monostate>& r) {
                if (!r.ok()) BarreMessage::echec(this, r, QStringLiteral("Le compte n'a pas pu être déconnecté"));
                lirePosteMaitre();
            });
    });
    compte->addWidget(deco);
    corps_->addLayout(compte);
}

// Added under the account row while the rest of the card stays available. Its button runs the same
// connecter as a first connection and is greyed by the same flag.
void SectionGoogleDrive::construireExpiration() {
    auto* boite = new QFrame(this);
    boite->setObjectName(QStringLiteral("driveExpire"));
    auto* h = new QHBoxLayout(boite);
    h->addWidget(
        texte(QStringLiteral("Connexion Google expirée — la sauvegarde en ligne ne fonctionne plus tant que le "
                             "compte n'est pas reconnecté."),
              boite, 13, apparence::Ton::erreur),
        1);
    auto* re = new QPushButton(QStringLiteral("Se reconnecter"), boite);
    re->setObjectName(QStringLiteral("reconnecterDrive"));
    re->setProperty("variante", "danger");
    re->setEnabled(!connexionEnCours_);
    connect(re, &QPushButton::clicked, this, &SectionGoogleDrive::connecter);
    h->addWidget(re);
    corps_->addWidget(boite);
}

// The post that sends the copies, and the button that makes it this one.
void SectionGoogleDrive::construirePosteMaitre() {
    auto* maitre = new QHBoxLayout;
    auto* colonne = new QVBoxLayout;
    colonne->addWidget(texte(QStringLiteral("Poste responsable de l'envoi"), this, 12, apparence::Ton::secondaire));
    // True when the name read equals this machine's host name, letter case included. With both at
    // "CAISSE-1", the name gets "(ce poste)" in green and the button is left out. A name not yet
    // read and an empty name both show as no designated post.
    const bool ici = posteMaitre_ && *posteMaitre_ == nomHote_;
    auto* nom = texte(posteMaitre_ && !posteMaitre_->isEmpty()
                          ? *posteMaitre_ + (ici ? QStringLiteral(" (ce poste)") : QString())
                          : QStringLiteral("Aucun poste désigné"),
                      this, 14, ici ? apparence::Ton::succes : apparence::Ton::aucun);
    nom->setObjectName(QStringLiteral("posteMaitre"));
    colonne->addWidget(nom);
    maitre->addLayout(colonne, 1);
    if (!ici) {
        auto* b = new QPushButton(
            designationEnCours_ ? QStringLiteral("Désignation…") : QStringLiteral("Désigner ce poste"), this);
        b->setObjectName(QStringLiteral("designerPoste"));
        b->setProperty("variante", "contour");
        b->setEnabled(!designationEnCours_);
        connect(b, &QPushButton::clicked, this, &SectionGoogleDrive::designer);
        maitre->addWidget(b);
    }
    corps_->addLayout(maitre);
}

void SectionGoogleDrive::construireFrequence() {
    auto* freq = new QLabel(QStringLiteral("Fréquence"), this);
    apparence::texte(freq, 13, 600);
    corps_->addWidget(freq);
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(8);
    grille->setVerticalSpacing(8);
    int i = 0;
    const QString actuel = drive_.intervalle();
    for (const auto& [libelle, cle] : choixIntervalles()) {
        // Six choices to a row: the eighth, i = 7, lands in row 7 / 6 = 1, column 7 % 6 = 1. The
        // key is copied into the callback, which runs long after the loop variable is gone.
        grille->addWidget(
            new ChoixIntervalle(
                libelle, cle == actuel,
                [this, cle = cle] { regler([cle](GoogleDriveBackupService& d) { d.definirIntervalle(cle); }); }, this),
            i / 6, i % 6);
        ++i;
    }
    corps_->addLayout(grille);
    auto* apres = new QCheckBox(QStringLiteral("Après chaque arrêt de caisse"), this);
    apres->setObjectName(QStringLiteral("apresArretCaisse"));
    apres->setChecked(drive_.apresArretCaisse());
    // Connected after setChecked: in the other order, each redraw with the box ticked would emit
    // toggled and write the setting again.
    connect(apres, &QCheckBox::toggled, this,
            [this](bool oui) { regler([oui](GoogleDriveBackupService& d) { d.definirApresArretCaisse(oui); }); });
    corps_->addWidget(apres);
}

// The last copy sent, and the button that sends one now or stops the one running.
void SectionGoogleDrive::construireEnvoi() {
    GoogleDriveBackupService* d = &drive_;
    if (const auto der = drive_.derniereSauvegardeEnLigne())
        corps_->addWidget(texte(
            QStringLiteral("Dernière sauvegarde en ligne : ") + der->toString(QStringLiteral("dd/MM/yyyy à HH:mm")),
            this, 13, apparence::Ton::succes));
    auto* ligne = new QHBoxLayout;
    // Taken once per drawing: the spinner, the greyed send button and the cancel button all depend
    // on it and have to agree.
    const bool envoi = drive_.envoiEnCours();
    if (envoi) ligne->addWidget(new Indicateur(20, {}, this));
    auto* b = new QPushButton(QStringLiteral("Sauvegarder maintenant sur Drive"), this);
    b->setObjectName(QStringLiteral("envoyerDrive"));
    b->setProperty("variante", "rempli");
    b->setMinimumHeight(40);
    b->setIcon(icones::icone(icones::nuageHaut, RoleCouleur::surAccent));
    b->setEnabled(!envoi);
    connect(b, &QPushButton::clicked, this, &SectionGoogleDrive::envoyer);
    ligne->addWidget(b, 1);
    if (envoi) {
        auto* a = new QPushButton(QStringLiteral("Annuler"), this);
        a->setObjectName(QStringLiteral("annulerEnvoi"));
        a->setProperty("variante", "contourDanger");
        a->setMinimumHeight(40);
        // Called directly rather than through a task, unlike the card's other service actions.
        connect(a, &QPushButton::clicked, this, [d] { d->annulerSauvegarde(); });
        ligne->addWidget(a);
    }
    corps_->addLayout(ligne);
}

void SectionGoogleDrive::connecter() {
    connexionEnCours_ = true;
    reconstruire();
    GoogleDriveBackupService* d = &drive_;
    tache::lancer(
        this, [d] { return d->connecter(); },
        [this, d](tache::Issue<bool> r) {
            connexionEnCours_ = false;
            // Two kinds of failure meet here: the task itself failed, or it ended well but the
            // service answered false. The order of the test matters, since the result may be read
            // only when ok() holds. If no error text comes out, a general sentence is shown.
            if (!r.ok() || !*r) {
                const QString e = tache::texteEchec(r, d->derniereErreur().value_or(QString()));
                BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Connexion Google échouée") : e,
                                       BarreMessage::Genre::erreur, 6000);
            }
            lirePosteMaitre();
        });
}

// A setting is a write like any other: off the UI thread, its refusal (a right taken away while the page is
// open) in the red bar, and the page shown again as it stands.
void SectionGoogleDrive::regler(std::function<void(GoogleDriveBackupService&)> changer) {
    // The change to make is copied into the task and applied to the service there, so one method
    // serves both the frequency and the after-closing switch.
    GoogleDriveBackupService* d = &drive_;
    tache::lancer(
        this, [d, changer] { changer(*d); },
        [this](const tache::Issue<std::monostate>& r) {
            // Success needs no redraw from here. After a refusal, reconstruire reads the service
            // again and so takes back the tick or the choice the user has just made on screen.
            if (r.ok()) return;
            reconstruire();
            BarreMessage::echec(this, r, QStringLiteral("Le réglage n'a pas pu être enregistré"));
        });
}

void SectionGoogleDrive::designer() {
    designationEnCours_ = true;
    reconstruire();
    GoogleDriveBackupService* d = &drive_;
    tache::lancer(
        this, [d] { return d->designerCePosteCommeMaitre(); },
        [this](tache::Issue<std::monostate> r) {
            designationEnCours_ = false;
            // The name is read back from the service rather than assumed to be this host's.
            // lirePosteMaitre also does the redraw, while the failure path has to do its own to
            // make the button usable again.
            if (r.ok()) return lirePosteMaitre();
            reconstruire();
            BarreMessage::afficher(this,
                                   tache::texteEchec(r, QStringLiteral("Échec de la désignation du poste maître")),
                                   BarreMessage::Genre::erreur, 4000);
        });
}

// Keeps no flag of its own, unlike connecter and designer: the spinner and the cancel button come
// from envoiEnCours(), read when the service's change signal brings a redraw.
void SectionGoogleDrive::envoyer() {
    GoogleDriveBackupService* d = &drive_;
    tache::lancer(
        this, [d] { return d->sauvegarderMaintenant(); },
        [this, d](tache::Issue<bool> r) {
            if (r.ok() && *r)
                return (void)BarreMessage::afficher(this, QStringLiteral("Sauvegarde envoyée sur Google Drive"),
                                                    BarreMessage::Genre::succes, 6000);
            const QString e = tache::texteEchec(r, d->derniereErreur().value_or(QString()));
            BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Échec de la sauvegarde en ligne") : e,
                                   BarreMessage::Genre::erreur, 6000);
        });
}

}  // namespace donnees
