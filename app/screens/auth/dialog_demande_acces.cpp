/*
 * Lets a post ask a server for access and wait for someone to accept it. The dialog moves through
 * four steps, entry, preparation, waiting and end, each with its own view, and the refresh methods
 * redraw the widgets from stored state, so handlers change the state first and refresh afterwards.
 * A search can fill in the address; sending prepares a request in a task, then a follower object
 * reports results until the request is accepted, refused or expired. On acceptance the password is
 * stored before the database connection is set up. Task callbacks first check whether the dialog
 * has been closed in the meantime.
 */
#include "screens/auth/dialog_demande_acces.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/auth/dialog_jumelage.h"
#include "screens/shared/libelle_erreur.h"
#include "screens/shared/widgets/police_code.h"
#include "services/commun/database_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialog_demande_detail {

QLabel* libelle(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    apparence::texte(l, 13, 500);
    return l;
}

QLabel* texteGris(const QString& texte, QWidget* parent, int taille = 13) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    l->setProperty("role", "secondaire");
    apparence::texte(l, taille);
    return l;
}

}  // namespace dialog_demande_detail

namespace ddd = dialog_demande_detail;

// Falls back to a neutral name when the machine name says nothing: blank or " localhost " gives
// "Poste", while "CAISSE-3" is kept. The comparison is case-sensitive.
QString DialogDemandeAcces::nomParDefaut(const QString& nomMachine) {
    const QString n = nomMachine.trimmed();
    return n.isEmpty() || n == u"localhost" ? QStringLiteral("Poste") : n;
}

// Builds the four views once and stacks them in the dialog; afficherEtape then shows one at a
// time. The service is made from outils_, so outils_ has to be declared before service_: members
// are initialised in declaration order.
DialogDemandeAcces::DialogDemandeAcces(QWidget* contexte, DatabaseService& db, std::function<void()> ouvrirJumelage,
                                       OutilsAdmission outils)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 400)),
      db_(db),
      ouvrirJumelage_(std::move(ouvrirJumelage)),
      outils_(std::move(outils)),
      service_(outils_.dependances()) {
    setObjectName(QStringLiteral("DialogDemandeAcces"));
    definirTitre(icones::personneCoche, QStringLiteral("Demander l'accès"));
    // Closing ends the follow-up, so a stray tap outside must not count as closing.
    definirFermableDehors(false);
    QWidget* c = carte();

    vueSaisie_ = construireSaisie();
    vuePreparation_ = new QWidget(c);
    {
        auto* v = new QVBoxLayout(vuePreparation_);
        v->setContentsMargins(0, 24, 0, 24);
        v->setSpacing(14);
        auto* spin = new Indicateur(28, {}, vuePreparation_);
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(spin);
        h->addStretch(1);
        v->addLayout(h);
        auto* t = ddd::texteGris(QStringLiteral("Préparation de la demande…"), vuePreparation_, 14);
        t->setAlignment(Qt::AlignCenter);
        v->addWidget(t);
    }
    vueAttente_ = construireAttente();
    vueFin_ = new QWidget(c);
    {
        auto* v = new QVBoxLayout(vueFin_);
        v->setContentsMargins(0, 16, 0, 16);
        v->setSpacing(12);
        auto* icone = new QLabel(vueFin_);
        icone->setAlignment(Qt::AlignCenter);
        icones::poser(icone, icones::interdit, RoleCouleur::avertissement, 48);
        fin_ = new QLabel(vueFin_);
        fin_->setObjectName(QStringLiteral("messageFin"));
        fin_->setAlignment(Qt::AlignCenter);
        fin_->setWordWrap(true);
        apparence::texte(fin_, 14, 500);
        v->addWidget(icone);
        v->addWidget(fin_);
    }
    for (QWidget* w : {vueSaisie_, vuePreparation_, vueAttente_, vueFin_}) contenu()->addWidget(w);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), c);
    annuler_->setObjectName(QStringLiteral("annuler"));
    annuler_->setProperty("variante", "texte");
    demander_ =
        new QPushButton(icones::icone(icones::envoyer, RoleCouleur::surAccent), QStringLiteral("Demander l'accès"), c);
    demander_->setObjectName(QStringLiteral("demander"));
    demander_->setProperty("variante", "rempli");
    fermer_ = new QPushButton(QStringLiteral("Fermer"), c);
    fermer_->setObjectName(QStringLiteral("fermer"));
    fermer_->setProperty("variante", "texte");
    nouvelle_ = new QPushButton(QStringLiteral("Nouvelle demande"), c);
    nouvelle_->setObjectName(QStringLiteral("nouvelleDemande"));
    nouvelle_->setProperty("variante", "rempli");
    // The four buttons are added once for the dialog's whole life; majActions picks the ones that
    // suit the step.
    for (QPushButton* b : {annuler_, demander_, fermer_, nouvelle_}) ajouterAction(b);
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(fermer_, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(demander_, &QPushButton::clicked, this, &DialogDemandeAcces::demander);
    connect(nouvelle_, &QPushButton::clicked, this, &DialogDemandeAcces::nouvelleDemande);

    // Closed means no more polling, even before the dialog is deleted.
    connect(this, &DialogueSuperpose::ferme, this, [this] { arreterSuivi(); });
    // Must stay last: it refreshes views, labels and buttons that all have to exist by now.
    afficherEtape(Etape::saisie);
}

DialogDemandeAcces::~DialogDemandeAcces() { arreterSuivi(); }

QWidget* DialogDemandeAcces::construireSaisie() {
    auto* vue = new QWidget(carte());
    auto* l = new QVBoxLayout(vue);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(
        ddd::texteGris(QStringLiteral("Ce poste va demander l'autorisation de se connecter. Un responsable l'acceptera "
                                      "depuis le serveur ou un poste déjà autorisé (Paramètres → Jumelage)."),
                       vue));
    l->addSpacing(4);

    // The name source in the tools is optional; without it the system's host name is used. Either
    // one goes through nomParDefaut, so the field does not start blank.
    nom_ = new QLineEdit(nomParDefaut(outils_.nomMachine ? outils_.nomMachine() : QSysInfo::machineHostName()), vue);
    nom_->setObjectName(QStringLiteral("nom"));
    nom_->setPlaceholderText(QStringLiteral("Caisse 2"));
    nom_->setMaxLength(100);
    nom_->addAction(icones::icone(icones::appareils, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    l->addWidget(ddd::libelle(QStringLiteral("Nom de ce poste"), vue));
    l->addWidget(nom_);

    const QString hote = db_.hoteServeur();
    hote_ = new QLineEdit(hote == u"127.0.0.1" ? QString() : hote, vue);
    hote_->setObjectName(QStringLiteral("adresse"));
    hote_->setPlaceholderText(QStringLiteral("192.168.1.100"));
    hote_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    hote_->addAction(icones::icone(icones::serveur, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    boutonRecherche_ = new QToolButton(vue);
    boutonRecherche_->setObjectName(QStringLiteral("rechercher"));
    boutonRecherche_->setToolTip(QStringLiteral("Rechercher le serveur sur le réseau"));
    boutonRecherche_->setIcon(icones::icone(icones::loupe, RoleCouleur::contour));
    boutonRecherche_->setIconSize(QSize(20, 20));
    boutonRecherche_->setFixedSize(40, 40);
    boutonRecherche_->setCursor(Qt::PointingHandCursor);
    auto* ligneHote = new QHBoxLayout;
    ligneHote->setSpacing(8);
    ligneHote->addWidget(hote_, 1);
    ligneHote->addWidget(boutonRecherche_);
    l->addWidget(ddd::libelle(QStringLiteral("Adresse du serveur"), vue));
    l->addLayout(ligneHote);
    connect(boutonRecherche_, &QToolButton::clicked, this, &DialogDemandeAcces::rechercher);
    // Each edit redraws the entry view, so the ticked chip follows the address typed by hand.
    connect(hote_, &QLineEdit::textChanged, this, [this] { majSaisie(); });

    ligneRecherche_ = new QWidget(vue);
    auto* lr = new QHBoxLayout(ligneRecherche_);
    lr->setContentsMargins(0, 2, 0, 2);
    lr->setSpacing(8);
    auto* spin = new Indicateur(14, {}, ligneRecherche_);
    lr->addWidget(spin);
    lr->addWidget(ddd::texteGris(QStringLiteral("Recherche du serveur sur le réseau…"), ligneRecherche_, 12), 1);
    l->addWidget(ligneRecherche_);
    texteRecherche_ = ddd::texteGris(QString(), vue, 12);
    texteRecherche_->setObjectName(QStringLiteral("messageRecherche"));
    l->addWidget(texteRecherche_);
    puces_ = new QWidget(vue);
    puces_->setObjectName(QStringLiteral("serveursTrouves"));
    auto* lp = new QHBoxLayout(puces_);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->setSpacing(6);
    l->addWidget(puces_);

    erreurLabel_ = libelleErreur(vue);
    l->addWidget(erreurLabel_);

    auto* lien = new QPushButton(QStringLiteral("J'ai un code de jumelage (ancienne méthode)"), vue);
    lien->setObjectName(QStringLiteral("lienCode"));
    lien->setProperty("variante", "texte");
    lien->setCursor(Qt::PointingHandCursor);
    auto* ligneLien = new QHBoxLayout;
    ligneLien->addWidget(lien);
    ligneLien->addStretch(1);
    l->addLayout(ligneLien);
    connect(lien, &QPushButton::clicked, this, [this] {
        // Copied before closing, so that the call below no longer relies on a member of this
        // dialog.
        const auto suite = ouvrirJumelage_;
        fermer(0);
        if (suite) suite();
    });
    return vue;
}

// Lays out the waiting view with empty labels; majAttente fills them once a request exists.
QWidget* DialogDemandeAcces::construireAttente() {
    auto* vue = new QWidget(carte());
    auto* l = new QVBoxLayout(vue);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(10);
    auto* titre = ddd::texteGris(QStringLiteral("Code de vérification"), vue, 12);
    titre->setAlignment(Qt::AlignCenter);
    l->addWidget(titre);
    code_ = new QLabel(vue);
    code_->setObjectName(QStringLiteral("codeVerification"));
    code_->setAlignment(Qt::AlignCenter);
    policeCode(code_, 36, true, 6);
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(code_);
    consigne_ = new QLabel(vue);
    consigne_->setObjectName(QStringLiteral("consigne"));
    consigne_->setWordWrap(true);
    consigne_->setAlignment(Qt::AlignCenter);
    apparence::texte(consigne_, 13);
    l->addWidget(consigne_);
    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(8);
    ligne->addStretch(1);
    ligne->addWidget(new Indicateur(14, {}, vue));
    statut_ = new QLabel(vue);
    statut_->setObjectName(QStringLiteral("statut"));
    ligne->addWidget(statut_);
    ligne->addStretch(1);
    l->addLayout(ligne);
    serveur_ = ddd::texteGris(QString(), vue, 12);
    serveur_->setObjectName(QStringLiteral("serveur"));
    serveur_->setAlignment(Qt::AlignCenter);
    l->addWidget(serveur_);
    return vue;
}

void DialogDemandeAcces::showEvent(QShowEvent* e) {
    DialogueSuperpose::showEvent(e);
    if (rechercheLancee_) return;
    // Set even when no search follows, so showing the dialog again later never starts one by
    // itself.
    rechercheLancee_ = true;
    // Once, after the first frame, when the post knows no server yet.
    if (hote_->text().isEmpty())
        QTimer::singleShot(0, this, [this] {
            // This runs on a later turn of the event loop, when the dialog may already be hidden
            // or on another step.
            if (isVisible() && etape_ == Etape::saisie) rechercher();
        });
}

// Changes the step and redraws everything from the stored state. Callers must set erreur_,
// messageFin_ or courante_ before the call, or the new view opens with the former content.
void DialogDemandeAcces::afficherEtape(Etape e) {
    etape_ = e;
    vueSaisie_->setVisible(e == Etape::saisie);
    vuePreparation_->setVisible(e == Etape::preparation);
    vueAttente_->setVisible(e == Etape::attente);
    vueFin_->setVisible(e == Etape::terminee);
    majSaisie();
    majAttente();
    fin_->setText(messageFin_.value_or(QString()));
    majActions();
}

// Entry shows cancel and request, waiting shows cancel, and the end shows close and new request;
// preparation shows no button. Requesting is blocked while a search runs, since its result may
// still change the address.
void DialogDemandeAcces::majActions() {
    annuler_->setVisible(etape_ == Etape::saisie || etape_ == Etape::attente);
    demander_->setVisible(etape_ == Etape::saisie);
    demander_->setEnabled(!recherche_);
    fermer_->setVisible(etape_ == Etape::terminee);
    nouvelle_->setVisible(etape_ == Etape::terminee);
}

// Redraws the entry view from the search state, the servers found and the error. It leaves the
// name and address fields alone, which matters because the address field's change signal calls it.
void DialogDemandeAcces::majSaisie() {
    ligneRecherche_->setVisible(recherche_);
    boutonRecherche_->setEnabled(!recherche_);
    texteRecherche_->setText(messageRecherche_.value_or(QString()));
    texteRecherche_->setVisible(!recherche_ && messageRecherche_.has_value());
    // One chip per server when the search found several.
    auto* lp = static_cast<QHBoxLayout*>(puces_->layout());
    while (QLayoutItem* it = lp->takeAt(0)) {
        // Clicking a chip changes the address, which leads back here while that chip is still
        // emitting its signal; deleting it at once would destroy the sender during its own click.
        if (QWidget* w = it->widget()) w->deleteLater();
        // takeAt gives up ownership of the layout item, so it is deleted here. The trailing
        // stretch is such an item without a widget.
        delete it;
    }
    // One server needs no choice, as the search has already put it in the field; chips appear from
    // two on.
    const bool puces = !recherche_ && serveurs_.size() > 1;
    if (puces) {
        for (const QString& s : serveurs_) {
            auto* b = new QPushButton(s, puces_);
            b->setObjectName(QStringLiteral("puce"));
            b->setCheckable(true);
            b->setChecked(s == hote_->text().trimmed());
            b->setProperty("choisie", b->isChecked());
            b->setCursor(Qt::PointingHandCursor);
            // The address is captured by value because the next search clears the list it comes
            // from.
            connect(b, &QPushButton::clicked, this, [this, s] { hote_->setText(s); });
            lp->addWidget(b);
        }
        lp->addStretch(1);
    }
    puces_->setVisible(puces);
    erreurLabel_->setText(erreur_.value_or(QString()));
    erreurLabel_->setVisible(erreur_.has_value());
    majActions();
}

// Acceptance wins over everything else; then the text depends on whether the request was sent and
// whether the last result was unreachable. Unreachable before sending speaks of a new attempt to
// send, unreachable after sending of a difficult connection.
QString DialogDemandeAcces::ligneStatut() const {
    if (acceptee_) return QStringLiteral("Demande acceptée — connexion au serveur…");
    // The follower knows best while it exists; once it is gone, the copy kept in the request
    // answers.
    const bool envoyee = suivi_ ? suivi_->envoyee() : (courante_ && courante_->envoyee);
    const bool difficile = dernierSuivi_ && dernierSuivi_->etat == EtatDemande::injoignable;
    if (envoyee)
        return difficile ? QStringLiteral("Connexion difficile — nouvel essai automatique…")
                         : QStringLiteral("En attente d'acceptation…");
    return difficile ? QStringLiteral("Serveur difficile à joindre — nouvel essai d'envoi automatique…")
                     : QStringLiteral("Envoi de la demande…");
}

void DialogDemandeAcces::majAttente() {
    // The constructor and the entry step also come through here, before any request exists.
    if (!courante_) return;
    code_->setText(courante_->codeVerification());
    consigne_->setText(
        QStringLiteral("Un responsable doit accepter « ") + courante_->nom +
        QStringLiteral(" » sur le serveur ou un poste autorisé (Paramètres → Jumelage). Vérifiez avec lui que "
                       "ce même code s'affiche de son côté."));
    // The last stored result may still be "unreachable" when acceptance arrives, so acceptance has
    // to switch the warning tone off explicitly.
    const bool difficile = !acceptee_ && dernierSuivi_ && dernierSuivi_->etat == EtatDemande::injoignable;
    statut_->setText(ligneStatut());
    apparence::texte(statut_, 12);
    apparence::ton(statut_, difficile ? apparence::Ton::avertissement : apparence::Ton::secondaire);
    // Taken from the request and not from the field, so it names the server this request is really
    // addressed to.
    serveur_->setText(QStringLiteral("Serveur : ") + courante_->hote);
}

// Runs at most one search at a time. The former message, servers and error are dropped first, so
// nothing from an earlier search shows beside the progress line.
void DialogDemandeAcces::rechercher() {
    if (recherche_) return;
    recherche_ = true;
    messageRecherche_.reset();
    serveurs_.clear();
    erreur_.reset();
    majSaisie();
    // The task gets its own copy of the service, so it does not use this dialog's member while it
    // runs; the database is passed by address and must outlive the task.
    DemandeAccesService service = service_;
    DatabaseService* db = &db_;
    tache::lancer(
        this, [service, db]() mutable { return service.rechercherServeurs(*db); },
        [this](tache::Issue<QStringList> r) {
            // Lowered before any early return, so the flag cannot stay raised after the search has
            // ended.
            recherche_ = false;
            if (estFerme()) return;
            serveurs_ = r.ok() ? *r : QStringList();  // a failed scan counts as nothing found
            if (serveurs_.size() == 1) {
                hote_->setText(serveurs_.first());
                messageRecherche_ = QStringLiteral("Serveur trouvé : ") + serveurs_.first();
            } else if (serveurs_.isEmpty()) {
                messageRecherche_ = QStringLiteral(
                    "Aucun serveur trouvé sur le réseau — saisissez son adresse ou scannez le QR affiché sur le "
                    "serveur (Paramètres → Jumelage).");
            } else {
                messageRecherche_ = QStringLiteral("Plusieurs serveurs trouvés — choisissez le vôtre :");
            }
            // Filling the field above may already have redrawn the view through its change signal,
            // but before the message was set; this call makes the message appear.
            majSaisie();
        });
}

// Checks the fields, prepares the request in a task, then starts following it. A failure returns
// to the entry step, where the typed name and address are still in their fields.
void DialogDemandeAcces::demander() {
    const QString nom = nom_->text().trimmed();
    const QString hote = hote_->text().trimmed();
    // Both values are trimmed first, so a field holding only spaces counts as missing.
    if (nom.isEmpty() || hote.isEmpty()) {
        erreur_ = QStringLiteral("Nom du poste et adresse du serveur requis");
        majSaisie();
        return;
    }
    erreur_.reset();
    afficherEtape(Etape::preparation);
    DemandeAccesService service = service_;
    tache::lancer(
        this, [service, hote, nom]() mutable { return service.preparer(hote, nom); },
        [this](tache::Issue<DemandeEnCours> r) {
            if (estFerme()) return;
            if (!r.ok()) {
                erreur_ = tache::texteEchec(r, QStringLiteral("Préparation impossible."));
                afficherEtape(Etape::saisie);
                return;
            }
            courante_ = *r;
            // Cleared so that a new request does not open with the warning left by the previous
            // one.
            dernierSuivi_.reset();
            acceptee_ = false;
            // The follower is made from the stored request, which therefore has to be assigned
            // first.
            suivi_ = service_.suivre(*courante_);
            connect(suivi_.get(), &SuiviDemande::resultat, this, &DialogDemandeAcces::surSuivi);
            afficherEtape(Etape::attente);
        });
}

// Can be called repeatedly: closing, the destructor and the final results all come here, and once
// release has emptied suivi_ the next call returns at once. Disconnecting after the cancel keeps
// late results from reaching the dialog.
void DialogDemandeAcces::arreterSuivi() {
    if (!suivi_) return;
    suivi_->annuler();
    suivi_->disconnect(this);
    // It may be emitting the very result that stops it.
    suivi_.release()->deleteLater();
}

// Receives each result of the follower. Accepted, refused and expired end the follow-up; waiting
// and unreachable only refresh the waiting view, and the follower carries on.
void DialogDemandeAcces::surSuivi(const ResultatSuivi& r) {
    if (estFerme()) return;
    switch (r.etat) {
        case EtatDemande::acceptee: {
            // Read before the follower is stopped, because arreterSuivi empties suivi_ and the
            // answer would be lost.
            const bool envoyee = suivi_ && suivi_->envoyee();
            arreterSuivi();
            if (courante_) courante_->envoyee = envoyee;
            acceptee_ = true;
            majAttente();
            CredentialsService places = outils_.credentials;
            // Copied out of r, a reference that may no longer be valid when the tasks run after
            // this method has returned.
            const QString mdp = r.motDePasse;
            const QString empreinte = r.empreinteServeur;
            const QString hote = courante_ ? courante_->hote : hote_->text().trimmed();
            DatabaseService* db = &db_;
            // The password is kept first; the connection steps follow only while the dialog is shown.
            tache::lancer(
                this, [places, mdp, empreinte]() mutable { enregistrerAdmission(places, mdp, empreinte); },
                [this, db, mdp, hote](tache::Issue<std::monostate> s) {
                    if (estFerme()) return;  // kept, but no connection steps
                    if (!s.ok()) {
                        // Withdrawn because the password could not be stored: the request ends on
                        // the error text and no connection is attempted.
                        acceptee_ = false;
                        messageFin_ = s.erreur;
                        afficherEtape(Etape::terminee);
                        return;
                    }
                    // Started from the first task's callback, so the connection steps begin only
                    // once the password has been stored.
                    tache::lancer(
                        this,
                        [db, mdp, hote] {
                            db->init(mdp);
                            db->configurerHote(hote);
                        },
                        [this](tache::Issue<std::monostate>) { fermer(1); });
                });
            return;
        }
        case EtatDemande::refusee:
            arreterSuivi();
            // Set before the step changes, since afficherEtape copies it into the final label.
            messageFin_ = QStringLiteral("La demande a été refusée.");
            afficherEtape(Etape::terminee);
            return;
        case EtatDemande::expiree:
            arreterSuivi();
            messageFin_ = QStringLiteral("La demande a expiré : personne ne l'a acceptée dans les 30 minutes.");
            afficherEtape(Etape::terminee);
            return;
        case EtatDemande::enAttente:
        case EtatDemande::injoignable:
            // Kept because ligneStatut and the tone in majAttente are worked out from the last
            // result.
            dernierSuivi_ = r;
            majAttente();
            return;
    }
}

// Forgets the request and its outcome and goes back to the entry step. The name, the address and
// the servers found are left in place, so a refused post can ask again without typing them anew.
void DialogDemandeAcces::nouvelleDemande() {
    arreterSuivi();
    courante_.reset();
    dernierSuivi_.reset();
    messageFin_.reset();
    acceptee_ = false;
    afficherEtape(Etape::saisie);
}

DialogDemandeAcces* ouvrirDemandeAcces(QWidget* contexte, DatabaseService& db, OutilsAdmission outils) {
    // The link to the pairing dialog may be used after the opener has been destroyed; the guarded
    // pointer is then null and nothing opens.
    QPointer<QWidget> ouvreur(contexte);
    DatabaseService* base = &db;
    auto* d = new DialogDemandeAcces(
        contexte, db,
        [ouvreur, base, outils] {
            if (ouvreur) ouvrirDialogJumelage(ouvreur, *base, outils);
        },
        outils);
    d->ouvrir();
    return d;
}
