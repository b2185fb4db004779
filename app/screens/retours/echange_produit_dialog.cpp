/*
 * Runs an exchange of products, weighing goods given back against goods taken, then offers the
 * ticket of a finished exchange. Input goes into etat_, and afficherResume() reads amounts,
 * visibility and permissions back from it, so a handler that affects the amounts changes the state
 * first and redraws after. show() opens the dialog on a waiting page while _charger() reads the
 * products; _valider() sends the exchange and waits for its outcome. The caller's callback gets a
 * result on success, or an empty optional if the dialog closes without one. The printing function
 * starts from that result.
 */
#include "screens/retours/echange_produit_dialog.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "screens/retours/retour_produit_etat.h"
#include "services/retours/echanges_produits_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"
#include "services/vente/vente_service.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A size of 0 leaves the label's font alone, and the weight is then ignored too.
QLabel* texteEchange(const QString& t, QWidget* parent, int taille = 0, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    if (taille) apparence::texte(l, taille, graisse);
    return l;
}

// valeur is an output: the label is created here, empty, and stored in the caller's pointer,
// through which afficherResume() sets its text later.
QWidget* ligneValeur(const QString& libelle, QLabel*& valeur, const char* nom, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(texteEchange(libelle, w), 1);
    valeur = texteEchange(QString(), w, 15, 700);
    valeur->setObjectName(QString::fromLatin1(nom));
    valeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(valeur);
    return w;
}

QFrame* filetEchange(QWidget* parent, bool vertical = false) {
    auto* f = new QFrame(parent);
    f->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    return f;
}

}  // namespace

// The construire methods fill the member pointers that afficherResume() uses without a test, so
// that call has to stay last, once the summary and both lists exist.
EchangeProduitDialog::EchangeProduitDialog(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                                           Suite suite)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 1140)),
      db_(db),
      session_(session),
      suite_(std::move(suite)) {
    setObjectName(QStringLiteral("EchangeProduitDialog"));
    definirFermableDehors(false);
    // Needed before the lists are built, as construireListe() reads it. The test is on the width
    // granted for this window, not on the 1140 asked for: 900 gives three columns side by side,
    // 899 a single stacked one.
    large_ = responsiveDialogWidth(contexte, 1140) >= 900;
    definirTitre(icones::fleches, QStringLiteral("Échanger un produit"));

    construireEntete();

    pile_ = new QStackedWidget(carte());
    // The fixed height keeps the dialog from jumping when the lists replace the waiting page or
    // when lines are added; the content scrolls instead.
    pile_->setFixedHeight(large_ ? 520 : 560);
    auto* attente = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch();
    va->addWidget(new Indicateur(28, {}, attente), 0, Qt::AlignCenter);
    va->addStretch();
    // The waiting page has to be added first: it is index 0, shown from the start, and _charger()
    // moves to the body by its index, 1.
    pile_->addWidget(attente);

    // The two lists and the summary.
    QWidget* resume = construireResume();

    QWidget* corps = nullptr;
    if (large_) {
        corps = new QWidget(pile_);
        auto* h = new QHBoxLayout(corps);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(construireListe(true, corps, lignesRendus_, sousTotalRendu_), 1);
        h->addWidget(filetEchange(corps, true));
        h->addWidget(construireListe(false, corps, lignesRepris_, sousTotalRepris_), 1);
        h->addWidget(filetEchange(corps, true));
        // Here the summary scrolls by itself, as each of the two lists does in this layout.
        auto* zone = miseenpage::zoneDefilante(resume, corps, Qt::ScrollBarAsNeeded);
        h->addWidget(zone, 1);
    } else {
        auto* colonne = new QWidget;
        auto* v = new QVBoxLayout(colonne);
        v->setContentsMargins(0, 0, 6, 0);
        v->setSpacing(10);
        v->addWidget(construireListe(true, colonne, lignesRendus_, sousTotalRendu_));
        v->addWidget(construireListe(false, colonne, lignesRepris_, sousTotalRepris_));
        v->addWidget(filetEchange(colonne));
        // The summary was built without a parent because its place depends on the width. In the
        // narrow layout it joins the column, which scrolls as a whole.
        resume->setParent(colonne);
        v->addWidget(resume);
        auto* zone = miseenpage::zoneDefilante(colonne, pile_, Qt::ScrollBarAsNeeded);
        corps = zone;
    }
    pile_->addWidget(corps);
    contenu()->addWidget(pile_);
    // A successful exchange sets rendu_ before closing, so this handler then stays silent and the
    // caller is not answered twice.
    connect(this, &CoucheModale::ferme, this, [this](int) {
        if (!rendu_ && suite_) suite_(std::nullopt);
    });
    afficherResume();
}

// The customer's name and the close button.
void EchangeProduitDialog::construireEntete() {
    auto* entete = new QWidget(carte());
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(0, 0, 0, 0);
    client_ = new QLineEdit(entete);
    client_->setObjectName(QStringLiteral("clientEchange"));
    client_->setPlaceholderText(QStringLiteral("Client (optionnel)"));
    // Kept as typed; surrounding spaces are trimmed only when the exchange is sent. No redraw
    // follows, as the name changes no amount.
    connect(client_, &QLineEdit::textChanged, this, [this](const QString& t) { etat_.client = t; });
    fermerHaut_ = new QPushButton(entete);
    fermerHaut_->setObjectName(QStringLiteral("fermerEchange"));
    fermerHaut_->setProperty("variante", "texte");
    fermerHaut_->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texte; }));
    fermerHaut_->setToolTip(QStringLiteral("Fermer"));
    connect(fermerHaut_, &QPushButton::clicked, this, [this] { fermer(0); });
    he->addWidget(client_, 1);
    he->addWidget(fermerHaut_);
    contenu()->addWidget(entete);
}

// One list, given back or taken: its heading with the add button, its lines and its subtotal.
QWidget* EchangeProduitDialog::construireListe(bool rendus, QWidget* parent, QVBoxLayout*& lignes, QLabel*& sousTotal) {
    // lignes and sousTotal are outputs. The layout is left empty here; construireLignes() fills it
    // once the products are loaded.
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto* t = new QWidget(w);
    auto* ht = new QHBoxLayout(t);
    ht->setContentsMargins(0, 0, 0, 0);
    ht->addWidget(
        texteEchange(rendus ? QStringLiteral("Produits rendus") : QStringLiteral("Produits repris"), t, 15, 700), 1);
    auto* ajouter = new QPushButton(QStringLiteral("Ajouter une ligne"), t);
    ajouter->setObjectName(rendus ? QStringLiteral("ajouterRendu") : QStringLiteral("ajouterRepris"));
    ajouter->setProperty("variante", "contour");
    ajouter->setIcon(icones::icone(icones::plus, [] { return AppTheme::courant().texte; }));
    connect(ajouter, &QPushButton::clicked, this, [this, rendus] { _ajouterLigne(rendus); });
    ht->addWidget(ajouter);
    v->addWidget(t);
    auto* corps = new QWidget;
    lignes = new QVBoxLayout(corps);
    lignes->setContentsMargins(0, 0, 0, 0);
    lignes->setSpacing(6);
    // In the wide layout the heading and the subtotal stay in view while the lines scroll between
    // them. In the narrow one the whole column scrolls already, so the lines get no scroll area of
    // their own.
    if (large_) {
        auto* zone = miseenpage::zoneDefilante(corps, w, Qt::ScrollBarAsNeeded);
        v->addWidget(zone, 1);
    } else {
        corps->setParent(w);
        v->addWidget(corps);
    }
    v->addWidget(filetEchange(w));
    v->addWidget(ligneValeur(rendus ? QStringLiteral("Sous-total rendu") : QStringLiteral("Sous-total repris"),
                             sousTotal, rendus ? "sousTotalRendu" : "sousTotalRepris", w));
    return w;
}

// The values, the difference and its settlement, and the buttons.
QWidget* EchangeProduitDialog::construireResume() {
    auto* resume = new QWidget;
    auto* vr = new QVBoxLayout(resume);
    vr->setContentsMargins(0, 0, 0, 0);
    vr->setSpacing(8);
    vr->addWidget(texteEchange(QStringLiteral("Totaux & paiement"), resume, 15, 700));
    vr->addWidget(ligneValeur(QStringLiteral("Valeur rendue"), valeurRendue_, "valeurRendue", resume));
    vr->addWidget(ligneValeur(QStringLiteral("Valeur reprise"), valeurReprise_, "valeurReprise", resume));
    vr->addWidget(ligneValeur(QStringLiteral("Différence"), difference_, "differenceEchange", resume));
    phrase_ = texteEchange(QString(), resume, 14, 600);
    phrase_->setObjectName(QStringLiteral("phraseEchange"));
    phrase_->setWordWrap(true);
    vr->addWidget(phrase_);
    choix_ = new QWidget(resume);
    auto* hc = new QVBoxLayout(choix_);
    hc->setContentsMargins(0, 0, 0, 0);
    rembourser_ = new QRadioButton(QStringLiteral("Rembourser maintenant"), choix_);
    rembourser_->setObjectName(QStringLiteral("rembourserMaintenant"));
    avoir_ = new QRadioButton(QStringLiteral("Faire un avoir"), choix_);
    avoir_->setObjectName(QStringLiteral("faireAvoir"));
    // A refund is the starting choice; checking it here runs no handler, as nothing is connected
    // yet.
    rembourser_->setChecked(true);
    auto* groupe = new QButtonGroup(choix_);
    groupe->addButton(rembourser_);
    groupe->addButton(avoir_);
    // One connection covers both choices: the group is exclusive, so picking the refund unchecks
    // avoir_ and definirAvoir() receives false.
    connect(avoir_, &QRadioButton::toggled, this, &EchangeProduitDialog::definirAvoir);
    hc->addWidget(rembourser_);
    hc->addWidget(avoir_);
    vr->addWidget(choix_);
    vr->addWidget(construireReglement(resume));
    vr->addWidget(filetEchange(resume));
    vr->addWidget(construireBoutons(resume));
    vr->addStretch();
    return resume;
}

// Cash is a label and not a field, because its amount comes out of etat_.resume(); only the mobile
// and card parts are typed.
QWidget* EchangeProduitDialog::construireReglement(QWidget* resume) {
    reglement_ = new QWidget(resume);
    auto* vg = new QVBoxLayout(reglement_);
    vg->setContentsMargins(0, 0, 0, 0);
    auto* le = new QWidget(reglement_);
    auto* hle = new QHBoxLayout(le);
    hle->setContentsMargins(0, 0, 0, 0);
    hle->addWidget(texteEchange(QStringLiteral("Espèces"), le), 1);
    especes_ = texteEchange(QString(), le, 15, 700);
    especes_->setObjectName(QStringLiteral("especesEchange"));
    hle->addWidget(especes_);
    vg->addWidget(le);
    // One lambda builds both rows: e receives the new field, and texte, a pointer to member, says
    // which string of etat_ that field writes.
    auto champ = [this](const QString& libelle, QLineEdit*& e, const char* nom, QString EchangeEtat::*texte) {
        auto* w = new QWidget(reglement_);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(texteEchange(libelle, w), 1);
        e = new QLineEdit(QStringLiteral("0"), w);
        e->setObjectName(QString::fromLatin1(nom));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(140);
        attacherFiltre(e, MontantFormatter{});
        // Routes the field's events through eventFilter(), which empties it on a press.
        e->installEventFilter(this);
        // Connected after the initial 0 is in place. A signal during construction would run
        // afficherResume() while the buttons and the lists' subtotals are not built yet.
        connect(e, &QLineEdit::textChanged, this, [this, texte](const QString& t) {
            etat_.*texte = t;
            afficherResume();
        });
        h->addWidget(e);
        return w;
    };
    ligneMobile_ = champ(QStringLiteral("Mobile"), mobile_, "mobileEchange", &EchangeEtat::mobile);
    ligneCarte_ = champ(QStringLiteral("Carte"), carte_, "carteEchange", &EchangeEtat::carte);
    vg->addWidget(ligneMobile_);
    vg->addWidget(ligneCarte_);
    return reglement_;
}

QWidget* EchangeProduitDialog::construireBoutons(QWidget* resume) {
    auto* boutons = new QWidget(resume);
    auto* hb = new QHBoxLayout(boutons);
    hb->setContentsMargins(0, 0, 0, 0);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), boutons);
    annuler_->setObjectName(QStringLiteral("annulerEchange"));
    annuler_->setProperty("variante", "texte");
    // Cancelling needs no answer of its own: the handler connected to ferme in the constructor
    // sends the empty one.
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    confirmer_ = new QPushButton(QStringLiteral("Confirmer l'échange"), boutons);
    confirmer_->setObjectName(QStringLiteral("confirmerEchange"));
    confirmer_->setProperty("variante", "rempli");
    confirmer_->setIcon(icones::icone(icones::fleches, RoleCouleur::surAccent));
    connect(confirmer_, &QPushButton::clicked, this, &EchangeProduitDialog::_valider);
    hb->addWidget(annuler_);
    hb->addStretch();
    hb->addWidget(confirmer_);
    return boutons;
}

// Returns without waiting for the user; the outcome comes later through suite. Loading starts
// after the dialog is opened, so the waiting page covers the read.
EchangeProduitDialog* EchangeProduitDialog::show(QWidget* contexte, DatabaseService& db,
                                                 const SessionUtilisateur& session, Suite suite) {
    auto* d = new EchangeProduitDialog(contexte, db, session, std::move(suite));
    d->ouvrir();
    d->_charger();
    return d;
}

// Products and configuration are read in one task, so the body appears once, with both. The task
// holds pointers to the database and the session, not to the dialog, and both must outlive it.
void EchangeProduitDialog::_charger() {
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    tache::lancer(
        this, [db, s] { return std::pair(VenteService(*db, *s).getProduits(), ParametresLecture(*db).getConfig()); },
        [this](tache::Issue<std::pair<QList<StockProduit>, ConfigCave>> r) {
            // A failed read still leads to the body, with no products and no configuration. The
            // state is loaded before the rows are built, because each row fills its product box
            // from etat_.produits.
            if (r.ok())
                etat_.charger(r->first, r->second);
            else
                etat_.charger({}, std::nullopt);
            construireLignes(true);
            construireLignes(false);
            pile_->setCurrentIndex(1);
            afficherResume();
        });
}

// Rebuilds the rows of one list from the state. It is called after loading and when a line is
// added or removed, but not while a line is edited.
void EchangeProduitDialog::construireLignes(bool rendus) {
    QVBoxLayout* lay = rendus ? lignesRendus_ : lignesRepris_;
    // takeAt() hands over the layout item, hence the delete. The widget itself is only scheduled
    // for deletion: when a line is removed, the click is still being handled by a button inside
    // that very row, and deleting it at once would destroy the sender in the middle of its signal.
    while (QLayoutItem* it = lay->takeAt(0)) {
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    const QList<EchangeEtat::Ligne>& l = rendus ? etat_.rendus : etat_.repris;
    if (l.isEmpty()) {
        auto* vide = texteEchange(QStringLiteral("Aucune ligne"), nullptr);
        vide->setObjectName(QStringLiteral("aucuneLigne"));
        apparence::ton(vide, apparence::Ton::secondaire);
        lay->addWidget(vide);
    }
    for (const EchangeEtat::Ligne& x : l) {
        auto* w = new QWidget;
        w->setObjectName(rendus ? QStringLiteral("ligneRendue") : QStringLiteral("ligneReprise"));
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* produit = new QComboBox(w);
        produit->setObjectName(QStringLiteral("produitLigne"));
        for (const StockProduit& p : etat_.produits) produit->addItem(p.nom, p.id);
        produit->setCurrentIndex(std::max(0, produit->findData(x.produit.id)));
        // The handlers keep the line's key, not its position or address: removing the first of
        // three lines shifts the other two, and a QList may move its elements as it grows.
        const qint64 cle = x.cle;
        // activated is sent for a choice made by the user and not for an index set by code, so
        // filling the box above does not come back as a change of product.
        connect(produit, &QComboBox::activated, this, [this, rendus, cle, produit](int i) {
            _changerProduit(rendus, cle, produit->itemData(i).toLongLong());
        });
        auto* qte = new QLineEdit(x.qte, w);
        qte->setObjectName(QStringLiteral("qteLigne"));
        qte->setAlignment(Qt::AlignCenter);
        qte->setFixedWidth(80);
        // This is only a hint to on-screen keyboards. The text goes to the line as typed, and
        // refus() has its say on the state before anything is sent.
        qte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(qte, &QLineEdit::textChanged, this,
                [this, rendus, cle](const QString& t) { definirQuantite(rendus, cle, t); });
        auto* retirer = new QToolButton(w);
        retirer->setObjectName(QStringLiteral("retirerLigne"));
        retirer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
        retirer->setAutoRaise(true);
        connect(retirer, &QToolButton::clicked, this, [this, rendus, cle] { _retirerLigne(rendus, cle); });
        h->addWidget(produit, 1);
        h->addWidget(qte);
        h->addWidget(retirer);
        lay->addWidget(w);
    }
    lay->addStretch();
}

// The state comes first, since the rows and the totals are both drawn from it. The other list is
// left alone and keeps its widgets.
void EchangeProduitDialog::_ajouterLigne(bool rendus) {
    etat_.ajouterLigne(rendus ? etat_.rendus : etat_.repris);
    construireLignes(rendus);
    afficherResume();
}

// The key finds the line in the state, then the rows are rebuilt, which brings back the "Aucune
// ligne" label once the last line has gone.
void EchangeProduitDialog::_retirerLigne(bool rendus, qint64 cle) {
    etat_.retirerLigne(rendus ? etat_.rendus : etat_.repris, cle);
    construireLignes(rendus);
    afficherResume();
}

// The rows are not rebuilt: the box already shows the new product, so only the amounts need a
// redraw.
void EchangeProduitDialog::_changerProduit(bool rendus, qint64 cle, qint64 produitId) {
    etat_.changerProduit(rendus ? etat_.rendus : etat_.repris, cle, produitId);
    afficherResume();
}

// Runs at each keystroke. Rebuilding the rows here would replace the field being typed in and lose
// its cursor. A key that matches no line changes nothing.
void EchangeProduitDialog::definirQuantite(bool rendus, qint64 cle, const QString& texte) {
    if (EchangeEtat::Ligne* x = etat_.ligne(rendus ? etat_.rendus : etat_.repris, cle)) x->qte = texte;
    afficherResume();
}

// Called for both radio choices, with false when the refund is picked again. Whether the credit
// note really applies is left to avoirRetenu().
void EchangeProduitDialog::definirAvoir(bool oui) {
    etat_.avecAvoir = oui;
    afficherResume();
}

// Redraws from a single etat_.resume(), so the subtotals, the difference and the cash shown belong
// to the same calculation. It changes nothing in the state, and can be called after any change to
// it.
void EchangeProduitDialog::afficherResume() {
    const EchangeEtat::Resume r = etat_.resume();
    const Montant d = r.difference;
    sousTotalRendu_->setText(texteMontant(r.donnee, StyleMontant::ecran));
    sousTotalRepris_->setText(texteMontant(r.recue, StyleMontant::ecran));
    valeurRendue_->setText(texteMontant(r.donnee, StyleMontant::ecran));
    valeurReprise_->setText(texteMontant(r.recue, StyleMontant::ecran));
    difference_->setText(texteMontant(d, StyleMontant::ecran));
    // The sign tells who pays: a difference of 2 000 gives "paie", -1 500 gives "doit", and 0
    // gives "neutre".
    const char* sens = d > Montant() ? "paie" : (d < Montant() ? "doit" : "neutre");
    apparence::proprieteStyle(difference_, "sens", QString::fromLatin1(sens));
    apparence::proprieteStyle(phrase_, "sens", QString::fromLatin1(sens));
    // The phrase states an amount without a sign, so a debt to the customer is negated first: -1
    // 500 reads as 1 500 owed.
    if (d > Montant())
        phrase_->setText(QStringLiteral("Le client doit régler un complément de ") +
                         texteMontant(d, StyleMontant::ecran));
    else if (d < Montant())
        phrase_->setText(QStringLiteral("Le maquis doit ") + texteMontant(-d, StyleMontant::ecran) +
                         QStringLiteral(" au client"));
    else
        phrase_->setText(QStringLiteral("Échange équilibré — aucun règlement nécessaire."));
    // Refund or credit note is a question only when the house owes money. At 2 000 or at 0 the
    // choice is hidden.
    choix_->setVisible(d < Montant());
    // Nothing is settled now if the exchange balances or if the debt becomes a credit note. With
    // -1 500 the payment part shows for a refund and disappears once the credit note is retained.
    reglement_->setVisible(!d.estNul() && !etat_.avoirRetenu());
    especes_->setText(texteMontant(r.especes, StyleMontant::ecran));
    ligneMobile_->setVisible(etat_.mobileVisible());
    ligneCarte_->setVisible(etat_.carteVisible());
    confirmer_->setEnabled(etat_.confirmable());
    confirmer_->setText(etat_.enregistrement ? QStringLiteral("Enregistrement…")
                                             : QStringLiteral("Confirmer l'échange"));
    // Both closing buttons are locked while the exchange is being saved and released by the redraw
    // that follows the answer.
    annuler_->setEnabled(!etat_.enregistrement);
    fermerHaut_->setEnabled(!etat_.enregistrement);
}

// Clearing the field emits textChanged, so the state and the totals follow at once. The event is
// then passed on, which lets the press still place the cursor. A second press in the same field
// empties it again.
bool EchangeProduitDialog::eventFilter(QObject* o, QEvent* e) {
    // A tap in an amount field empties it.
    if ((o == mobile_ || o == carte_) && e->type() == QEvent::MouseButtonPress) static_cast<QLineEdit*>(o)->clear();
    return DialogueSuperpose::eventFilter(o, e);
}

// A second overlay on top of the dialog. OK closes only the warning, and the exchange underneath
// keeps its lines.
void EchangeProduitDialog::avertir(const QString& titre, const QString& message) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("avertissementEchange"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = texteEchange(message, d->carte());
    l->setObjectName(QStringLiteral("texteAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setProperty("variante", "rempli");
    connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
}

// Checks, locks, sends, then reports. A refusal by the state stops here with its own title and
// message, before the lock is set and before the service is called.
void EchangeProduitDialog::_valider() {
    // A second trigger while a save is running is dropped, so one exchange is not sent twice.
    if (etat_.enregistrement) return;
    if (const auto r = etat_.refus()) {
        avertir(r->titre, r->message);
        return;
    }
    etat_.enregistrement = true;
    afficherResume();
    // The service and all the values are locals, copied into the task: what is sent is fixed at
    // this moment, and the task does not read the dialog's state while it runs.
    EchangesProduitsService s(db_, session_);
    const QString client = etat_.client.trimmed();
    const auto donnes = EchangeEtat::pourService(etat_.rendus), recus = EchangeEtat::pourService(etat_.repris);
    const ReglementEchange reglement = etat_.reglementEnvoye();
    const bool avoir = etat_.avoirRetenu();
    tache::lancer(
        this, [=]() mutable { return s.echangerProduits(client, donnes, recus, reglement, avoir); },
        [this](tache::Issue<std::optional<ResultatEchangeProduit>> r) {
            // The lock is released before the outcome is looked at, so a failure leaves the dialog
            // open with its lines, ready for another attempt. The counter goes up for failures as
            // well.
            etat_.enregistrement = false;
            ++validations_;
            afficherResume();
            // Two failures meet here: the task itself failed, or it ended with an empty optional.
            if (!r.ok() || !*r) {
                // The title is chosen from the wording of the message: one that starts with "Stock
                // insuffisant" or contains "clôture" gets its own title, and other text falls
                // under "Erreur". Rewording those messages in the service changes the title shown
                // here.
                const QString t = tache::texteEchec(r, QString());
                if (t.isEmpty())
                    avertir(QStringLiteral("Erreur"), QStringLiteral("Erreur lors de l'échange"));
                else if (t.startsWith(QStringLiteral("Stock insuffisant")))
                    avertir(QStringLiteral("Stock insuffisant"), t);
                else if (t.contains(QStringLiteral("clôture")))
                    avertir(QStringLiteral("Caisse verrouillée"), t);
                else
                    avertir(QStringLiteral("Erreur"), t);
                return;
            }
            // The first dereference opens the task's outcome, the second the optional, both known
            // to be filled at this point. The result is completed from the state, so it is built
            // before the dialog closes.
            const EchangeProduitResultat res = etat_.resultat(**r);
            // Must come before fermer(1), or the closing handler would send the caller an empty
            // answer ahead of the real one.
            rendu_ = true;
            // Copied to a local so that the call after closing does not depend on the dialog's own
            // member.
            Suite suite = suite_;
            fermer(1);
            if (suite) suite(res);
        });
}

// Asks whether to preview or print, then reads what the ticket needs, then acts. The exchange is
// copied into the callbacks; the database, the session and the printer are held by pointer and
// must outlive the whole sequence. Without a screen nothing is asked.
void imprimerEchangeProduitTicket(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                  ImprimanteTicket& imprimante, const EchangeProduitResultat& echange) {
    if (!ecran) return;
    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    // The screen may be closed while the question is open or the data is being read. The guarded
    // pointer then turns null, and each callback tests it before going on.
    QPointer<QWidget> g(ecran);
    choixImpression(
        ecran, QStringLiteral("ticketEchange"), QStringLiteral("Échange %1 enregistré").arg(echange.numero()),
        QStringLiteral("Voulez-vous imprimer le ticket ?"), 420,
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [g, base, s, i = &imprimante, echange](const QString& choix) {
            if (!g) return;
            // The paper shows the exchange as stored, as a reprint from the queue does; the dialog's
            // copy only stands in when it cannot be read back.
            struct Lu {
                TicketPrinterConfig poste;
                EchangeTicketData ticket;
            };
            // The printer settings, the shop's configuration and the exchange are read in the same
            // task, so the preview and the print both start from one complete set.
            tache::lancer(
                g.data(),
                [base, s, i, echange] {
                    const ConfigCave boutique = ParametresLecture(*base).getConfig();
                    std::optional<EchangeTicketData> t =
                        EchangesProduitsService(*base, *s).getEchangePourTicket(echange.id, boutique);
                    return Lu{i->config(), t ? *t : EchangeTicketData{echange, s->login(), echange.date, boutique}};
                },
                [g, base, s, i, choix](tache::Issue<Lu> r) {
                    if (!g) return;
                    // Without the settings neither a preview nor a print is attempted; the failure
                    // is reported on the screen.
                    if (!r.ok()) {
                        BarreMessage::echec(g, r, textesechec::kReglagesImpression);
                        return;
                    }
                    const TicketPrinterConfig& c = r->poste;
                    const EchangeTicketData& t = r->ticket;
                    // The preview ends here and sends nothing to the printer. Another choice
                    // reaching this point prints.
                    if (choix == u"apercu") {
                        echange_produit_ticket_pdf::apercuEchangeProduitTicket(g, t, c.formatPapier, c.piedTicket,
                                                                               c.pdfPolice, c.pdfMargeHautMm,
                                                                               c.pdfMargeMm, c.pdfTaille);
                        return;
                    }
                    // The braces describe the job for a relay: its kind, the exchange's id, the
                    // customer's name and the difference, which keeps its sign. The full ticket
                    // goes along for direct printing.
                    imprimerOuRelayer(
                        g, *base, *s, *i,
                        {QStringLiteral("echange"), t.echange.id, t.echange.clientNom, t.echange.difference}, t);
                });
        },
        QStringLiteral("Ignorer"));
}
