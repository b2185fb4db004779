/*
 * Records money received from a client, or paid back to one whose balance is in credit, and shows
 * the resulting balance while the amount is typed. The constructor builds the sections from top to
 * bottom, then `redessiner` runs once and again at each change of the amount. `_sauvegarder` reads
 * the field afresh, refuses a bad amount or a missing till, gives the amount its sign and sends it
 * through `tache::lancer`. `_enCours` covers the time until the reply, which either shows a
 * warning and leaves the dialog open, or opens the drawer for cash and closes with 1.
 */
#include "screens/shared/widgets/dialog_versement.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "screens/shared/documents_clients.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace versement {

// A positive balance is what the client owes, a negative one is credit. `montant` is expected
// positive in both cases; the sign of the balance decides whether it is subtracted or added.
Apercu calculer(const Montant& soldeActuel, const Montant& montant) {
    Apercu a;
    a.remboursement = soldeActuel.estNegatif();
    // Owing 5000 and paying 2000 leaves 3000 " (dû)", paying 5000 leaves 0 " ✓", paying 6000
    // leaves -1000 " (avoir)". With a credit of -3000, refunding 1000 leaves -2000 " (avoir)", and
    // refunding 4000 goes past zero to 1000 " (dû)".
    a.soldeFinal = a.remboursement ? soldeActuel + montant : soldeActuel - montant;
    if (a.soldeFinal > Montant())
        a.suffixe = QStringLiteral(" (dû)");
    else if (a.soldeFinal.estNul())
        a.suffixe = QStringLiteral(" ✓");
    else
        a.suffixe = QStringLiteral(" (avoir)");
    // Red is kept for a client who still owes; a settled balance and a credit stay in the normal
    // colour.
    a.finalRouge = a.soldeFinal > Montant();
    return a;
}

}  // namespace versement

void DialogVersement::ouvrirTiroir() {
    // On a worker, not awaited: a drawer that does not open holds nothing up. The worker shares the
    // devices, so the pulse still goes out when the dialog has closed meanwhile.
    tache::lancer(
        nullptr, [p = peripheriques_] { p->ouvrirTiroir(); }, [](tache::Issue<std::monostate>) {});
}

// Returns once the warning is open, without waiting for "OK", so callers must end their own work
// themselves after calling it.
DialogueSuperpose* _dialogAvertissement(QWidget* contexte, const QString& titre, const QString& message) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 360));
    d->setObjectName(QStringLiteral("avertissement"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("messageAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setObjectName(QStringLiteral("ok"));
    ok->setProperty("variante", "rempli");
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
    return d;
}

// The order of the `construire…` calls is the order on screen. `redessiner` has to come last,
// because it uses the amount field from `construireSaisie` and the labels from
// `construireSoldeFinal`.
DialogVersement::DialogVersement(QWidget* contexte, ClientsService service, const SessionUtilisateur& session,
                                 Client client, Montant soldeActuel, bool mobileMoneyActif, bool carteActif,
                                 std::shared_ptr<PeripheriquesVente> peripheriques)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 420)),
      service_(service),
      session_(session),
      peripheriques_(std::move(peripheriques)),
      client_(std::move(client)),
      soldeActuel_(soldeActuel) {
    setObjectName(QStringLiteral("DialogVersement"));
    const bool remb = estRemboursement();

    construireEntete(remb);
    construireBoiteSolde();
    construireSaisie(remb, mobileMoneyActif, carteActif);
    construireSoldeFinal();
    construireActions(remb);
    redessiner();
}

// Header band: icon, title, the client, close button.
void DialogVersement::construireEntete(bool remb) {
    const ThemeTolvane& t = AppTheme::courant();
    auto* entete = new QWidget(carte());
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(0, 0, 0, 0);
    auto* icone = new QLabel(entete);
    // The primary colour is lightened in the dark theme to stand out from the background. The
    // pixmap is drawn for the screen's pixel ratio to stay sharp, and its colour is settled here,
    // once.
    icone->setPixmap(icones::pixmap(remb ? icones::retourCirculaire : icones::portefeuille,
                                    t.sombre ? t.primaire.lighter(170) : t.primaire, 28, devicePixelRatioF()));
    auto* textes = new QVBoxLayout();
    titre_ = new QLabel(remb ? QStringLiteral("Remboursement client") : QStringLiteral("Versement client"), entete);
    titre_->setObjectName(QStringLiteral("titreVersement"));
    apparence::texte(titre_, 17, 700);
    auto* nom = new QLabel(client_.nomComplet(), entete);
    apparence::ton(nom, apparence::Ton::secondaire);
    textes->addWidget(titre_);
    textes->addWidget(nom);
    auto* fermer = new QToolButton(entete);
    fermer->setObjectName(QStringLiteral("fermerVersement"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
    // `this->` is required: the local button is also called `fermer` and hides the method of that
    // name.
    connect(fermer, &QToolButton::clicked, this, [this] { this->fermer(0); });
    he->addWidget(icone);
    he->addLayout(textes, 1);
    he->addWidget(fermer, 0, Qt::AlignTop);
    contenu()->addWidget(entete);
}

// The balance box.
void DialogVersement::construireBoiteSolde() {
    // Strictly positive means owed; zero or less takes the "Avoir client" wording.
    const bool doit = soldeActuel_ > Montant();
    auto* boite = new QFrame(carte());
    boite->setObjectName(QStringLiteral("boiteSolde"));
    boite->setProperty("du", doit);
    auto* hb = new QHBoxLayout(boite);
    hb->setContentsMargins(14, 10, 14, 10);
    libelleSolde_ = new QLabel(doit ? QStringLiteral("Solde dû") : QStringLiteral("Avoir client"), boite);
    // The label already tells which way the balance goes, so the amount is shown without its sign:
    // -2500 reads as 2500 beside "Avoir client".
    montantSolde_ = new QLabel(texteMontant(soldeActuel_.abs(), StyleMontant::ecran), boite);
    montantSolde_->setObjectName(QStringLiteral("montantSolde"));
    hb->addWidget(libelleSolde_);
    hb->addStretch(1);
    hb->addWidget(montantSolde_);
    contenu()->addWidget(boite);
}

// The amount, the payment mode and the notes.
void DialogVersement::construireSaisie(bool remb, bool mobileMoneyActif, bool carteActif) {
    contenu()->addWidget(new QLabel(remb ? QStringLiteral("Montant remboursé au client (FCFA)")
                                         : QStringLiteral("Montant versé par le client (FCFA)"),
                                    carte()));
    auto* ligneMontant = new QHBoxLayout();
    _montantCtrl = new QLineEdit(carte());
    _montantCtrl->setObjectName(QStringLiteral("montantVersement"));
    _montantCtrl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _montantCtrl->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // DECIMAL(15,2) leaves 13 digits before the decimal point and 2 after; this limit and the
    // column must change together.
    stockdialogues::limiterAuxNombres(_montantCtrl, 15, 2);  // versements_client.montant: DECIMAL(15,2)
    ligneMontant->addWidget(_montantCtrl, 1);
    ligneMontant->addWidget(new QLabel(QStringLiteral("FCFA"), carte()));
    contenu()->addLayout(ligneMontant);
    connect(_montantCtrl, &QLineEdit::textChanged, this, [this] { redessiner(); });
    // Enter saves as the button does, but disabling the button does not stop it, hence the
    // `_enCours` test in `_sauvegarder`.
    connect(_montantCtrl, &QLineEdit::returnPressed, this, &DialogVersement::_sauvegarder);

    contenu()->addWidget(new QLabel(QStringLiteral("Mode de paiement"), carte()));
    modes_ = new QComboBox(carte());
    modes_->setObjectName(QStringLiteral("modeVersement"));
    // Cash is added first and unconditionally, so the list has at least one entry and starts on
    // it. The second argument is the code sent to the service; the first is only what the user
    // reads.
    modes_->addItem(QStringLiteral("Espèces"), QStringLiteral("especes"));
    if (mobileMoneyActif) modes_->addItem(QStringLiteral("Mobile Money"), QStringLiteral("mobile_money"));
    if (carteActif) modes_->addItem(QStringLiteral("Carte"), QStringLiteral("carte"));
    contenu()->addWidget(modes_);

    _notesCtrl = new QLineEdit(carte());
    _notesCtrl->setObjectName(QStringLiteral("notesVersement"));
    _notesCtrl->setPlaceholderText(QStringLiteral("Notes (facultatif)"));
    contenu()->addWidget(_notesCtrl);
}

// The balance after the movement, only while an amount is typed.
void DialogVersement::construireSoldeFinal() {
    // One container holds the label and the amount, so `redessiner` can hide or show the whole
    // line with a single call.
    ligneFinale_ = new QWidget(carte());
    auto* hf = new QHBoxLayout(ligneFinale_);
    hf->setContentsMargins(0, 0, 0, 0);
    hf->addWidget(new QLabel(QStringLiteral("Solde après versement"), ligneFinale_));
    hf->addStretch(1);
    soldeFinal_ = new QLabel(ligneFinale_);
    soldeFinal_->setObjectName(QStringLiteral("soldeFinal"));
    hf->addWidget(soldeFinal_);
    contenu()->addWidget(ligneFinale_);
}

void DialogVersement::construireActions(bool remb) {
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("variante", "texte");
    connect(annuler, &QPushButton::clicked, this, [this] { this->fermer(0); });
    principal_ = new QPushButton(remb ? QStringLiteral("Rembourser") : QStringLiteral("Enregistrer"), carte());
    principal_->setObjectName(QStringLiteral("enregistrerVersement"));
    principal_->setProperty("variante", "rempli");
    principal_->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    // A child of the button placed by hand, outside any layout, at its left, where
    // `definirEnCours` removes the check icon while the ring shows.
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, principal_);
    anneau_->move(10, 8);
    anneau_->hide();
    connect(principal_, &QPushButton::clicked, this, &DialogVersement::_sauvegarder);
    ajouterAction(annuler);
    ajouterAction(principal_);
}

// With no positive amount the line is hidden and its old text left as is, since it is rewritten
// before being shown again. For 5000 owed and 6000 typed, the line shows 1000 followed by "
// (avoir)": the suffix carries the meaning of the dropped sign.
void DialogVersement::redessiner() {
    const Montant m = Montant::lireSaisieCaisse(_montantCtrl->text());
    ligneFinale_->setVisible(m > Montant());
    if (m > Montant()) {
        const versement::Apercu a = versement::calculer(soldeActuel_, m);
        soldeFinal_->setText(texteMontant(a.soldeFinal.abs(), StyleMontant::ecran) + a.suffixe);
        apparence::proprieteStyle(soldeFinal_, "rouge", a.finalRouge);
    }
}

// Switches the flag, the button and the ring together, so they cannot disagree. "Annuler" and the
// header's cross are not touched and stay usable during the save.
void DialogVersement::definirEnCours(bool oui) {
    _enCours = oui;
    principal_->setEnabled(!oui);
    principal_->setIcon(oui ? QIcon() : icones::icone(icones::coche, RoleCouleur::surAccent));
    anneau_->setVisible(oui);
}

void DialogVersement::_sauvegarder() {
    // Enter in the amount field reaches this method even while the button is disabled; without
    // this test it could record the same payment twice.
    if (_enCours) return;
    const Montant m = Montant::lireSaisieCaisse(_montantCtrl->text());
    // Zero and negative amounts stop here, so the sign sent to the service comes solely from
    // `estRemboursement`.
    if (m <= Montant()) {
        _dialogAvertissement(this, QStringLiteral("Montant invalide"), QStringLiteral("Montant invalide"));
        return;
    }
    // Checked before the busy state is set, so a user without a till gets the alert, nothing is
    // sent and the form stays ready.
    if (!session_.caisseId()) {
        alerterCaisseRequise(this,
                             QStringLiteral("Vous devez être rattaché à une caisse pour effectuer cette opération."));
        return;
    }
    definirEnCours(true);
    // Falls back to cash when the list has no current entry or its code is empty, so the service
    // receives a mode in every case.
    const QString mode =
        modes_->currentData().toString().isEmpty() ? QStringLiteral("especes") : modes_->currentData().toString();
    // A payment is sent as typed and a refund negated: 2000 paid back goes out as -2000.
    // Subtracting this signed amount from the balance gives the figure of the preview: -3000 less
    // -2000 is -1000.
    const Montant signe = estRemboursement() ? -m : m;
    // The client, the notes and the service are copied here so that the worker's lambda reads
    // neither the widgets nor `this`.
    const qint64 clientId = client_.id;
    const QString notes = _notesCtrl->text().trimmed();
    ClientsService svc = service_;
    tache::lancer(
        this, [svc, clientId, signe, mode, notes]() mutable { return svc.saveVersement(clientId, signe, mode, notes); },
        [this, mode](const tache::Issue<bool>& r) {
            // Released before the result is looked at, so that after a failure the user can
            // correct and try again in the same dialog.
            definirEnCours(false);
            // Two failures end here: a call that did not complete, and one that completed but
            // answered false. `r.ok()` must be tested first, as `*r` has a value to read only
            // then. The title and text follow which of the two it was.
            if (!r.ok() || !*r) {
                _dialogAvertissement(this, r.ok() ? QStringLiteral("Erreur") : tache::titreEchec(r),
                                     tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"),
                                                       QStringLiteral("le versement n'est pas enregistré")));
                return;
            }
            // Uses the mode captured at the time of sending, not the list's present entry, which
            // can change during the call. The drawer opens for a cash refund as well, and only
            // once the service has confirmed.
            if (mode == u"especes") ouvrirTiroir();
            // 1 tells a recorded movement from the 0 given by "Annuler" and the header's cross.
            fermer(1);
        });
}
