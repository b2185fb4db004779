/*
 * Builds the sales settings form, which handles two kinds of data. The configuration fields are
 * edited as working values and saved together by the save button through configSaisie. The mobile
 * payment codes are records of their own: creating, changing or deleting one is sent at once, then
 * the list is read again, without marking the form modified. The tab reaches storage only through
 * callbacks that the page builds around its service. Answers may arrive after the tab is gone, so
 * the callbacks hold it through a QPointer. Sections are built and filled first, then connected,
 * then shown or hidden.
 */
#include "screens/parametres/parametres_vente_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "platform/montant.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace parametres_vente_detail {

using Choix = QList<QPair<QString, QString>>;  // label, stored value

// Puts the stored value in the data of each entry, where the activated handlers read it back. The
// explicit selection matters even for an unknown value: adding the first entry to an empty list
// selects it, so without this call an unknown text would look like the first choice.
void remplir(QComboBox* liste, const Choix& choix, const QString& courant) {
    for (const auto& c : choix) liste->addItem(c.first, c.second);
    liste->setCurrentIndex(liste->findData(courant));  // -1: a stored text none of ours shows nothing
}

// The layout is a QVBoxLayout by contract: the tab's constructor casts it back to that type to add
// its stretch.
QWidget* colonne(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    return w;
}

// A style sheet rule that tests a dynamic property is not evaluated again when the property
// changes. Removing and reapplying the style makes the new value visible.
void repolir(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace parametres_vente_detail

namespace pvd = parametres_vente_detail;

// ---------------------------------------------------------------- duration

ChampDuree::ChampDuree(int valeur, const QString& unite, QWidget* parent) : QWidget(parent), uniteTexte_(unite) {
    // A value below 1 stands for an unlimited duration: 0 ticks the box and leaves the number
    // empty, while 30 with "mois" leaves it unticked and shows 30 and Mois. uniteTexte_ already
    // holds the stored unit, so a unit missing from the list shows a blank choice without being
    // lost.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    illimite_ = new QCheckBox(QStringLiteral("Durée illimitée"), this);
    illimite_->setObjectName(QStringLiteral("illimite"));
    illimite_->setChecked(valeur < 1);
    v->addWidget(illimite_);
    ligne_ = new QWidget(this);
    auto* h = new QHBoxLayout(ligne_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    valeur_ = new QLineEdit(ligne_);
    valeur_->setObjectName(QStringLiteral("valeur"));
    valeur_->setPlaceholderText(QStringLiteral("Nombre"));
    // A duration is a count of days or months: no sign, and short enough for its INT column.
    valeur_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), valeur_));
    valeur_->setText(valeur < 1 ? QString() : QString::number(valeur));
    unite_ = new QComboBox(ligne_);
    unite_->setObjectName(QStringLiteral("unite"));
    unite_->setFixedWidth(110);
    pvd::remplir(unite_,
                 {{QStringLiteral("Jours"), QStringLiteral("jours")}, {QStringLiteral("Mois"), QStringLiteral("mois")}},
                 unite);
    h->addWidget(valeur_, 1);
    h->addWidget(unite_);
    v->addWidget(ligne_);
    // Connected after the initial values are set, so building the field does not emit modifie.
    connect(illimite_, &QCheckBox::toggled, this, [this] {
        majVisibilite();
        Q_EMIT modifie();
    });
    connect(valeur_, &QLineEdit::textChanged, this, &ChampDuree::modifie);
    // activated follows a choice by the user, not a call to setCurrentIndex. Code that changes the
    // selection itself must therefore update uniteTexte_ too. Choosing the entry already selected
    // also emits modifie.
    connect(unite_, &QComboBox::activated, this, [this](int i) {
        uniteTexte_ = unite_->itemData(i).toString();
        Q_EMIT modifie();
    });
    majVisibilite();
}

// Hiding the line does not clear it: if 30 was typed, ticking and then unticking the box brings 30
// back.
void ChampDuree::majVisibilite() { ligne_->setVisible(!illimite_->isChecked()); }

// The reverse of the constructor's rule: 0 means unlimited. The tick wins over a number still
// present in the hidden field, and a text that lireEntier cannot read also gives 0, which shows as
// unlimited when the form is next built.
int ChampDuree::valeurSaisie() const {
    if (illimite_->isChecked()) return 0;
    return pu::lireEntier(valeur_->text()).value_or(0);
}

// ---------------------------------------------------------------- tab

ParametresVenteTab::ParametresVenteTab(ConfigCave config, Sauver sauver, ChargerCodes chargerCodes,
                                       SauverCode sauverCode, SupprimerCode supprimerCode, QWidget* parent)
    : OngletConfiguration(std::move(config), parent),
      sauver_(std::move(sauver)),
      chargerCodes_(std::move(chargerCodes)),
      sauverCode_(std::move(sauverCode)),
      supprimerCode_(std::move(supprimerCode)) {
    setObjectName(QStringLiteral("ParametresVenteTab"));
    // Read from the base class's config_, because the constructor parameter has been moved from.
    const ConfigCave& c = config_;
    // These copies must be set before the sections are built, as the sections select their entries
    // from them. They change only when the user chooses something, so a stored text that no entry
    // matches shows as a blank list and still goes back unchanged in configSaisie.
    routageCaisse_ = c.routageCaisse;
    visiblePourTexte_ = c.venteEnLotVisiblePour;
    sansCasierTexte_ = c.venteEnLotProduitsSansCasier;
    stockTypeTexte_ = c.affichageStockType;
    affichageReserveTexte_ = c.affichageStockReserve;

    auto* contenu = new QWidget;
    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    if (c.lectureEchouee()) v->addWidget(pu::bandeauLectureEchouee(contenu));

    QWidget* gauche = pvd::colonne(nullptr);
    QWidget* droite = pvd::colonne(nullptr);

    // A braced list is evaluated from left to right, so the cards are created, and then stacked,
    // in the order written here.
    for (SectionCard* s :
         {sectionAttente(gauche), sectionRemises(gauche), sectionPaiements(gauche), sectionCodes(gauche)})
        gauche->layout()->addWidget(s);
    // The stretch takes the spare height, so the cards stay at the top when the other column is
    // taller. addStretch belongs to QBoxLayout, hence the cast, which relies on what colonne()
    // installs.
    static_cast<QVBoxLayout*>(gauche->layout())->addStretch(1);
    for (SectionCard* s : {sectionLot(droite), sectionReserve(droite), sectionMonnaie(droite)})
        droite->layout()->addWidget(s);
    static_cast<QVBoxLayout*>(droite->layout())->addStretch(1);

    colonnes_ = new DeuxColonnes(gauche, droite, 700, contenu);
    v->addWidget(colonnes_);
    poserBoutonSave(v, contenu);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(pu::corpsFormulaire(contenu, this));

    // Needs the widgets of all the sections to exist, and comes after their values are set:
    // otherwise the loaded values would mark the tab modified.
    suivreModifications();
    connect(save_, &QPushButton::clicked, this, &ParametresVenteTab::sauvegarder);

    // No toggled signal has been handled yet, so the blocks that depend on a switch get their
    // first state here.
    majVisibilite();
    majBouton();
    // Draws the list once before the read starts; the end of the read draws it again.
    afficherCodes();
    // The constructor parameter of the same name hides the method, and it has been moved from;
    // this-> selects the method. sectionCodes must have run before, because the answer uses
    // echecCodes_ and listeCodes_.
    this->chargerCodes();
}

// Pending sales.
SectionCard* ParametresVenteTab::sectionAttente(QWidget* colonne) {
    auto* attente =
        new SectionCard(QStringLiteral("Ventes en attente"), glyphes::attente, RoleCouleur::primaire, colonne);
    attente->contenu()->addWidget(pu::note(
        QStringLiteral(
            "Le bouton \"Vendre sans encaisser\" de l'écran de vente crée un bon de commande sans paiement — il "
            "apparaît dans \"Ventes en attente\" jusqu'à ce qu'un caissier l'encaisse."),
        attente, 12));
    attente->contenu()->addWidget(pu::libelleGras(QStringLiteral("Routage vers la caisse"), attente));
    auto* segments = new QWidget(attente);
    auto* hs = new QHBoxLayout(segments);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(0);
    // The group makes the two buttons exclusive but does not own them; their parent is segments.
    // If the stored routing matches neither value, both stay unchecked until the first click, and
    // routageCaisse_ keeps the stored text.
    routage_ = new QButtonGroup(this);
    routage_->setExclusive(true);
    const pvd::Choix choixRoutage{{QStringLiteral("Toutes les caisses"), QStringLiteral("toutes")},
                                  {QStringLiteral("Le caissier choisit"), QStringLiteral("choisie")}};
    for (int i = 0; i < choixRoutage.size(); ++i) {
        auto* b = new QPushButton(choixRoutage[i].first, segments);
        b->setCheckable(true);
        // The button carries the stored value itself, so the click handler does not depend on the
        // order of the choices.
        b->setProperty("valeur", choixRoutage[i].second);
        b->setCursor(Qt::PointingHandCursor);
        b->setChecked(routageCaisse_ == choixRoutage[i].second);
        b->setProperty("variante", b->isChecked() ? "rempli" : "contour");
        routage_->addButton(b, i);
        hs->addWidget(b, 1);
    }
    // idClicked comes from a click, not from setChecked, and the checked states are already up to
    // date when it arrives. Both buttons are restyled because the one that lost the choice must go
    // from "rempli" back to "contour".
    connect(routage_, &QButtonGroup::idClicked, this, [this](int id) {
        routageCaisse_ = routage_->button(id)->property("valeur").toString();
        for (QAbstractButton* b : routage_->buttons()) {
            b->setProperty("variante", b->isChecked() ? "rempli" : "contour");
            pvd::repolir(b);
        }
        marquerModifie();
    });
    attente->contenu()->addWidget(segments);
    return attente;
}

// Discounts.
SectionCard* ParametresVenteTab::sectionRemises(QWidget* colonne) {
    const ConfigCave& c = config_;
    auto* remises = new SectionCard(QStringLiteral("Remises sur vente"), glyphes::pourcent, RoleCouleur::vert, colonne);
    auto* lr =
        new LigneInterrupteur(QStringLiteral("Activer les remises sur vente"),
                              QStringLiteral("Affiche les champs remise (% et FCFA) dans l'écran de vente"), remises);
    remise_ = lr->interrupteur();
    // Here as in the other sections, the switch is set while nothing is connected to it;
    // suivreModifications comes later.
    remise_->setChecked(c.remiseActivee);
    remises->contenu()->addWidget(lr);
    // Shown only while discounts are on. Hiding it keeps the percentage, which configSaisie still
    // reads, so switching discounts off and on again does not lose the number.
    blocRemise_ = new QWidget(remises);
    auto* vr = new QVBoxLayout(blocRemise_);
    vr->setContentsMargins(0, 4, 0, 0);
    vr->setSpacing(6);
    vr->addWidget(pu::libelleGras(QStringLiteral("Remise par défaut (%)"), blocRemise_));
    auto* lignePct = new QHBoxLayout;
    remisePct_ = new QLineEdit(blocRemise_);
    remisePct_->setObjectName(QStringLiteral("remisePct"));
    remisePct_->setAccessibleName(QStringLiteral("Remise par défaut (%)"));
    remisePct_->setPlaceholderText(QStringLiteral("0"));
    remisePct_->setAlignment(Qt::AlignRight);
    remisePct_->setFixedWidth(110);
    // The pattern limits the shape, not the range: "12,5" passes, but so does "250". The bounds 0
    // and 100 are checked in sauvegarder.
    remisePct_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}([.,][0-9]{0,2})?")), remisePct_));
    // A default of 0 is shown as an empty field with its "0" placeholder; in return sauvegarder
    // takes an empty field as 0.
    remisePct_->setText(c.remiseDefautPct > 0 ? pu::formaterDecimal(c.remiseDefautPct) : QString());
    lignePct->addWidget(remisePct_);
    lignePct->addWidget(new QLabel(QStringLiteral("%"), blocRemise_));
    lignePct->addStretch(1);
    vr->addLayout(lignePct);
    vr->addWidget(pu::note(QStringLiteral("Laisser vide ou à 0 pour ne pas pré-remplir — le caissier saisit la remise "
                                          "manuellement à chaque vente."),
                           blocRemise_, 12));
    remises->contenu()->addWidget(blocRemise_);
    return remises;
}

// Payment means.
SectionCard* ParametresVenteTab::sectionPaiements(QWidget* colonne) {
    const ConfigCave& c = config_;
    const QString textePaiement = QStringLiteral(
        "Si désactivé, ce moyen de paiement disparaît partout où le client paie la boutique (vente, avoir, versement, "
        "encaissement, dépenses caisse).");
    auto* moyens =
        new SectionCard(QStringLiteral("Moyens de paiement"), glyphes::paiements, RoleCouleur::bleu, colonne);
    auto* lmm = new LigneInterrupteur(QStringLiteral("Mobile Money"), textePaiement, moyens);
    mobileMoney_ = lmm->interrupteur();
    mobileMoney_->setChecked(c.mobileMoneyActif);
    moyens->contenu()->addWidget(lmm);
    moyens->contenu()->addWidget(pu::regle(moyens));
    auto* lcb = new LigneInterrupteur(QStringLiteral("Carte bancaire"), textePaiement, moyens);
    carte_ = lcb->interrupteur();
    carte_->setChecked(c.carteActif);
    moyens->contenu()->addWidget(lcb);
    return moyens;
}

// Mobile-payment codes.
SectionCard* ParametresVenteTab::sectionCodes(QWidget* colonne) {
    auto* codes = new SectionCard(QStringLiteral("Codes de paiement mobile"), glyphes::telephone,
                                  RoleCouleur::avertissement, colonne);
    codes->setObjectName(QStringLiteral("sectionCodes"));
    codes->contenu()->addWidget(pu::note(
        QStringLiteral("Affichés en bas du bon de commande, à la place du pied de ticket habituel."), codes, 12));
    // The callback given here starts the read again. This object also takes part in each read and
    // redraw: chargerCodes passes it the result and afficherCodes asks it whether to hide the
    // list.
    echecCodes_ =
        new listeperiode::EchecLecture(codes, QStringLiteral("les codes de paiement"), [this] { chargerCodes(); });
    codes->contenu()->addWidget(echecCodes_);
    // The rows have their own container and layout, so afficherCodes can clear them without
    // touching the note, the failure notice or the add button of the card.
    auto* liste = new QWidget(codes);
    listeCodes_ = new QVBoxLayout(liste);
    listeCodes_->setContentsMargins(0, 0, 0, 0);
    listeCodes_->setSpacing(6);
    codes->contenu()->addWidget(liste);
    auto* ajouterCode = pu::bouton(QStringLiteral("Ajouter un code de paiement"), glyphes::plus, "contour", codes);
    ajouterCode->setObjectName(QStringLiteral("ajouterCode"));
    // No code means creation; the edit button of a row passes its code to the same dialog.
    connect(ajouterCode, &QPushButton::clicked, this, [this] { ouvrirCode(std::nullopt); });
    codes->contenu()->addWidget(ajouterCode, 0, Qt::AlignLeft);
    return codes;
}

// Batch sale.
SectionCard* ParametresVenteTab::sectionLot(QWidget* colonne) {
    const ConfigCave& c = config_;
    auto* lot = new SectionCard(QStringLiteral("Vente en lot"), glyphes::categorie, RoleCouleur::violet, colonne);
    auto* ll = new LigneInterrupteur(
        QStringLiteral("Activer la vente en lot"),
        QStringLiteral(
            "Affiche une case \"Vente en lot\" dans le formulaire de vente : la liste de produits bascule alors en "
            "prix/stock par lot (Qté/casier), selon le type du client."),
        lot);
    venteLot_ = ll->interrupteur();
    venteLot_->setChecked(c.venteEnLotActivee);
    lot->contenu()->addWidget(ll);
    // Groups what has a meaning only while batch sale is on, so majVisibilite can show or hide it
    // in one call. The values in it are saved even while it is hidden.
    blocVenteLot_ = new QWidget(lot);
    auto* vl = new QVBoxLayout(blocVenteLot_);
    vl->setContentsMargins(0, 4, 0, 0);
    vl->setSpacing(10);
    auto* listes = new QHBoxLayout;
    listes->setSpacing(12);
    auto* champVisible = new ChampListe(QStringLiteral("Visible pour"), blocVenteLot_);
    visiblePour_ = champVisible->liste();
    visiblePour_->setObjectName(QStringLiteral("visiblePour"));
    // The first text of a pair is only a label and can be reworded. The second is written to the
    // configuration and compared with it on loading: changing it would leave configurations
    // already saved with a blank choice.
    pvd::remplir(visiblePour_,
                 {{QStringLiteral("Tous les clients"), QStringLiteral("tous")},
                  {QStringLiteral("Client à compte uniquement"), QStringLiteral("compte")}},
                 visiblePourTexte_);
    auto* champCasier = new ChampListe(QStringLiteral("Produits sans Qté/casier"), blocVenteLot_);
    sansCasier_ = champCasier->liste();
    sansCasier_->setObjectName(QStringLiteral("sansCasier"));
    pvd::remplir(sansCasier_,
                 {{QStringLiteral("Afficher en unité"), QStringLiteral("unite")},
                  {QStringLiteral("Griser le produit"), QStringLiteral("griser")}},
                 sansCasierTexte_);
    listes->addWidget(champVisible, 1);
    listes->addWidget(champCasier, 1);
    vl->addLayout(listes);
    auto* lc = new LigneInterrupteur(
        QStringLiteral("Cochée par défaut"),
        QStringLiteral("La case \"Vente en lot\" démarre cochée à l'ouverture du formulaire."), blocVenteLot_);
    cocheDefaut_ = lc->interrupteur();
    cocheDefaut_->setChecked(c.venteEnLotCocheParDefaut);
    vl->addWidget(lc);
    lot->contenu()->addWidget(blocVenteLot_);
    return lot;
}

// Set-aside stock.
SectionCard* ParametresVenteTab::sectionReserve(QWidget* colonne) {
    const ConfigCave& c = config_;
    auto* reserve = new SectionCard(QStringLiteral("Stock réservé (avoirs boissons)"), glyphes::inventaire,
                                    RoleCouleur::turquoise, colonne);
    reserve->contenu()->addWidget(
        pu::note(QStringLiteral("Un avoir boisson met une quantité de côté pour un client (elle "
                                "n'est retirée du stock qu'à la remise réelle)."),
                 reserve, 12));
    auto* champType =
        new ChampListe(QStringLiteral("Nombre affiché comme \"Stock\" dans le formulaire de vente"), reserve);
    stockType_ = champType->liste();
    stockType_->setObjectName(QStringLiteral("stockType"));
    // majVisibilite compares the stored text with "vendable", so the value here and the one there
    // must stay identical.
    pvd::remplir(stockType_,
                 {{QStringLiteral("Stock physique (total réel)"), QStringLiteral("physique")},
                  {QStringLiteral("Stock vendable (physique moins réservé)"), QStringLiteral("vendable")}},
                 stockTypeTexte_);
    reserve->contenu()->addWidget(champType);
    auto* lvr = new LigneInterrupteur(
        QStringLiteral("Autoriser la vente du stock réservé"),
        QStringLiteral(
            "Si activé, le stock réservé par un avoir boisson reste vendable — utile pour éviter la péremption. Si "
            "désactivé, il est exclu du stock vendable tant que l'avoir n'est pas consommé (le vendeur est "
            "averti s'il tente de dépasser la part réellement vendable)."),
        reserve);
    venteReserve_ = lvr->interrupteur();
    venteReserve_->setChecked(c.autoriserVenteStockReserve);
    reserve->contenu()->addWidget(lvr);
    // Depends on two settings at once, the stock type above and the switch just before;
    // majVisibilite combines them.
    blocReserve_ = new QWidget(reserve);
    auto* vres = new QVBoxLayout(blocReserve_);
    vres->setContentsMargins(0, 0, 0, 0);
    vres->setSpacing(8);
    vres->addWidget(pu::note(
        QStringLiteral(
            "Vente du stock réservé autorisée : le stock affiché redevient le total physique (rien n'est retiré) — "
            "ce réglage choisit comment signaler qu'une partie est déjà réservée par une vente en attente."),
        blocReserve_, 12));
    affichageReserve_ = new QComboBox(blocReserve_);
    affichageReserve_->setObjectName(QStringLiteral("affichageReserve"));
    // The width asked for comes from the six characters set below, not from the longest entry.
    // Without this policy the long labels would impose their width on the whole column.
    affichageReserve_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    affichageReserve_->setMinimumContentsLength(6);
    pvd::remplir(affichageReserve_,
                 {{QStringLiteral("Colonne dédiée à côté du stock"), QStringLiteral("colonne")},
                  {QStringLiteral("Chiffre en exposant à côté du stock"), QStringLiteral("exposant")},
                  {QStringLiteral("Chiffre en indice à côté du stock"), QStringLiteral("indice")},
                  {QStringLiteral("Point coloré (détail au survol)"), QStringLiteral("point")}},
                 affichageReserveTexte_);
    vres->addWidget(affichageReserve_);
    reserve->contenu()->addWidget(blocReserve_);
    reserve->contenu()->addWidget(pu::regle(reserve));
    reserve->contenu()->addWidget(pu::libelleGras(QStringLiteral("Avoir boisson (consignation)"), reserve));
    reserve->contenu()->addWidget(
        pu::note(QStringLiteral("Durée de validité — affichée sur le ticket remis au client."), reserve, 12));
    // The value and the unit travel as a pair: 3 with "mois" opens as 3 and Mois, and a value of 0
    // opens as unlimited whatever the unit.
    dureeBoisson_ = new ChampDuree(c.avoirBoissonValiditeValeur, c.avoirBoissonValiditeUnite, reserve);
    dureeBoisson_->setObjectName(QStringLiteral("dureeBoisson"));
    reserve->contenu()->addWidget(dureeBoisson_);
    return reserve;
}

// Money credit notes.
SectionCard* ParametresVenteTab::sectionMonnaie(QWidget* colonne) {
    const ConfigCave& c = config_;
    auto* monnaie =
        new SectionCard(QStringLiteral("Avoirs clients (monnaie)"), glyphes::horloge, RoleCouleur::rouge, colonne);
    monnaie->contenu()->addWidget(pu::note(
        QStringLiteral(
            "Durée de validité des avoirs monnaie (trop-perçu, remboursement transformé en crédit) — affichée sur "
            "le ticket remis au client."),
        monnaie, 12));
    dureeMonnaie_ = new ChampDuree(c.avoirMonnaieValiditeValeur, c.avoirMonnaieValiditeUnite, monnaie);
    // The inner widgets of the two duration fields share the names "illimite", "valeur" and
    // "unite". A search by name must therefore start from dureeMonnaie or dureeBoisson to reach
    // the right one.
    dureeMonnaie_->setObjectName(QStringLiteral("dureeMonnaie"));
    monnaie->contenu()->addWidget(dureeMonnaie_);
    return monnaie;
}

// Every field marks the tab modified; the switches and the stock type also show or hide their blocks.
void ParametresVenteTab::suivreModifications() {
    // Three of these switches, remise_, venteLot_ and venteReserve_, control a block. For the
    // others majVisibilite merely sets the same states again, which lets one handler serve them
    // all.
    for (Interrupteur* i : {remise_, mobileMoney_, carte_, venteLot_, cocheDefaut_, venteReserve_})
        connect(i, &QAbstractButton::toggled, this, [this] {
            majVisibilite();
            marquerModifie();
        });
    connect(remisePct_, &QLineEdit::textChanged, this, &ParametresVenteTab::marquerModifie);
    // copie points to a member of this tab. That stays valid because the connection has the tab as
    // its context and ends with it. The copy must be updated before majVisibilite, which reads
    // stockTypeTexte_ and not the list.
    auto suivre = [this](QComboBox* liste, QString* copie, bool visibilite) {
        connect(liste, &QComboBox::activated, this, [this, liste, copie, visibilite](int i) {
            *copie = liste->itemData(i).toString();
            if (visibilite) majVisibilite();
            marquerModifie();
        });
    };
    suivre(visiblePour_, &visiblePourTexte_, false);
    suivre(sansCasier_, &sansCasierTexte_, false);
    // The one list that passes true, since the block for the reserved stock display depends on the
    // stock type.
    suivre(stockType_, &stockTypeTexte_, true);
    suivre(affichageReserve_, &affichageReserveTexte_, false);
    connect(dureeBoisson_, &ChampDuree::modifie, this, &ParametresVenteTab::marquerModifie);
    connect(dureeMonnaie_, &ChampDuree::modifie, this, &ParametresVenteTab::marquerModifie);
}

// Works out the three states from scratch, so it can be called at any time once the sections
// exist. The last block needs both conditions: "vendable" with the switch on shows it, "physique"
// with the switch on hides it, and so does "vendable" with the switch off.
void ParametresVenteTab::majVisibilite() {
    blocRemise_->setVisible(remise_->isChecked());
    blocVenteLot_->setVisible(venteLot_->isChecked());
    blocReserve_->setVisible(stockTypeTexte_ == u"vendable" && venteReserve_->isChecked());
}

// Starts from the loaded configuration, so fields not named here keep their values. Choices come
// from the text copies and not from the lists, whose selection may be blank for an unknown stored
// value. The named fields must stay in the order in which their struct declares them, as C++
// requires of designated initializers; a new one goes at its declared place.
ConfigCave ParametresVenteTab::configSaisie() const {
    return config_.copyWith({
        .remiseActivee = remise_->isChecked(),
        .remiseDefautPct = lireReel(remisePct_->text()).value_or(0),
        .routageCaisse = routageCaisse_,
        .venteEnLotActivee = venteLot_->isChecked(),
        .venteEnLotVisiblePour = visiblePourTexte_,
        .venteEnLotCocheParDefaut = cocheDefaut_->isChecked(),
        .venteEnLotProduitsSansCasier = sansCasierTexte_,
        .affichageStockReserve = affichageReserveTexte_,
        .autoriserVenteStockReserve = venteReserve_->isChecked(),
        .affichageStockType = stockTypeTexte_,
        .mobileMoneyActif = mobileMoney_->isChecked(),
        .carteActif = carte_->isChecked(),
        .avoirMonnaieValiditeValeur = dureeMonnaie_->valeurSaisie(),
        .avoirMonnaieValiditeUnite = dureeMonnaie_->uniteSaisie(),
        .avoirBoissonValiditeValeur = dureeBoisson_->valeurSaisie(),
        .avoirBoissonValiditeUnite = dureeBoisson_->uniteSaisie(),
    });
}

void ParametresVenteTab::sauvegarder() {
    // Stops before the percentage check, so a form that cannot be saved or has no change does not
    // raise an error message.
    if (!enregistrable() || !modifie_) return;
    // A percentage the field cannot hold is refused, never saved as 0.
    const QString pct = remisePct_->text().trimmed();
    // Three cases are kept apart: an empty field is a valid 0, a text that lireReel cannot read
    // gives no value, and a number goes on to the range test. 100 is accepted, 150 is refused
    // although the validator let it be typed. The test must come before enregistrer, because
    // configSaisie turns an unreadable text into 0.
    const std::optional<double> remise = pct.isEmpty() ? std::optional<double>(0) : lireReel(pct);
    if (!remise || *remise < 0 || *remise > 100) {
        BarreMessage::erreur(this, QStringLiteral("La remise par défaut doit être un pourcentage entre 0 et 100."));
        remisePct_->setFocus(Qt::OtherFocusReason);
        return;
    }
    enregistrer(sauver_, QStringLiteral("Paramètres enregistrés"));
}

// Used for the first read, for a retry and after each successful change. The page runs the read
// and may outlive this tab, for instance when a reload builds a new one, hence the QPointer tested
// before anything is touched.
void ParametresVenteTab::chargerCodes() {
    QPointer<ParametresVenteTab> garde(this);
    chargerCodes_([garde](tache::Issue<QList<CodePaiementMobile>> r) {
        if (!garde) return;
        // A failed read keeps the codes shown and says so.
        if (garde->echecCodes_->lu(r)) garde->codes_ = std::move(*r);
        // Lowered after a failure too, otherwise the waiting indicator would stay. chargerCodes
        // does not raise it again, so a later read leaves the present rows in place until its
        // answer arrives.
        garde->chargementCodes_ = false;
        garde->afficherCodes();
    });
}

// Rebuilds the list from codes_ and the state of the last read. The order of the tests matters:
// waiting comes first, then failure, then the empty list, so that "Aucun code" is not shown for
// codes that have not been read yet.
void ParametresVenteTab::afficherCodes() {
    pu::vider(listeCodes_);
    QWidget* parent = listeCodes_->parentWidget();
    if (chargementCodes_) {
        listeCodes_->addWidget(new Indicateur(20, {}, parent), 0, Qt::AlignHCenter);
        return;
    }
    // Told whether there is anything to show; when it answers true the list stays blank, without
    // the "Aucun code" note.
    if (echecCodes_->masque(codes_.isEmpty())) return;
    if (codes_.isEmpty()) {
        auto* vide = pu::note(QStringLiteral("Aucun code — ajoutez-en un ci-dessous."), parent, 13);
        vide->setObjectName(QStringLiteral("aucunCode"));
        apparence::italique(vide);
        listeCodes_->addWidget(vide);
        return;
    }
    for (const CodePaiementMobile& code : codes_) {
        auto* ligne = new QFrame(parent);
        ligne->setObjectName(QStringLiteral("ligneCode"));
        ligne->setProperty("role", "carte");
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(12, 6, 6, 6);
        auto* textes = new QVBoxLayout;
        textes->setSpacing(2);
        textes->addWidget(pu::libelleGras(code.libelle, ligne));
        // The dash appears only with a holder: code "1234" held by "Caisse 2" gives "1234 — Caisse
        // 2", and without a holder just "1234".
        const QString detail =
            code.detenteur.isEmpty() ? code.code : code.code + QStringLiteral(" — ") + code.detenteur;
        auto* d = pu::note(detail, ligne, 12);
        d->setObjectName(QStringLiteral("detail"));
        textes->addWidget(d);
        h->addLayout(textes, 1);
        // The colour is passed as a function, so it is taken from the theme current at the time of
        // the call and not fixed when the row is built.
        auto* modifier = new BoutonIcone(
            glyphes::crayon, [] { return pu::lisible(AppTheme::courant().primaire); }, QStringLiteral("Modifier"),
            ligne, 18);
        modifier->setObjectName(QStringLiteral("modifier"));
        auto* supprimer = new BoutonIcone(glyphes::corbeille, icones::teinte(RoleCouleur::erreur),
                                          QStringLiteral("Supprimer"), ligne, 18);
        supprimer->setObjectName(QStringLiteral("supprimer"));
        h->addWidget(modifier);
        h->addWidget(supprimer);
        // The code is captured by value: the loop variable refers to an element of codes_, which
        // the next successful read replaces while dialogs may still be using it.
        connect(modifier, &QToolButton::clicked, this, [this, code] { ouvrirCode(code); });
        connect(supprimer, &QToolButton::clicked, this, [this, code] { supprimerCode(code); });
        listeCodes_->addWidget(ligne);
    }
}

// Serves both creation, without a code, and editing, with one. The result does not come back from
// this method: valider copies the fields into saisie and closes with 1, the ferme handler passes
// saisie to sauverCode_, and a successful save reads the list again.
void ParametresVenteTab::ouvrirCode(std::optional<CodePaiementMobile> code) {
    const bool nouveau = !code;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 400));
    d->setObjectName(QStringLiteral("dialogueCode"));
    d->definirTitre(glyphes::telephone, nouveau ? QStringLiteral("Nouveau code de paiement")
                                                : QStringLiteral("Modifier le code de paiement"));
    QWidget* carte = d->carte();
    auto* libelle = new ChampTexte(QStringLiteral("Opérateur *"), carte);
    libelle->edit()->setMaxLength(100);
    libelle->setObjectName(QStringLiteral("operateur"));
    libelle->edit()->setPlaceholderText(QStringLiteral("ex : MTN Mobile Money, Moov Money…"));
    auto* numero = new ChampTexte(QStringLiteral("Code / numéro *"), carte);
    numero->edit()->setMaxLength(100);
    numero->setObjectName(QStringLiteral("code"));
    numero->edit()->setPlaceholderText(QStringLiteral("ex : *144*1*12345#"));
    auto* detenteur = new ChampTexte(QStringLiteral("Nom du détenteur"), carte);
    detenteur->edit()->setMaxLength(150);
    detenteur->setObjectName(QStringLiteral("detenteur"));
    detenteur->edit()->setPlaceholderText(QStringLiteral("ex : Kofi Mensah"));
    if (code) {
        libelle->definirTexte(code->libelle);
        numero->definirTexte(code->code);
        detenteur->definirTexte(code->detenteur);
    }
    for (ChampTexte* c : {libelle, numero, detenteur}) d->contenu()->addWidget(c);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler->setProperty("variante", "texte");
    auto* valider = new QPushButton(nouveau ? QStringLiteral("Créer") : QStringLiteral("Enregistrer"), carte);
    valider->setObjectName(QStringLiteral("valider"));
    valider->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(valider);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    // Shared by two handlers, one that fills it on validation and one that reads it on closing.
    // The second therefore does not need the fields of the dialog, and saisie lives as long as
    // either handler holds it.
    auto saisie = std::make_shared<CodePaiementMobile>();
    // An edited code keeps its id, while a new one is sent with 0.
    const qint64 id = code ? code->id : 0;
    connect(valider, &QPushButton::clicked, d, [=] {
        // Both checks run before the test. Written as one && expression, an empty operator would
        // prevent the check of the number, and the user would learn of the second missing field
        // only on the next try.
        const bool a = libelle->validerRequis();
        const bool b = numero->validerRequis();
        if (!a || !b) return;
        saisie->id = id;
        saisie->libelle = libelle->texte().trimmed();
        saisie->code = numero->texte().trimmed();
        saisie->detenteur = detenteur->texte().trimmed();
        // A code validated here is sent as active, whether it is new or edited.
        saisie->actif = true;
        d->fermer(1);
    });
    QPointer<ParametresVenteTab> garde(this);
    // Closing with anything but 1, as the cancel button does with 0, sends nothing.
    connect(d, &DialogueSuperpose::ferme, this, [garde, saisie, nouveau](int r) {
        if (r != 1 || !garde) return;
        // The save ends later, so the tab is tested once more inside its callback. On success the
        // list is read again instead of being patched here, so the rows show what is stored.
        garde->sauverCode_(*saisie, [garde, nouveau](bool ok) {
            if (!garde) return;
            if (!ok) return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de l'enregistrement"));
            garde->chargerCodes();
            BarreMessage::succes(garde, nouveau ? QStringLiteral("Code créé") : QStringLiteral("Code modifié"));
        });
    });
    // Opened last, once the fields are filled and the handlers connected.
    d->ouvrir();
}

// Asks first, deletes only on a yes, then reads the list again. The id is copied because code is a
// reference into the handler of a row, and a redraw may remove that row before the user answers.
// The tab is tested twice, after the question and after the deletion, since it can disappear
// during either wait.
void ParametresVenteTab::supprimerCode(const CodePaiementMobile& code) {
    QPointer<ParametresVenteTab> garde(this);
    const qint64 id = code.id;
    confirmer(this,
              {QStringLiteral("Supprimer ce code de paiement ?"), QStringLiteral("Cette action est irréversible."),
               QStringLiteral("Supprimer")},
              [garde, id](bool oui) {
                  if (!oui || !garde) return;
                  garde->supprimerCode_(id, [garde](bool ok) {
                      if (!garde) return;
                      if (!ok)
                          return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                      garde->chargerCodes();
                      BarreMessage::succes(garde, QStringLiteral("Code supprimé"));
                  });
              });
}

// ---------------------------------------------------------------- page

ParametresVenteScreen::ParametresVenteScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                                             QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::vente, QStringLiteral("Paramètres de vente"), parent) {
    setObjectName(QStringLiteral("ParametresVenteScreen"));
    charger();
}

// Stores the configuration, prepares the callbacks, then builds the tab. The order counts: the tab
// is made from *config_, and its constructor already starts the first read of the codes, so
// chargerCodes must be ready by then.
void ParametresVenteScreen::charger() {
    chargerConfig([this](ConfigCave lue) {
        config_ = std::move(lue);
        const ParametresService svc = service();
        auto sauver = pu::sauverEtRelire(this, svc, config_, onglet_);
        // The read hands over a full result, so the tab can tell a failure from an empty list. The
        // two writes below report just a bool.
        auto chargerCodes = [this, svc](std::function<void(tache::Issue<QList<CodePaiementMobile>>)> fini) {
            tache::lancer(
                this, [svc] { return svc.getCodesPaiementMobile(); }, fini);
        };
        // The inner function has its own copies of svc and code, so the work refers to neither the
        // dialog nor the tab. The page is passed as the first argument, not the tab, which is why
        // the tab protects its own callbacks.
        auto sauverCode = [this, svc](const CodePaiementMobile& code, ParametresVenteTab::Fini fini) {
            pu::executer(
                this, [svc, code] { return svc.sauvegarderCodePaiementMobile(code); }, fini);
        };
        auto supprimerCode = [this, svc](qint64 id, ParametresVenteTab::Fini fini) {
            pu::executer(
                this, [svc, id] { return svc.supprimerCodePaiementMobile(id); }, fini);
        };
        onglet_ = new ParametresVenteTab(*config_, sauver, chargerCodes, sauverCode, supprimerCode);
        montrerContenu(onglet_);
    });
}
