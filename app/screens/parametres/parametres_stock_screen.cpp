/*
 * Builds the stock form and the page that carries it. The tab fills its switches and threshold
 * field from the configuration it receives and only then connects their change signals, so filling
 * the form does not count as an edit. configSaisie turns the widgets back into a configuration,
 * and sauvegarder starts the save through the callback given by the page. The page reads the
 * configuration, keeps it in config_ and makes a new tab from it at each successful load.
 */
#include "screens/parametres/parametres_stock_screen.h"

#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"
#include "platform/montant.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pu = parametres_ui;

// The parameter config is moved into the base class, so the body must read config_; the parameter
// no longer holds dependable values.
ParametresStockTab::ParametresStockTab(ConfigCave config, Sauver sauver, QWidget* parent)
    : OngletConfiguration(std::move(config), parent), sauver_(std::move(sauver)) {
    setObjectName(QStringLiteral("ParametresStockTab"));
    auto* contenu = new QWidget;
    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    if (config_.lectureEchouee()) v->addWidget(pu::bandeauLectureEchouee(contenu));

    auto* gauche = new QWidget;
    auto* vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    auto* magasin =
        new SectionCard(QStringLiteral("Magasin / Entrepôt"), glyphes::entrepot, RoleCouleur::primaire, gauche);
    auto* lm = new LigneInterrupteur(
        QStringLiteral("Activer le magasin"),
        QStringLiteral(
            "Sépare le stock boutique et le stock magasin. Les réceptions fournisseur alimentent le magasin ; un "
            "transfert vers la boutique est nécessaire avant la vente."),
        magasin);
    magasin_ = lm->interrupteur();
    magasin->contenu()->addWidget(lm);
    magasin->contenu()->addWidget(pu::regle(magasin));
    auto* li = new LigneInterrupteur(
        QStringLiteral("Activer les images des boissons"),
        QStringLiteral(
            "Affiche la vraie photo du produit dans la grille de vente (Mode Grille et téléphone) à la place de "
            "l'icône générique — à activer une fois des photos importées (Stock > Stock actuel, colonne Image)."),
        magasin);
    images_ = li->interrupteur();
    magasin->contenu()->addWidget(li);
    vg->addWidget(magasin);
    vg->addStretch(1);

    auto* droite = new QWidget;
    auto* vd = new QVBoxLayout(droite);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(16);
    auto* casier = new SectionCard(QStringLiteral("Qté par casier"), glyphes::casier, RoleCouleur::violet, droite);
    auto* lq = new LigneInterrupteur(
        QStringLiteral("Activer Qté/Casier"),
        QStringLiteral("Masque partout dans Stock le champ/la colonne \"Qté/Casier\" si désactivé."), casier);
    qteCasier_ = lq->interrupteur();
    casier->contenu()->addWidget(lq);
    vd->addWidget(casier);
    auto* alertes =
        new SectionCard(QStringLiteral("Alertes stock"), glyphes::alerte, RoleCouleur::avertissement, droite);
    alertes->contenu()->addWidget(pu::libelleGras(QStringLiteral("Stock minimum par défaut"), alertes));
    alertes->contenu()->addWidget(pu::note(
        QStringLiteral(
            "Utilisé pour préremplir un nouveau produit, et comme seuil d'alerte \"stock bas\" pour un produit "
            "dont le seuil n'a jamais été réglé individuellement."),
        alertes, 12));
    seuil_ = new QLineEdit(alertes);
    seuil_->setObjectName(QStringLiteral("seuil"));
    seuil_->setAccessibleName(QStringLiteral("Stock minimum par défaut"));
    seuil_->setFixedWidth(140);
    // An empty text and a lone comma match too, so the field may hold no number at all;
    // configSaisie has a fallback for that. "12,5" and "12.125" can be typed, "-1" and "1,2345"
    // cannot.
    seuil_->setValidator(
        // A minimum stock below 0 would never raise an alert: no sign, three decimals as its column.
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}([.,][0-9]{0,3})?")), seuil_));
    alertes->contenu()->addWidget(seuil_);
    vd->addWidget(alertes);
    vd->addStretch(1);

    colonnes_ = new DeuxColonnes(gauche, droite, 700, contenu);
    v->addWidget(colonnes_);
    poserBoutonSave(v, contenu);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(pu::corpsFormulaire(contenu, this));

    // The values go in before the connections below: setChecked and setText would otherwise run
    // marquerModifie and the tab would open as already modified.
    magasin_->setChecked(config_.magasinActif);
    images_->setChecked(config_.imagesProduitsActives);
    qteCasier_->setChecked(config_.qteCasierActif);
    seuil_->setText(pu::formaterDecimal(config_.seuilStockMinimumDefaut));
    for (Interrupteur* i : {magasin_, images_, qteCasier_})
        connect(i, &QAbstractButton::toggled, this, &ParametresStockTab::marquerModifie);
    connect(seuil_, &QLineEdit::textChanged, this, &ParametresStockTab::marquerModifie);
    connect(save_, &QPushButton::clicked, this, &ParametresStockTab::sauvegarder);
    majBouton();
}

// Starts from the loaded configuration, so the settings this form does not show pass through
// unchanged. A threshold that lireReel cannot read keeps the loaded one instead of becoming 0:
// with 5 loaded, typing 12 gives 12, while an unreadable text gives 5 again.
ConfigCave ParametresStockTab::configSaisie() const {
    return config_.copyWith({
        .magasinActif = magasin_->isChecked(),
        .imagesProduitsActives = images_->isChecked(),
        .seuilStockMinimumDefaut = lireReel(seuil_->text()).value_or(config_.seuilStockMinimumDefaut),
        .qteCasierActif = qteCasier_->isChecked(),
    });
}

// The method is public, so the conditions are tested here and not left to the state of the button.
void ParametresStockTab::sauvegarder() {
    if (!enregistrable() || !modifie_) return;
    enregistrer(sauver_, QStringLiteral("Paramètres enregistrés"));
}

ParametresStockScreen::ParametresStockScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                                             QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::entrepot, QStringLiteral("Paramètres de stock"), parent) {
    setObjectName(QStringLiteral("ParametresStockScreen"));
    // Inside a constructor this virtual call runs the version of this class, even if a derived
    // page overrides it.
    charger();
}

// config_ must be filled before the tab is built, since *config_ is read for it. sauverEtRelire is
// called before onglet_ receives the new tab: at that moment onglet_ is still null or points to
// the previous one.
void ParametresStockScreen::charger() {
    chargerConfig([this](ConfigCave lue) {
        config_ = std::move(lue);
        onglet_ = new ParametresStockTab(*config_, pu::sauverEtRelire(this, service(), config_, onglet_));
        montrerContenu(onglet_);
    });
}
