/*
 * Runs the exchange dialog: the customer gives up drinks held in a consignation, takes other
 * products, and the difference is settled or turned into a credit. The sections share one
 * VueEchange; an edit writes into its `etat`, then majTotaux redraws amounts, visible fields and
 * the confirm button from it. The dialog opens on a loading text, and its body appears once
 * products and payment settings have been read. Confirming validates the typed exchange, stores it
 * through the service in a background task, and on success keeps the result and closes. Closing is
 * the single point where the caller gets its answer, empty if nothing was stored.
 */
#include "screens/avoirs_boissons/echange_avoir_boisson_dialog.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "screens/avoirs_boissons/alerte_consignation.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/caisse/caisse_service.h"
#include "services/parametres/parametres_service.h"
#include "services/vente/vente_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Carries both reads back from one task, so the dialog body is filled once with the two together.
struct DonneesEchangeCb {
    QList<StockProduit> produits;
    ConfigCave config;
};

QLabel* texteEchange(const QString& t, QWidget* parent, int taille = 13, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    apparence::texte(l, taille, graisse);
    return l;
}

// What the dialog's sections share: the exchange being typed, what was read for it and the widgets
// that show its totals. Each section's connections hold it; it holds no connection.
struct VueEchange {
    explicit VueEchange(const AvoirBoissonConsignation& c) : etat(c) {}

    // The reference for what is typed: widgets write to it and totals are read from it, so a
    // handler that changes it must call majTotaux afterwards.
    avoirsboissons::EchangeConsignation etat;
    QList<StockProduit> produits;
    ConfigCave configuration;
    // True from the launch of the write until its answer. Meanwhile a second confirmation returns
    // at once, the confirm button stays disabled and cancelling does nothing.
    bool enregistrement = false;
    // Filled only after the service has stored the exchange; still empty at closing, it tells the
    // caller that nothing was recorded.
    std::optional<EchangeResultat> resultat;
    // These three point to the caller's objects and are used again by the background tasks, so
    // those objects must outlive the dialog and its tasks.
    DatabaseService* base = nullptr;
    const SessionUtilisateur* session = nullptr;
    const Horloge* horloge = nullptr;
    DialogueSuperpose* d = nullptr;
    // Turns null when the dialog is destroyed, which the plain pointer `d` cannot do; it is tested
    // before closing.
    QPointer<DialogueSuperpose> garde;
    QWidget* corps = nullptr;
    QLabel* sousTotalRendu = nullptr;
    QLabel* sousTotalRepris = nullptr;
    QLabel* valeurs = nullptr;
    QLabel* differenceTexte = nullptr;
    QLabel* casTexte = nullptr;
    QRadioButton* rembourser = nullptr;
    QRadioButton* faireAvoir = nullptr;
    QLabel* especesLigne = nullptr;
    QLineEdit* mobile = nullptr;
    QLineEdit* carte = nullptr;
    QWidget* mobileLigne = nullptr;
    QWidget* carteLigne = nullptr;
    QPushButton* annuler = nullptr;
    QPushButton* confirmer = nullptr;
    // Set by construireRepris, and needed by redessinerRecus, which must not run before it.
    QVBoxLayout* lignesRecues = nullptr;
};

// Creates the widgets that majTotaux writes to, without placing them. It must run before the three
// sections are built, since they put these widgets in their layouts.
void creerTotaux(VueEchange& v) {
    QWidget* corps = v.corps;
    v.sousTotalRendu = texteEchange(QString(), corps, 13, 700);
    v.sousTotalRepris = texteEchange(QString(), corps, 13, 700);
    v.valeurs = texteEchange(QString(), corps, 13);
    v.differenceTexte = texteEchange(QString(), corps, 14, 700);
    v.differenceTexte->setObjectName(QStringLiteral("differenceEchange"));
    v.casTexte = texteEchange(QString(), corps, 13, 600);
    // Radio buttons with the same parent exclude each other. Both start under `corps` and later
    // move together to the summary column, so they remain one group.
    v.rembourser = new QRadioButton(QStringLiteral("Rembourser maintenant"), corps);
    v.faireAvoir = new QRadioButton(QStringLiteral("Faire un avoir"), corps);
    v.rembourser->setChecked(true);
    v.especesLigne = texteEchange(QString(), corps, 13);
    v.mobile = new QLineEdit(QStringLiteral("0"), corps);
    v.mobile->setObjectName(QStringLiteral("mobileEchange"));
    v.carte = new QLineEdit(QStringLiteral("0"), corps);
    v.carte->setObjectName(QStringLiteral("carteEchange"));
    // Label and field sit in one row widget, so that hiding the row hides both.
    v.mobileLigne = new QWidget(corps);
    v.carteLigne = new QWidget(corps);
    for (auto [ligne, libelle, champ] : {std::tuple(v.mobileLigne, QStringLiteral("Mobile"), v.mobile),
                                         std::tuple(v.carteLigne, QStringLiteral("Carte"), v.carte)}) {
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(libelle, ligne), 1);
        champ->setFixedWidth(120);
        champ->setAlignment(Qt::AlignRight);
        h->addWidget(champ);
    }
    v.annuler = new QPushButton(QStringLiteral("Annuler"), corps);
    v.annuler->setObjectName(QStringLiteral("annulerEchange"));
    v.confirmer = new QPushButton(QStringLiteral("Confirmer l'échange"), corps);
    v.confirmer->setObjectName(QStringLiteral("confirmerEchange"));
    v.confirmer->setProperty("variante", QStringLiteral("rempli"));
}

// Redraws from `etat` what depends on the amounts; it changes nothing in the exchange, so it can
// be called after any edit. A positive difference is owed by the customer, a negative one by the
// house. With -500, the text shows a minus sign before the formatted 500, the case line says the
// house owes 500, and the choice between refund and credit appears.
void majTotaux(const VueEchange& v) {
    const avoirsboissons::EchangeConsignation& etat = v.etat;
    const Montant dif = etat.difference();
    v.sousTotalRendu->setText(QStringLiteral("Sous-total rendu : ") + Formatters::nombreFcfa(etat.valeurDonnee()));
    v.sousTotalRepris->setText(QStringLiteral("Sous-total repris : ") + Formatters::nombreFcfa(etat.valeurRecue()));
    v.valeurs->setText(
        QStringLiteral("Valeur rendue : %1\nValeur reprise : %2")
            .arg(Formatters::nombreFcfa(etat.valeurDonnee()), Formatters::nombreFcfa(etat.valeurRecue())));
    // The sign is written by hand and the formatter gets the absolute value, so the minus appears
    // once.
    v.differenceTexte->setText(QStringLiteral("Différence : ") + (dif < Montant() ? QStringLiteral("-") : QString()) +
                               Formatters::nombreFcfa(dif.abs()));
    apparence::ton(v.differenceTexte, dif > Montant()   ? apparence::Ton::avertissement
                                      : dif < Montant() ? apparence::Ton::succes
                                                        : apparence::Ton::secondaire);
    // Payment fields show when money changes hands now: a supplement to collect, or a refund. A
    // balanced exchange, or a debt turned into a credit, hides them. At -500, choosing the credit
    // hides the cash line and both inputs; returning to the refund brings them back.
    const bool champs = dif > Montant() || (dif < Montant() && !etat.faireAvoir);
    if (dif > Montant())
        v.casTexte->setText(QStringLiteral("Le client doit régler un complément de ") + Formatters::nombreFcfa(dif));
    else if (dif < Montant())
        v.casTexte->setText(QStringLiteral("Le maquis doit ") + Formatters::nombreFcfa(-dif) +
                            QStringLiteral(" au client"));
    else
        v.casTexte->setText(QStringLiteral("Échange équilibré — aucun règlement nécessaire."));
    v.rembourser->setVisible(dif < Montant());
    v.faireAvoir->setVisible(dif < Montant());
    v.especesLigne->setVisible(champs);
    v.especesLigne->setText(QStringLiteral("Espèces : ") + Formatters::nombreFcfa(etat.especes()));
    // Each means of payment also needs its own setting, on top of an amount to settle; cash
    // depends on the amount alone.
    v.mobileLigne->setVisible(champs && v.configuration.mobileMoneyActif);
    v.carteLigne->setVisible(champs && v.configuration.carteActif);
    // Both conditions are needed: `etat` knows whether the exchange can be confirmed, but not that
    // a write is already under way.
    v.confirmer->setEnabled(!v.enregistrement && etat.peutConfirmer());
}

// Given-up drinks: one row per line of the consignation that still holds something.
void construireRendus(const std::shared_ptr<VueEchange>& v, QVBoxLayout* donnes) {
    QWidget* corps = v->corps;
    donnes->addWidget(texteEchange(QStringLiteral("Produits rendus"), corps, 14, 700));
    donnes->addWidget(
        texteEchange(QStringLiteral("Cochez ce que le client abandonne (quantité modifiable) :"), corps, 12));
    // The rows are built once, from the consignation given to the dialog; later edits change their
    // fields but do not add or remove rows.
    for (const AvoirBoisson& l : v->etat.offertes()) {
        auto* rang = new QWidget(corps);
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(0, 2, 0, 2);
        auto* coche = new QCheckBox(rang);
        coche->setObjectName(QStringLiteral("cocheRendu"));
        h->addWidget(coche);
        auto* textes = new QVBoxLayout;
        textes->addWidget(texteEchange(l.boissonNom, rang, 13, 600));
        // A line without a unit price is shown with a price of zero.
        auto* info =
            texteEchange(QStringLiteral("Reste : ") + texteQuantite(l.quantiteRestante()) +
                             QStringLiteral("  •  P.U. ") + Formatters::nombreFcfa(l.prixUnitaire.value_or(Montant())),
                         rang, 11);
        apparence::ton(info, apparence::Ton::secondaire);
        textes->addWidget(info);
        h->addLayout(textes, 1);
        auto* champ = new QLineEdit(v->etat.textesDonnes.value(l.id), rang);
        champ->setObjectName(QStringLiteral("quantiteRendue"));
        champ->setFixedWidth(80);
        champ->setAlignment(Qt::AlignCenter);
        // Stays closed until the box is ticked, so a quantity cannot be typed for a drink that is
        // not given up.
        champ->setEnabled(false);
        h->addWidget(champ);
        // The handlers keep the id by value, because `l` refers to an element of a list that ends
        // with this loop.
        const qint64 id = l.id;
        // The exchange is updated first and the field then reads its text back from it, so it
        // shows what cocher left for this line. Unticking disables the field but leaves its text
        // in place.
        QObject::connect(coche, &QCheckBox::toggled, champ, [v, champ, id](bool oui) {
            v->etat.cocher(id, oui);
            champ->setEnabled(oui);
            if (oui) champ->setText(v->etat.textesDonnes.value(id));
            majTotaux(*v);
        });
        // textEdited fires for typing and not for setText, so refilling the field from the tick
        // handler does not come back here.
        QObject::connect(champ, &QLineEdit::textEdited, champ, [v, id](const QString& t) {
            v->etat.textesDonnes[id] = t;
            majTotaux(*v);
        });
        donnes->addWidget(rang);
    }
    donnes->addWidget(v->sousTotalRendu);
    donnes->addStretch(1);
}

void redessinerRecus(const std::shared_ptr<VueEchange>& v) {
    QVBoxLayout* lignesRecues = v->lignesRecues;
    QWidget* corps = v->corps;
    while (QLayoutItem* it = lignesRecues->takeAt(0)) {
        // Deletion is deferred because this may run inside the click of a remove button that
        // belongs to one of these rows; destroying it now would delete the sender during its own
        // signal. The layout item is no such object and is freed at once.
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    if (v->etat.recus.isEmpty()) lignesRecues->addWidget(texteEchange(QStringLiteral("Aucune ligne"), corps, 12));
    for (int i = 0; i < v->etat.recus.size(); ++i) {
        auto* rang = new QWidget(corps);
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(0, 2, 0, 2);
        auto* choix = new QComboBox(rang);
        choix->setObjectName(QStringLiteral("produitRepris"));
        for (const StockProduit& p : v->produits) choix->addItem(p.nom, p.id);
        // Selected before the signal is connected, so building a row does not count as a change of
        // product. A product absent from the list gives index -1, which leaves the box without a
        // selection.
        choix->setCurrentIndex(choix->findData(v->etat.recus[i].produit.id));
        h->addWidget(choix, 1);
        auto* q = new QLineEdit(v->etat.recus[i].texte, rang);
        q->setObjectName(QStringLiteral("quantiteReprise"));
        q->setFixedWidth(80);
        q->setAlignment(Qt::AlignCenter);
        h->addWidget(q);
        auto* retirer = new QToolButton(rang);
        retirer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
        h->addWidget(retirer);
        // Entries were added in the order of `produits`, so the box's index is also the product's
        // index. The checks cover -1, sent when nothing is selected, and a row whose line no
        // longer exists.
        QObject::connect(choix, &QComboBox::currentIndexChanged, rang, [v, i](int k) {
            if (k >= 0 && k < v->produits.size() && i < v->etat.recus.size())
                v->etat.recus[i].produit = v->produits.at(k);
            majTotaux(*v);
        });
        QObject::connect(q, &QLineEdit::textEdited, rang, [v, i](const QString& t) {
            if (i < v->etat.recus.size()) v->etat.recus[i].texte = t;
            majTotaux(*v);
        });
        // Removes the line before redrawing, so that the new rows get the shifted indices. The row
        // that was clicked survives until control returns to the event loop.
        QObject::connect(retirer, &QToolButton::clicked, rang, [v, i] {
            if (i < v->etat.recus.size()) v->etat.recus.removeAt(i);
            redessinerRecus(v);
            majTotaux(*v);
        });
        lignesRecues->addWidget(rang);
    }
}

// Taken products: lines added one by one, each a product and a quantity.
void construireRepris(const std::shared_ptr<VueEchange>& v, QVBoxLayout* recus) {
    QWidget* corps = v->corps;
    auto* teteRecus = new QHBoxLayout;
    teteRecus->addWidget(texteEchange(QStringLiteral("Produits repris"), corps, 14, 700), 1);
    auto* ajouterLigne = new QPushButton(QStringLiteral("Ajouter une ligne"), corps);
    ajouterLigne->setObjectName(QStringLiteral("ajouterLigneReprise"));
    teteRecus->addWidget(ajouterLigne);
    recus->addLayout(teteRecus);
    v->lignesRecues = new QVBoxLayout;
    recus->addLayout(v->lignesRecues);
    recus->addWidget(v->sousTotalRepris);
    recus->addStretch(1);
    QObject::connect(ajouterLigne, &QPushButton::clicked, v->d, [v] {
        // A line must start with a product, so nothing is added while the product list is empty.
        if (v->produits.isEmpty()) return;
        // A new line takes the first product and an empty quantity. Nothing merges lines here, so
        // the same product can appear twice.
        v->etat.recus.append({v->produits.first(), QString()});
        redessinerRecus(v);
        majTotaux(*v);
    });
}

void construireResume(const std::shared_ptr<VueEchange>& v, QVBoxLayout* resume) {
    resume->addWidget(texteEchange(QStringLiteral("Totaux & paiement"), v->corps, 14, 700));
    resume->addWidget(v->valeurs);
    resume->addWidget(v->differenceTexte);
    resume->addWidget(v->casTexte);
    resume->addWidget(v->rembourser);
    resume->addWidget(v->faireAvoir);
    resume->addWidget(v->especesLigne);
    resume->addWidget(v->mobileLigne);
    resume->addWidget(v->carteLigne);
    resume->addStretch(1);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(v->annuler);
    boutons->addWidget(v->confirmer, 1);
    resume->addLayout(boutons);
    // Listening to one of the two buttons is enough: choosing the refund unchecks this one, which
    // sends false.
    QObject::connect(v->faireAvoir, &QRadioButton::toggled, v->d, [v](bool oui) {
        v->etat.faireAvoir = oui;
        majTotaux(*v);
    });
    for (QLineEdit* champ : {v->mobile, v->carte})
        QObject::connect(champ, &QLineEdit::textEdited, v->d, [v] {
            // Either field refreshes both texts, so one handler serves the two inputs.
            v->etat.texteMobile = v->mobile->text();
            v->etat.texteCarte = v->carte->text();
            majTotaux(*v);
        });
}

void confirmerEchange(const std::shared_ptr<VueEchange>& v) {
    // Stops a repeated click from storing the same exchange twice while the first write is
    // pending.
    if (v->enregistrement) return;
    DialogueSuperpose* d = v->d;
    QuantitesParLigne quantites;
    ReglementEchange reglement;
    bool enAvoir = false;
    // valider fills the quantities, the payment and the credit flag passed to it; they are used
    // below only when it answers ok. The two refusals return before the dialog is locked, so the
    // user can correct the entry at once.
    switch (v->etat.valider(quantites, reglement, enAvoir)) {
        case avoirsboissons::EchangeConsignation::Validation::produitsManquants:
            return alerteConsignation(d, QStringLiteral("Produits manquants"),
                                      QStringLiteral("Sélectionnez au moins un produit abandonné et un produit "
                                                     "repris"));
        case avoirsboissons::EchangeConsignation::Validation::montantIncorrect:
            return alerteConsignation(d, QStringLiteral("Montant incorrect"),
                                      QStringLiteral("Le total réglé ne correspond pas au montant dû"));
        case avoirsboissons::EchangeConsignation::Validation::ok:
            break;
    }
    // Set before majTotaux, which reads it to disable the confirm button.
    v->enregistrement = true;
    v->confirmer->setText(QStringLiteral("Enregistrement…"));
    majTotaux(*v);
    v->annuler->setEnabled(false);
    // The lines and the id are taken here so that the task works on its own copies and never reads
    // the shared state that the widgets edit.
    const QList<LigneConsignation> pris = v->etat.lignesRecuesService();
    const qint64 id = v->etat.consignation.id;
    DatabaseService* base = v->base;
    const SessionUtilisateur* s = v->session;
    const Horloge* h = v->horloge;
    tache::lancer(
        d,
        [base, s, h, id, pris, quantites, reglement, enAvoir] {
            return AvoirsBoissonsService(*base, *s, *h).echangerLignes(id, pris, quantites, reglement, enAvoir);
        },
        [v, d, reglement](tache::Issue<std::optional<ResultatEchangeBoisson>> r) {
            // Unlocks the dialog before looking at the outcome, so that after a failure the typed
            // exchange is still there and can be confirmed again.
            v->enregistrement = false;
            v->confirmer->setText(QStringLiteral("Confirmer l'échange"));
            v->annuler->setEnabled(true);
            majTotaux(*v);
            // Success needs both a task that did not fail and a result inside the optional; an
            // empty result falls through to the error message below.
            if (r.ok() && *r) {
                // Must come before closing, because the closing handler passes `resultat` to the
                // caller. It uses the payment that was sent, not the present content of the
                // fields.
                v->resultat = v->etat.resultat(**r, reglement);
                if (v->garde) v->garde->fermer();
                return;
            }
            // The consignation moved under another post: the service says what to check again.
            if (!r.ok() && r.echec.est<EchangeARelireException>())
                return alerteConsignation(d, QStringLiteral("Consignation modifiée"), r.echec.phrase);
            // A refusal (the register's lock, a right) in the service's own words, under its own title.
            alerteConsignation(d, r.ok() ? QStringLiteral("Erreur") : tache::titreEchec(r),
                               tache::texteEchec(r, QStringLiteral("Erreur lors de l'échange")));
        });
}

// The products to take and the payment settings, read once the dialog shows.
void charger(const std::shared_ptr<VueEchange>& v, QLabel* chargement) {
    DatabaseService* base = v->base;
    const SessionUtilisateur* s = v->session;
    tache::lancer(
        v->d,
        [base, s] {
            // Both reads belong to one task: if either throws, neither value reaches the dialog.
            return DonneesEchangeCb{VenteService(*base, *s).getProduits(false), ParametresLecture(*base).getConfig()};
        },
        [v, chargement](tache::Issue<DonneesEchangeCb> r) {
            // After a failed read both members keep their initial values. With no products, the
            // taken section shows "Aucune ligne" and the add button does nothing.
            if (r.ok()) {
                v->produits = r->produits;
                v->configuration = r->config;
            }
            chargement->hide();
            v->corps->show();
            // Offers a first line ready to fill in. It has to wait for the products, since a line
            // cannot exist without one.
            if (!v->produits.isEmpty()) v->etat.recus.append({v->produits.first(), QString()});
            redessinerRecus(v);
            // The first computation of the totals: until this call their labels are empty and the
            // visibility of the payment rows has not been decided.
            majTotaux(*v);
        });
}

}  // namespace

// Returns without waiting for the user; the answer arrives through `fini` when the dialog closes.
// `fini` must hold a function, since calling an empty one throws.
void EchangeAvoirBoissonDialog::show(QWidget* contexte, const AvoirBoissonConsignation& consignation,
                                     DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                                     std::function<void(const std::optional<EchangeResultat>&)> fini) {
    const int largeur = responsiveDialogWidth(contexte, 1140);
    auto* d = new DialogueSuperpose(contexte, largeur);
    d->setObjectName(QStringLiteral("dialogEchangeConsignation"));
    // Clicking outside must not drop a typed exchange, nor close the dialog during a write, when
    // the cancel button is blocked too.
    d->definirFermableDehors(false);
    d->definirTitre(icones::fleches, QStringLiteral("Échanger — ") + consignation.numero());
    // Shared by the connections and the task callbacks, and freed when the last of them is gone;
    // no owner has to delete it.
    auto v = std::make_shared<VueEchange>(consignation);
    v->base = &db;
    v->session = &session;
    v->horloge = &horloge;
    v->d = d;
    v->garde = d;

    auto* chargement = texteEchange(QStringLiteral("Chargement…"), d->carte());
    chargement->setAlignment(Qt::AlignCenter);
    d->contenu()->addWidget(chargement);
    auto* corps = new QWidget(d->carte());
    corps->hide();
    d->contenu()->addWidget(corps);
    v->corps = corps;
    // From 900 up, the sections stand side by side at least 460 high; below that they are stacked,
    // at least 160 each. A width of 1140 gives three columns, one of 700 gives three rows.
    const bool large = largeur >= 900;
    auto* grille = new QGridLayout(corps);
    grille->setContentsMargins(0, 0, 0, 0);
    // Makes one scrolling section at position `i`, a column or a row depending on the width, and
    // returns the layout to fill. It captures by reference, so it is only for use within this
    // function.
    auto colonne = [&](int i) {
        auto* zone = miseenpage::zoneDefilante(nullptr, corps, Qt::ScrollBarAsNeeded);
        zone->setMinimumHeight(large ? 460 : 160);
        auto* w = new QWidget(zone);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(4, 4, 4, 4);
        zone->setWidget(w);
        if (large)
            grille->addWidget(zone, 0, i);
        else
            grille->addWidget(zone, i, 0);
        return col;
    };
    QVBoxLayout* donnes = colonne(0);
    QVBoxLayout* recus = colonne(1);
    QVBoxLayout* resume = colonne(2);

    // First of the four, since the sections place the widgets it creates.
    creerTotaux(*v);
    construireRendus(v, donnes);
    construireRepris(v, recus);
    construireResume(v, resume);
    QObject::connect(v->annuler, &QPushButton::clicked, d, [v] {
        if (v->garde && !v->enregistrement) v->garde->fermer();
    });
    // Success and cancelling both end here, so the caller is answered from one place; the state is
    // read at closing time, not when this is connected.
    QObject::connect(d, &DialogueSuperpose::ferme, d, [v, fini] { fini(v->resultat); });
    QObject::connect(v->confirmer, &QPushButton::clicked, d, [v] { confirmerEchange(v); });

    d->ouvrir();
    // Last, because its callback fills the sections and shows the body, which must already be
    // built.
    charger(v, chargement);
}
