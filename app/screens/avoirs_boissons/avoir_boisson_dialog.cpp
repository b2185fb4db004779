#include "screens/avoirs_boissons/avoir_boisson_dialog.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "screens/avoirs_boissons/alerte_consignation.h"
#include "services/avoirs_boissons_service.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The products offered, filtered by the search.
class ProduitsConsignationModel : public QAbstractTableModel {
public:
    enum Colonne { designation, prix, stock };
    explicit ProduitsConsignationModel(const avoirsboissons::PanierConsignation& panier, QObject* parent)
        : QAbstractTableModel(parent), panier_(panier) {}
    void recharger() {
        beginResetModel();
        liste_ = panier_.produitsFiltres();
        endResetModel();
    }
    const StockProduit& produit(int i) const { return liste_.at(i); }
    int rowCount(const QModelIndex& = {}) const override { return int(liste_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return s == designation ? QStringLiteral("Désignation")
               : s == prix      ? QStringLiteral("Prix")
                                : QStringLiteral("Stock");
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        const StockProduit& p = liste_.at(i.row());
        if (role == Qt::DisplayRole) {
            if (i.column() == designation) return p.nom;
            if (i.column() == prix) return Formatters::nombreFcfa(p.pvStandard);
            return consignations::texteQuantite(panier_.stockAffiche(p));
        }
        if (role == Qt::TextAlignmentRole && i.column() != designation) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    const avoirsboissons::PanierConsignation& panier_;
    QList<StockProduit> liste_;
};

}  // namespace

void AvoirBoissonDialog::show(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                              DatabaseService& db, const SessionUtilisateur& session,
                              std::function<void(const std::optional<AvoirBoissonConsignation>&)> fini) {
    const int largeurFenetre = contexte->window()->width();
    auto* d = new DialogueSuperpose(contexte, std::min(780, largeurFenetre - 48));
    d->setObjectName(QStringLiteral("dialogAvoirBoisson"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::bouteille, QStringLiteral("Avoir boisson"));
    auto panier = std::make_shared<avoirsboissons::PanierConsignation>(produits, modeStock);
    auto enregistrement = std::make_shared<bool>(false);
    auto resultat = std::make_shared<std::optional<AvoirBoissonConsignation>>();

    auto* corps = new QHBoxLayout;
    corps->setSpacing(12);
    // Left: the products.
    auto* gauche = new QVBoxLayout;
    auto* recherche = new QLineEdit(d->carte());
    recherche->setObjectName(QStringLiteral("rechercheProduitConsignation"));
    recherche->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    gauche->addWidget(recherche);
    auto* selectionBarre = new QHBoxLayout;
    auto* nomSelection = new QLabel(QStringLiteral("← Cliquer sur un produit"), d->carte());
    nomSelection->setObjectName(QStringLiteral("selectionConsignation"));
    apparence::texte(nomSelection, 13, 600);
    auto* qte = new QLineEdit(QStringLiteral("1"), d->carte());
    qte->setObjectName(QStringLiteral("quantiteAjoutConsignation"));
    qte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    qte->setFixedWidth(70);
    qte->setAlignment(Qt::AlignCenter);
    auto* ajouter = new QPushButton(QStringLiteral("Ajouter"), d->carte());
    ajouter->setObjectName(QStringLiteral("ajouterConsignation"));
    selectionBarre->addWidget(nomSelection, 1);
    selectionBarre->addWidget(qte);
    selectionBarre->addWidget(ajouter);
    gauche->addLayout(selectionBarre);
    auto* modele = new ProduitsConsignationModel(*panier, d);
    auto* table = new QTableView(d->carte());
    table->setObjectName(QStringLiteral("produitsConsignation"));
    table->setModel(modele);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setMinimumHeight(320);
    gauche->addWidget(table, 1);
    auto* aucun = new QLabel(QStringLiteral("Aucun produit"), d->carte());
    aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(aucun, apparence::Ton::secondaire);
    gauche->addWidget(aucun);
    corps->addLayout(gauche, 1);

    // Right: the basket.
    auto* droite = new QWidget(d->carte());
    droite->setFixedWidth(std::min(380, std::max(240, d->carte()->width() / 2)));
    auto* dv = new QVBoxLayout(droite);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->addWidget(new QLabel(QStringLiteral("Client"), droite));
    auto* client = new QLineEdit(droite);
    client->setObjectName(QStringLiteral("clientConsignation"));
    client->setPlaceholderText(QStringLiteral("Ordinaire"));
    dv->addWidget(client);
    dv->addWidget(new QLabel(QStringLiteral("Notes (optionnel)"), droite));
    auto* notes = new QPlainTextEdit(droite);
    notes->setObjectName(QStringLiteral("notesConsignation"));
    notes->setFixedHeight(48);
    dv->addWidget(notes);
    auto* entetePanier = new QLabel(droite);
    entetePanier->setObjectName(QStringLiteral("entetePanierConsignation"));
    apparence::texte(entetePanier, 13, 700);
    dv->addWidget(entetePanier);
    auto* zone = miseenpage::zoneDefilante(nullptr, droite, Qt::ScrollBarAsNeeded);
    auto* lignes = new QWidget(zone);
    auto* lignesV = new QVBoxLayout(lignes);
    lignesV->setContentsMargins(0, 0, 0, 0);
    zone->setWidget(lignes);
    dv->addWidget(zone, 1);
    auto* creer = new QPushButton(QStringLiteral("Créer l'avoir"), droite);
    creer->setObjectName(QStringLiteral("creerConsignation"));
    creer->setProperty("variante", QStringLiteral("rempli"));
    dv->addWidget(creer);
    corps->addWidget(droite);
    d->contenu()->addLayout(corps);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    fermer->setObjectName(QStringLiteral("fermerConsignation"));
    d->ajouterAction(fermer);

    QPointer<DialogueSuperpose> garde(d);
    auto majSelection = [=] {
        const bool choisi = panier->selection.has_value();
        nomSelection->setText(choisi ? panier->selection->nom : QStringLiteral("← Cliquer sur un produit"));
        qte->setEnabled(choisi);
        ajouter->setEnabled(choisi);
        qte->setText(panier->texteQuantite);
    };
    auto majProduits = [=] {
        modele->recharger();
        table->setVisible(modele->rowCount() > 0);
        aucun->setVisible(modele->rowCount() == 0);
    };
    auto majPanier = std::make_shared<std::function<void()>>();
    *majPanier = [=] {
        while (QLayoutItem* it = lignesV->takeAt(0)) {
            if (it->widget()) it->widget()->deleteLater();
            delete it;
        }
        entetePanier->setText(QStringLiteral("Panier (%1)").arg(panier->lignes.size()));
        if (panier->lignes.isEmpty()) {
            auto* l = new QLabel(QStringLiteral("Cliquez sur un produit\nà gauche pour l'ajouter"), lignes);
            l->setAlignment(Qt::AlignCenter);
            apparence::ton(l, apparence::Ton::secondaire);
            lignesV->addWidget(l);
        }
        for (const auto& ligne : panier->lignes) {
            auto* rang = new QWidget(lignes);
            auto* h = new QHBoxLayout(rang);
            h->setContentsMargins(0, 2, 0, 2);
            auto* nom = new QLabel(ligne.produit.nom, rang);
            nom->setWordWrap(true);
            h->addWidget(nom, 1);
            auto* champ = new QLineEdit(ligne.texte, rang);
            champ->setObjectName(QStringLiteral("quantiteLigneConsignation"));
            champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            champ->setFixedWidth(70);
            champ->setAlignment(Qt::AlignCenter);
            const qint64 id = ligne.produit.id;
            QObject::connect(champ, &QLineEdit::editingFinished, champ,
                             [panier, champ, id] { panier->changerQuantite(id, champ->text()); });
            h->addWidget(champ);
            auto* retirer = new QToolButton(rang);
            retirer->setObjectName(QStringLiteral("retirerLigneConsignation"));
            retirer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
            QObject::connect(retirer, &QToolButton::clicked, rang, [panier, majPanier, id] {
                panier->retirer(id);
                (*majPanier)();
            });
            h->addWidget(retirer);
            lignesV->addWidget(rang);
        }
        lignesV->addStretch(1);
    };
    auto ajout = [=] {
        panier->texteQuantite = qte->text();
        const auto r = panier->ajouterSelection();
        if (r == avoirsboissons::PanierConsignation::Ajout::quantiteInvalide)
            return alerteConsignation(d, QStringLiteral("Quantité invalide"), QStringLiteral("Quantité invalide"));
        if (r == avoirsboissons::PanierConsignation::Ajout::ajoute) {
            majSelection();
            (*majPanier)();
        }
    };
    QObject::connect(recherche, &QLineEdit::textChanged, d, [=](const QString& t) {
        panier->recherche = t;
        majProduits();
    });
    QObject::connect(table, &QTableView::clicked, d, [=](const QModelIndex& i) {
        if (!i.isValid()) return;
        panier->selectionner(modele->produit(i.row()).id);
        majSelection();
        qte->setFocus();
        qte->selectAll();
    });
    QObject::connect(ajouter, &QPushButton::clicked, d, ajout);
    QObject::connect(qte, &QLineEdit::returnPressed, d, ajout);
    QObject::connect(fermer, &QPushButton::clicked, d, [garde, enregistrement] {
        if (garde && !*enregistrement) garde->fermer();
    });
    QObject::connect(d, &DialogueSuperpose::ferme, d, [resultat, fini] { fini(*resultat); });
    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    QObject::connect(creer, &QPushButton::clicked, d, [=] {
        if (*enregistrement) return;
        if (panier->lignes.isEmpty())
            return alerteConsignation(d, QStringLiteral("Panier vide"),
                                      QStringLiteral("Ajoutez au moins un produit au panier"));
        *enregistrement = true;
        creer->setText(QStringLiteral("Enregistrement…"));
        creer->setEnabled(false);
        fermer->setEnabled(false);
        const QList<LigneConsignation> l = panier->lignesService();
        const QString nom = client->text().trimmed(), note = notes->toPlainText().trimmed();
        tache::lancer(
            d, [base, s, l, nom, note] { return AvoirsBoissonsService(*base, *s).creerConsignation(nom, l, note); },
            [=](tache::Issue<std::optional<AvoirBoissonConsignation>> r) {
                *enregistrement = false;
                creer->setText(QStringLiteral("Créer l'avoir"));
                creer->setEnabled(true);
                fermer->setEnabled(true);
                if (!r.ok() || !*r)
                    return alerteConsignation(
                        d, QStringLiteral("Erreur"),
                        tache::texteEchec(r, QStringLiteral("Erreur lors de la création de la consignation")));
                *resultat = **r;
                if (garde) garde->fermer();
            });
    });
    majSelection();
    majProduits();
    (*majPanier)();
    d->ouvrir();
    recherche->setFocus();
}
