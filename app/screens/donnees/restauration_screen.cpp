/*
 * Overwrites the data of this post with a backup: a .sql file picked by the user, one of the
 * backups already listed, or the latest one online in a Google Drive account. The page is redrawn
 * whole by reconstruire from source_, the account and file lists, and what the two services say
 * they are doing; their change signals trigger it too. Both file routes meet in restaurerFichier
 * and then lancer, while an account goes through mettreAJourDepuisCompte, each behind a
 * confirmation. Adding, renaming or removing an account ends by reading the account list again,
 * and the follow-up passed to lireComptes then refreshes whatever depends on it.
 */
#include "screens/donnees/restauration_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/donnees/composants_donnees.h"
#include "services/donnees/sauvegarde_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QFrame* cadreCarte(QWidget* parent, const char* nom) {
    auto* f = new QFrame(parent);
    f->setProperty("role", "carte");
    f->setObjectName(QString::fromLatin1(nom));
    return f;
}

// Returns the heading as a loose layout that the caller must add to its card. The title takes the
// stretch, so a widget appended afterwards, like the account button in carteRestaurer, lands at
// the right edge.
QHBoxLayout* tete(QWidget* f, icones::Glyphe g, const QString& titre) {
    auto* h = new QHBoxLayout;
    h->setSpacing(10);
    auto* ic = new QLabel(f);
    icones::poser(
        ic, g, [] { return donnees::accent(); }, 22);
    h->addWidget(ic);
    auto* t = new QLabel(titre, f);
    apparence::texte(t, 15, 700);
    h->addWidget(t, 1);
    return h;
}

}  // namespace

// Either service may be null, and the page is drawn all the same with what remains possible. The
// column has to exist before the signals are connected and the accounts requested, because both
// lead to reconstruire, which writes into it.
RestaurationScreen::RestaurationScreen(SauvegardeService* service, GoogleDriveBackupService* drive,
                                       DialoguesSysteme& dialogues, const QString& cle, QWidget* parent)
    : QWidget(parent), service_(service), drive_(drive), dialogues_(dialogues) {
    setObjectName(QStringLiteral("RestaurationScreen"));
    setProperty("cle", cle);
    colonne_ = donnees::colonneDefilante(this);
    if (service_) connect(service_, &SauvegardeService::change, this, &RestaurationScreen::reconstruire);
    if (drive_) {
        connect(drive_, &GoogleDriveBackupService::change, this, &RestaurationScreen::reconstruire);
        lireComptes();
    } else {
        // Without Drive no reading will come to lower this flag, so it is lowered here.
        chargementComptes_ = false;
    }
    reconstruire();
}

// One answer for both kinds of restore, local and online. It locks the source and the main button,
// so that one cannot be started from this card while the other runs.
bool RestaurationScreen::occupe() const {
    return (service_ && service_->restaurationEnCours()) || (drive_ && drive_->miseAJourEnCours());
}

// A missing service counts as no server. The result governs the banner, the main button, the tiles
// and the file picker.
bool RestaurationScreen::serveur() const { return service_ && service_->estDisponibleLocalement(); }

// Finds the account whose e-mail equals source_. Returns nullptr for the local file and for an
// account no longer listed. The pointer leads into comptes_, so it must not be kept past the next
// reading of the accounts.
const CompteDriveRestauration* RestaurationScreen::compteChoisi() const {
    for (const CompteDriveRestauration& c : comptes_)
        if (c.email == source_) return &c;
    return nullptr;
}

// Reads the accounts again, repairs the chosen source and redraws, then calls the optional
// follow-up. drive_ is used without a test here, so callers must have checked it. The follow-up
// runs after a failed reading too, with the former list still in place.
void RestaurationScreen::lireComptes(std::function<void()> ensuite) {
    GoogleDriveBackupService* d = drive_;
    tache::lancer(
        this, [d] { return d->listerComptesRestauration(); },
        [this, ensuite = std::move(ensuite)](tache::Issue<QList<CompteDriveRestauration>> r) {
            if (r.ok())
                comptes_ = *r;
            else
                BarreMessage::echec(this, r, QStringLiteral("Lecture impossible des comptes de restauration."));
            chargementComptes_ = false;
            // The source may name an account that has just been removed. It then falls back to the
            // local file, so the page does not stay on a choice that the list no longer offers.
            if (source_ != u"__local__" && !compteChoisi()) source_ = QStringLiteral("__local__");
            reconstruire();
            if (ensuite) ensuite();
        });
}

// Receives the data of a combo entry: an account's e-mail or one of the reserved words. Adding an
// account and the loading entry are handled first and never reach source_, which holds only real
// sources.
void RestaurationScreen::choisirSource(const QString& valeur) {
    if (valeur == u"__nouveau__") return ajouterCompte();
    if (valeur == u"__chargement__") return;
    source_ = valeur;
    reconstruire();
}

void RestaurationScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The file list is read on the first showing only; afterwards the refresh button in the
    // heading calls charger directly.
    if (charge_) return;
    charge_ = true;
    // Deferred until the event loop is reached again, so the show event is over before the list is
    // requested. The timer is dropped if the screen goes away first.
    QTimer::singleShot(0, this, &RestaurationScreen::charger);
}

void RestaurationScreen::charger() {
    if (!service_) return;
    SauvegardeService* s = service_;
    tache::lancer(
        this, [s] { return s->listeSauvegardes(); },
        [this](tache::Issue<QList<QFileInfo>> r) {
            // A failed listing leaves the tiles already shown in place.
            if (!r.ok()) return;
            fichiers_ = *r;
            reconstruire();
        });
}

// Clears the column and builds everything again, so callers change the members first. It also runs
// whenever a service signals a change, which is how the running state and the cancel button appear
// and disappear.
void RestaurationScreen::reconstruire() {
    donnees::vider(colonne_);
    auto* h = new QHBoxLayout;
    auto* ic = new QLabel(this);
    icones::poser(
        ic, icones::retourCirculaire, [] { return donnees::accent(); }, 26);
    auto* titre = new QLabel(QStringLiteral("Restauration"), this);
    titre->setObjectName(QStringLiteral("titreEcran"));
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 22, 700);
    auto* actu = new QToolButton(this);
    actu->setObjectName(QStringLiteral("actualiserTitre"));
    actu->setProperty("variante", "icone");
    actu->setToolTip(QStringLiteral("Actualiser"));
    actu->setIcon(icones::icone(icones::actualiser, [] { return donnees::accent(); }));
    actu->setIconSize(QSize(22, 22));
    connect(actu, &QToolButton::clicked, this, &RestaurationScreen::charger);
    h->addWidget(ic);
    h->addWidget(titre, 1);
    h->addWidget(actu);
    colonne_->addLayout(h);
    if (!serveur()) colonne_->addWidget(new donnees::BanniereServeurRequis(this));

    auto* alerte = new QFrame(this);
    alerte->setObjectName(QStringLiteral("avertissementRestauration"));
    auto* ah = new QHBoxLayout(alerte);
    ah->setContentsMargins(14, 10, 14, 10);
    auto* aic = new QLabel(alerte);
    icones::poser(aic, icones::avertissement, RoleCouleur::avertissement, 22);
    ah->addWidget(aic);
    auto* at = donnees::texte(
        QStringLiteral("La restauration écrase toutes les données actuelles. Cette opération est irréversible."),
        alerte, 13, apparence::Ton::avertissement);
    apparence::texte(at, 13, 600);
    ah->addWidget(at, 1);
    colonne_->addWidget(alerte);

    colonne_->addWidget(carteRestaurer());
    // With no backup found the second card is left out entirely instead of standing empty.
    if (!fichiers_.isEmpty()) colonne_->addWidget(carteExistants());
    colonne_->addStretch(1);
}

// Draws the source choice, its help text and the action button. Three situations are told apart:
// the local file, a listed account, and a source that is neither, for which the button stays
// disabled and the help asks for an account.
QWidget* RestaurationScreen::carteRestaurer() {
    QFrame* f = cadreCarte(this, "carteRestaurer");
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    const CompteDriveRestauration* compte = compteChoisi();
    const bool local = source_ == u"__local__";
    QHBoxLayout* h = tete(f, local ? icones::stockage : icones::telecharger, QStringLiteral("Restaurer"));
    if (!comptes_.isEmpty()) {
        auto* gerer = new QPushButton(QStringLiteral("Gérer les comptes"), f);
        gerer->setObjectName(QStringLiteral("gererComptes"));
        gerer->setProperty("variante", "texte");
        gerer->setIcon(icones::icone(icones::engrenage, [] { return donnees::accent(); }));
        connect(gerer, &QPushButton::clicked, this, &RestaurationScreen::gererComptes);
        h->addWidget(gerer);
    }
    v->addLayout(h);
    auto* titreSource = new QLabel(QStringLiteral("Source"), f);
    apparence::texte(titreSource, 13, 600);
    v->addWidget(titreSource);
    const bool enCours = occupe();
    // enCours is true for both kinds of restore, and this tells which one is running. The wording
    // of the button and the target of the cancel button depend on it.
    const bool cloud = drive_ && drive_->miseAJourEnCours();
    auto* choix = new QComboBox(f);
    choix->setObjectName(QStringLiteral("choixSource"));
    choix->addItem(QStringLiteral("Fichier local"), QStringLiteral("__local__"));
    if (drive_) {
        if (chargementComptes_) {
            choix->addItem(QStringLiteral("Chargement des comptes…"), QStringLiteral("__chargement__"));
            // The local file was added just before at index 0, so the loading entry is item 1. It
            // is disabled so that it reads as a notice. The cast checks that the combo uses the
            // standard item model, the only one with per-item flags set this way.
            if (auto* m = qobject_cast<QStandardItemModel*>(choix->model())) m->item(1)->setEnabled(false);
        } else {
            // The label is shortened for display only. The e-mail travels as the entry's data and
            // identifies the account, so two accounts with the same label stay distinct.
            for (const CompteDriveRestauration& c : comptes_)
                choix->addItem(choix->fontMetrics().elidedText(c.label, Qt::ElideRight, 320), c.email);
            choix->addItem(QStringLiteral("+ Ajouter un compte Google"), QStringLiteral("__nouveau__"));
        }
    }
    // findData returns -1 when source_ has no entry in the list, and max(0, -1) then shows entry
    // 0, the local file, instead of a blank combo.
    choix->setCurrentIndex(std::max(0, choix->findData(source_)));
    choix->setEnabled(!enCours);
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so rebuilding
    // the combo does not choose a source by itself.
    connect(choix, &QComboBox::activated, this, [this, choix](int i) {
        // The value is read at once, while the combo surely exists. The choice is applied from the
        // event loop, since choisirSource redraws the page and would replace this combo while it
        // is still emitting its signal.
        const QString valeur = choix->itemData(i).toString();
        // The add entry leaves the source as it was.
        QTimer::singleShot(0, this, [this, valeur] { choisirSource(valeur); });
    });
    v->addWidget(choix);
    QString aide = QStringLiteral("Sélectionnez un fichier .sql sur votre ordinateur.");
    if (compte)
        aide =
            QStringLiteral("Télécharge la dernière sauvegarde en ligne (%1 — %2) et remplace les données de ce poste.")
                .arg(compte->label, compte->email);
    else if (!local)
        aide = QStringLiteral("Sélectionnez un compte Google enregistré, ou ajoutez-en un nouveau.");
    auto* aideL = donnees::texte(aide, f, 13, apparence::Ton::secondaire);
    aideL->setObjectName(QStringLiteral("aideSource"));
    v->addWidget(aideL);
    auto* ligne = new QHBoxLayout;
    QString libelle =
        local ? QStringLiteral("Parcourir et choisir un fichier .sql") : QStringLiteral("Mettre à jour les données");
    if (enCours)
        libelle = cloud ? QStringLiteral("Restauration en cours (via Google Drive)…")
                        : QStringLiteral("Restauration en cours…");
    auto* bouton = new QPushButton(libelle, f);
    bouton->setObjectName(QStringLiteral("parcourir"));
    bouton->setProperty("variante", "rempli");
    bouton->setMinimumHeight(40);
    // Needs three things: nothing running, a local server, and a usable source. The server is
    // required for an online backup too, because its data also replaces that of this post.
    bouton->setEnabled(!enCours && serveur() && (local || compte));
    if (!enCours)
        bouton->setIcon(icones::icone(local ? icones::stockage : icones::telecharger, RoleCouleur::surAccent));
    // The handler follows the source as it was when the button was drawn. That stays right because
    // choisirSource redraws the card, and with it the button, at each change.
    connect(bouton, &QPushButton::clicked, this, [this, local] {
        if (local)
            parcourir();
        else
            mettreAJourDepuisCompte();
    });
    if (enCours) ligne->addWidget(new Indicateur(20, {}, f));
    ligne->addWidget(bouton, 1);
    if (enCours) {
        auto* annuler = new QPushButton(QStringLiteral("Annuler"), f);
        annuler->setObjectName(QStringLiteral("annulerRestauration"));
        annuler->setProperty("variante", "danger");
        annuler->setMinimumHeight(40);
        SauvegardeService* s = service_;
        GoogleDriveBackupService* d = drive_;
        // The cancel goes to the service that was working when the card was drawn. d needs no test
        // in the first branch, as cloud can be true only if drive_ was set.
        connect(annuler, &QPushButton::clicked, this, [s, d, cloud] {
            if (cloud)
                d->annulerMiseAJour();
            else if (s)
                s->annuler();
        });
        ligne->addWidget(annuler);
    }
    v->addLayout(ligne);
    return f;
}

// Lists the backups found by charger, one tile each. A tile's restore action goes through the same
// confirmation as a file picked by hand.
QWidget* RestaurationScreen::carteExistants() {
    QFrame* f = cadreCarte(this, "carteExistants");
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(8);
    v->addLayout(tete(f, icones::horlogeRetour, QStringLiteral("Restaurer depuis une sauvegarde existante")));
    // Read once for all the tiles and captured by value. Without a server the tiles are still
    // listed, but their restore action does nothing.
    const bool serveur = this->serveur();
    for (const QFileInfo& fi : fichiers_) {
        const QString c = fi.absoluteFilePath();
        v->addWidget(new donnees::FichierTile(
            fi, true, false, {}, [] {},
            [this, c, serveur] {
                if (serveur) restaurerFichier(c);
            },
            f));
    }
    return f;
}

// The server is checked before the dialog opens, so the user is not asked for a file that could
// not be used. An empty path means that no file was chosen, and nothing follows.
void RestaurationScreen::parcourir() {
    if (!serveur()) return;
    const QString chemin = dialogues_.fichierAOuvrir(this, QStringLiteral("Choisir un fichier de sauvegarde .sql"),
                                                     QStringLiteral("Sauvegardes SQL (*.sql)"));
    if (chemin.isEmpty()) return;
    restaurerFichier(chemin);
}

// The single gate in front of lancer for a restore from a file, whether the path comes from the
// dialog or from a tile.
void RestaurationScreen::restaurerFichier(const QString& chemin) {
    confirmer(this,
              {QStringLiteral("Confirmer la restauration"),
               QStringLiteral("Cette opération va écraser TOUTES les données actuelles par celles du fichier "
                              "sélectionné.\n\nCette action est irréversible."),
               QStringLiteral("Oui, restaurer")},
              [this, chemin](bool oui) {
                  if (oui) lancer(chemin);
              });
}

// Runs the restore and reports its outcome. It does not redraw the page itself: that is left to
// the service's change signal, connected in the constructor. The service is captured as a plain
// pointer and must outlive the task.
void RestaurationScreen::lancer(const QString& chemin) {
    if (!service_) return;
    SauvegardeService* s = service_;
    tache::lancer(
        this, [s, chemin] { return s->restaurer(chemin); },
        [this, s](tache::Issue<bool> r) {
            // Two levels are tested: ok says the task ended without an error, and the value says
            // whether the restore succeeded. A task that ends normally with false therefore goes
            // on to the error message below.
            if (r.ok() && *r) {
                QString texte =
                    QStringLiteral("Restauration réussie. Redémarrez l'application pour actualiser les données.");
                // The service names the objects it removed during the restore, and they are added
                // to the success message. Two names A and B end it with "A, B."; with none, the
                // sentence is omitted.
                const QStringList retires = s->objetsRetires();
                if (!retires.isEmpty())
                    texte += QStringLiteral(" Retirés (absents du schéma de l'installation) : ") +
                             retires.join(QStringLiteral(", ")) + u'.';
                BarreMessage::afficher(this, texte, BarreMessage::Genre::succes, 8000);
                return;
            }
            // The service's last error is handed over as the fallback text. If that too is empty,
            // the generic wording below is shown, so the message is never blank.
            const QString e = tache::texteEchec(r, s->derniereErreur().value_or(QString()));
            BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Erreur lors de la restauration") : e,
                                   BarreMessage::Genre::erreur, 8000);
        });
}

// Online counterpart of restaurerFichier and lancer, in one method: confirm, run, report. It does
// nothing if the source is not a listed account.
void RestaurationScreen::mettreAJourDepuisCompte() {
    const CompteDriveRestauration* c = compteChoisi();
    if (!c || !drive_) return;
    // Copied because the confirmation and the task outlast this call. A reading of the accounts in
    // the meantime replaces comptes_ and would leave the pointer dangling.
    const CompteDriveRestauration compte = *c;
    confirmer(this,
              {QStringLiteral("Mettre à jour les données ?"),
               QStringLiteral(
                   "Cette opération va écraser TOUTES les données actuelles de ce poste par la dernière sauvegarde "
                   "disponible sur le compte \"%1\" (%2).\n\nCette action est irréversible.")
                   .arg(compte.label, compte.email),
               QStringLiteral("Oui, mettre à jour")},
              [this, compte](bool oui) {
                  if (!oui) return;
                  GoogleDriveBackupService* d = drive_;
                  tache::lancer(
                      this, [d, compte] { return d->mettreAJourLesDonneesDepuisCompte(compte.email); },
                      [this, d, compte](tache::Issue<bool> r) {
                          if (r.ok() && *r)
                              return (void)BarreMessage::afficher(
                                  this,
                                  QStringLiteral(
                                      "Données mises à jour depuis \"%1\". Redémarrez l'application pour actualiser.")
                                      .arg(compte.label),
                                  BarreMessage::Genre::succes, 8000);
                          const QString e = d->derniereErreur().value_or(QString());
                          BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Échec de la mise à jour") : e,
                                                 BarreMessage::Genre::erreur, 8000);
                      });
              });
}

// Works in two stages: the Google connection first, then a dialog that names the account and
// either confirms or drops it. ensuite runs only at the very end of a confirmed addition, once the
// list has been read again.
void RestaurationScreen::ajouterCompte(std::function<void()> ensuite) {
    if (!drive_) return;
    GoogleDriveBackupService* d = drive_;
    tache::lancer(
        this, [d] { return d->connecterCompteRestauration(); },
        [this, d, ensuite = std::move(ensuite)](tache::Issue<std::optional<QString>> r) {
            // Either the task failed, or it ended without giving an account. Both stop here,
            // before the naming dialog.
            if (!r.ok() || !r->has_value()) {
                const QString e = d->derniereErreur().value_or(QString());
                BarreMessage::afficher(this, e.isEmpty() ? QStringLiteral("Connexion Google échouée") : e,
                                       BarreMessage::Genre::erreur, 6000);
                return;
            }
            // The first star opens the task's result, the second the optional inside it; both were
            // checked just above.
            const QString mail = **r;
            auto* dlg = new DialogueSuperpose(this, 380);
            dlg->setObjectName(QStringLiteral("nommerCompte"));
            // At this point the connection is made but the account is neither confirmed nor
            // dropped. A click outside would close the dialog without telling the service which,
            // so the user has to use one of the buttons.
            dlg->definirFermableDehors(false);
            dlg->definirTitre(icones::crayon, QStringLiteral("Nommer ce compte"));
            auto* m = donnees::texte(mail, dlg, 12, apparence::Ton::secondaire);
            dlg->contenu()->addWidget(m);
            auto* champ = new QLineEdit(dlg);
            champ->setObjectName(QStringLiteral("libelleCompte"));
            champ->setPlaceholderText(QStringLiteral("Libellé (ex. Maquis du centre)"));
            dlg->contenu()->addWidget(new QLabel(QStringLiteral("Libellé (ex. Maquis du centre)"), dlg));
            dlg->contenu()->addWidget(champ);
            auto* annuler = new QPushButton(QStringLiteral("Annuler"), dlg);
            annuler->setProperty("variante", "contour");
            auto* ajouter = new QPushButton(QStringLiteral("Ajouter"), dlg);
            ajouter->setProperty("variante", "rempli");
            dlg->ajouterAction(annuler);
            dlg->ajouterAction(ajouter);
            // The guarded pointer turns null when the dialog is destroyed, so the handlers can
            // test it before closing.
            QPointer<DialogueSuperpose> g(dlg);
            connect(annuler, &QPushButton::clicked, dlg, [d, g] {
                // The pending addition is dropped on the service's side as well; closing the
                // dialog alone would leave it waiting.
                d->annulerAjoutCompteRestauration();
                if (g) g->fermer(0);
            });
            connect(ajouter, &QPushButton::clicked, this, [this, d, g, champ, mail, ensuite] {
                // The field belongs to the dialog, so it is read before the dialog is closed. A
                // label left blank, or made of spaces only, becomes empty once trimmed and is
                // replaced by the account's e-mail.
                const QString t = champ->text().trimmed();
                const QString label = t.isEmpty() ? mail : t;
                if (g) g->fermer(1);
                tache::lancer(
                    this, [d, label] { d->confirmerAjoutCompteRestauration(label); },
                    [this, mail, ensuite](tache::Issue<std::monostate> r) {
                        if (!r.ok()) BarreMessage::echec(this, r, QStringLiteral("Le compte n'a pas pu être ajouté."));
                        // The new account becomes the source only after the list has been read
                        // again. lireComptes has by then checked and drawn the former source, so a
                        // second redraw is needed to show the new one.
                        lireComptes([this, mail, ensuite] {
                            source_ = mail;
                            reconstruire();
                            if (ensuite) ensuite();
                        });
                    });
            });
            dlg->ouvrir();
            champ->setFocus();
        });
}

// Opens the list of registered accounts, to rename, remove or add one. The dialog keeps its own
// column of rows, separate from the page, so each change has to refresh both: lireComptes redraws
// the page, then its follow-up redraws the rows.
void RestaurationScreen::gererComptes() {
    if (!drive_) return;
    auto* dlg = new DialogueSuperpose(this, 420);
    dlg->setObjectName(QStringLiteral("gestionComptes"));
    dlg->definirTitre(icones::engrenage, QStringLiteral("Comptes Google Drive enregistrés"));
    auto* lignes = new QVBoxLayout;
    dlg->contenu()->addLayout(lignes);
    QPointer<DialogueSuperpose> g(dlg);
    GoogleDriveBackupService* d = drive_;
    // The redraw is held behind a shared pointer because the rows it creates must be able to call
    // it again, long after this method has returned.
    auto redessiner = std::make_shared<std::function<void()>>();
    *redessiner = [this, g, lignes, d, redessiner] {
        // The redraw often runs at the end of a task, when the dialog may be gone. The rows'
        // layout belongs to that dialog, so this test must come before it is touched.
        if (!g) return;
        donnees::vider(lignes);
        if (comptes_.isEmpty()) lignes->addWidget(donnees::texte(QStringLiteral("Aucun compte enregistré."), g));
        for (const CompteDriveRestauration& c : comptes_) {
            auto* ligne = new QHBoxLayout;
            auto* col = new QVBoxLayout;
            auto* l = donnees::texte(c.label, g, 14);
            apparence::texte(l, 14, 700);
            col->addWidget(l);
            col->addWidget(donnees::texte(c.email, g, 12, apparence::Ton::secondaire));
            ligne->addLayout(col, 1);
            auto* ren = new QToolButton(g);
            ren->setProperty("variante", "icone");
            ren->setToolTip(QStringLiteral("Renommer"));
            ren->setIcon(icones::icone(icones::crayon, [] { return donnees::accent(); }));
            auto* sup = new QToolButton(g);
            sup->setProperty("variante", "icone");
            sup->setToolTip(QStringLiteral("Supprimer"));
            sup->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
            // Copies for the handlers: comptes_ is replaced by each reading, while a click can
            // come much later.
            const QString mail = c.email;
            const QString label = c.label;
            connect(sup, &QToolButton::clicked, this, [this, d, mail, redessiner] {
                tache::lancer(
                    this, [d, mail] { d->supprimerCompteRestauration(mail); },
                    [this, redessiner](tache::Issue<std::monostate> r) {
                        if (!r.ok()) BarreMessage::echec(this, r, QStringLiteral("Le compte n'a pas pu être retiré."));
                        // The rows are redrawn from comptes_, so the redraw waits until that list
                        // has been read again. If the removed account was the chosen source, the
                        // same reading puts the page back on the local file.
                        lireComptes([redessiner] { (*redessiner)(); });
                    });
            });
            // Opens a second dialog with the present label already filled in. The e-mail
            // identifies the account to rename, since the label is the very thing that changes.
            connect(ren, &QToolButton::clicked, this, [this, d, mail, label, redessiner] {
                auto* r = new DialogueSuperpose(this, 360);
                r->definirTitre(icones::crayon, QStringLiteral("Renommer"));
                auto* champ = new QLineEdit(label, r);
                r->contenu()->addWidget(champ);
                auto* non = new QPushButton(QStringLiteral("Annuler"), r);
                non->setProperty("variante", "contour");
                auto* oui = new QPushButton(QStringLiteral("Enregistrer"), r);
                oui->setProperty("variante", "rempli");
                r->ajouterAction(non);
                r->ajouterAction(oui);
                QPointer<DialogueSuperpose> gr(r);
                connect(non, &QPushButton::clicked, r, [gr] {
                    if (gr) gr->fermer(0);
                });
                connect(oui, &QPushButton::clicked, this, [this, d, mail, champ, gr, redessiner] {
                    // Read before closing, as the field belongs to the dialog. An empty name
                    // closes the dialog too, but nothing is sent and the old label stays.
                    const QString t = champ->text().trimmed();
                    if (gr) gr->fermer(1);
                    if (t.isEmpty()) return;
                    tache::lancer(
                        this, [d, mail, t] { d->renommerCompteRestauration(mail, t); },
                        [this, redessiner](tache::Issue<std::monostate> r) {
                            if (!r.ok())
                                BarreMessage::echec(this, r, QStringLiteral("Le compte n'a pas pu être renommé."));
                            lireComptes([redessiner] { (*redessiner)(); });
                        });
                });
                r->ouvrir();
                champ->setFocus();
            });
            ligne->addWidget(ren);
            ligne->addWidget(sup);
            lignes->addLayout(ligne);
        }
    };
    (*redessiner)();
    auto* ajouter = new QPushButton(QStringLiteral("Ajouter un compte"), dlg);
    ajouter->setProperty("variante", "contour");
    ajouter->setIcon(icones::icone(icones::plus, [] { return donnees::accent(); }));
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), dlg);
    fermer->setProperty("variante", "rempli");
    dlg->ajouterAction(ajouter);
    dlg->ajouterAction(fermer);
    // The rows' redraw travels through ajouterCompte as its follow-up. It runs after the naming
    // dialog is confirmed and the accounts are read, so the new row appears in this dialog, which
    // stays open underneath.
    connect(ajouter, &QPushButton::clicked, this,
            [this, redessiner] { ajouterCompte([redessiner] { (*redessiner)(); }); });
    connect(fermer, &QPushButton::clicked, dlg, [g] {
        if (g) g->fermer(0);
    });
    dlg->ouvrir();
}
