/*
 * Runs the dialog where a drink credit is put together: products are searched and picked on the
 * left, and the basket, client and notes are filled on the right. One shared VueConsignation holds
 * the basket and the widgets, and the signal handlers keep it alive. Handlers change the basket
 * first, then call a maj function that redraws the matching part from it. Creating the credit runs
 * the service through tache::lancer, stores the result and closes the dialog. Closing is what
 * hands the result, or an empty optional, to the caller.
 */
#include "screens/avoirs_boissons/avoir_boisson_dialog.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "screens/avoirs_boissons/alerte_consignation.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"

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
    // Takes a fresh copy of the filtered list from the basket, which already holds the search
    // text. The reset makes the view drop its old indexes, so a row number is valid until the next
    // reload.
    void recharger() {
        beginResetModel();
        liste_ = panier_.produitsFiltres();
        endResetModel();
    }
    // The row must come from the list as last reloaded; QList::at does no recovery on an index out
    // of range.
    const StockProduit& produit(int i) const { return liste_.at(i); }
    int rowCount(const QModelIndex& = {}) const override { return int(liste_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return s == designation ? QStringLiteral("Désignation")
               : s == prix      ? QStringLiteral("Prix")
                                : QStringLiteral("Stock");
    }
    // Prices and stocks are formatted on each request rather than stored, and the stock figure
    // comes from the basket, not straight from the product. The two number columns are
    // right-aligned so that their digits line up.
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        const StockProduit& p = liste_.at(i.row());
        if (role == Qt::DisplayRole) {
            if (i.column() == designation) return p.nom;
            if (i.column() == prix) return Formatters::nombreFcfa(p.pvStandard);
            return texteQuantite(panier_.stockAffiche(p));
        }
        if (role == Qt::TextAlignmentRole && i.column() != designation) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    // Held by reference so that recharger() sees the search text typed since the last call; the
    // basket must stay in place for as long as the view asks for rows.
    const avoirsboissons::PanierConsignation& panier_;
    QList<StockProduit> liste_;
};

// What the dialog's sections share: the basket being typed and the widgets that show it. Each
// section's connections hold it; it holds no connection.
struct VueConsignation {
    VueConsignation(const QList<StockProduit>& produits, const QString& modeStock) : panier(produits, modeStock) {}

    avoirsboissons::PanierConsignation panier;
    // True from the launch of a creation until its answer; meanwhile a second creation and the
    // Fermer button are both refused.
    bool enregistrement = false;
    // Stays empty until a creation succeeds, so a dialog closed without one reports an empty
    // optional.
    std::optional<AvoirBoissonConsignation> resultat;
    DialogueSuperpose* d = nullptr;
    QPointer<DialogueSuperpose> garde;
    QLineEdit* recherche = nullptr;
    QLabel* nomSelection = nullptr;
    QLineEdit* qte = nullptr;
    QPushButton* ajouter = nullptr;
    ProduitsConsignationModel* modele = nullptr;
    QTableView* table = nullptr;
    QLabel* aucun = nullptr;
    QLineEdit* client = nullptr;
    QPlainTextEdit* notes = nullptr;
    QLabel* entetePanier = nullptr;
    QWidget* lignes = nullptr;
    QVBoxLayout* lignesV = nullptr;
    QPushButton* creer = nullptr;
    QPushButton* fermer = nullptr;
};

// Left: the products.
QVBoxLayout* construireProduits(VueConsignation& v) {
    DialogueSuperpose* d = v.d;
    auto* gauche = new QVBoxLayout;
    v.recherche = new QLineEdit(d->carte());
    v.recherche->setObjectName(QStringLiteral("rechercheProduitConsignation"));
    v.recherche->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    gauche->addWidget(v.recherche);
    auto* selectionBarre = new QHBoxLayout;
    v.nomSelection = new QLabel(QStringLiteral("← Cliquer sur un produit"), d->carte());
    v.nomSelection->setObjectName(QStringLiteral("selectionConsignation"));
    apparence::texte(v.nomSelection, 13, 600);
    v.qte = new QLineEdit(QStringLiteral("1"), d->carte());
    v.qte->setObjectName(QStringLiteral("quantiteAjoutConsignation"));
    v.qte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    v.qte->setFixedWidth(70);
    v.qte->setAlignment(Qt::AlignCenter);
    v.ajouter = new QPushButton(QStringLiteral("Ajouter"), d->carte());
    v.ajouter->setObjectName(QStringLiteral("ajouterConsignation"));
    selectionBarre->addWidget(v.nomSelection, 1);
    selectionBarre->addWidget(v.qte);
    selectionBarre->addWidget(v.ajouter);
    gauche->addLayout(selectionBarre);
    v.modele = new ProduitsConsignationModel(v.panier, d);
    auto* table = new QTableView(d->carte());
    v.table = table;
    table->setObjectName(QStringLiteral("produitsConsignation"));
    table->setModel(v.modele);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of all the columns and would undo this one.
    // It also needs the model already set, since the column has to exist.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setMinimumHeight(320);
    gauche->addWidget(table, 1);
    // Shares the column with the table; majProduits shows one or the other depending on whether
    // the filter leaves any row.
    v.aucun = new QLabel(QStringLiteral("Aucun produit"), d->carte());
    v.aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(v.aucun, apparence::Ton::secondaire);
    gauche->addWidget(v.aucun);
    return gauche;
}

// Right: the basket.
QWidget* construirePanier(VueConsignation& v) {
    auto* droite = new QWidget(v.d->carte());
    // Half the card, kept between 240 and 380 pixels: a card of 780 gives 390, cut to 380; one of
    // 600 gives 300; one of 400 gives 200, raised to 240.
    droite->setFixedWidth(std::min(380, std::max(240, v.d->carte()->width() / 2)));
    auto* dv = new QVBoxLayout(droite);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->addWidget(new QLabel(QStringLiteral("Client"), droite));
    v.client = new QLineEdit(droite);
    v.client->setObjectName(QStringLiteral("clientConsignation"));
    v.client->setPlaceholderText(QStringLiteral("Ordinaire"));
    dv->addWidget(v.client);
    dv->addWidget(new QLabel(QStringLiteral("Notes (optionnel)"), droite));
    v.notes = new QPlainTextEdit(droite);
    v.notes->setObjectName(QStringLiteral("notesConsignation"));
    v.notes->setFixedHeight(48);
    dv->addWidget(v.notes);
    v.entetePanier = new QLabel(droite);
    v.entetePanier->setObjectName(QStringLiteral("entetePanierConsignation"));
    apparence::texte(v.entetePanier, 13, 700);
    dv->addWidget(v.entetePanier);
    auto* zone = miseenpage::zoneDefilante(nullptr, droite, Qt::ScrollBarAsNeeded);
    // Host of the basket rows inside the scroll area; majPanier empties and refills its layout,
    // while the header and the button around it stay.
    v.lignes = new QWidget(zone);
    v.lignesV = new QVBoxLayout(v.lignes);
    v.lignesV->setContentsMargins(0, 0, 0, 0);
    zone->setWidget(v.lignes);
    dv->addWidget(zone, 1);
    v.creer = new QPushButton(QStringLiteral("Créer l'avoir"), droite);
    v.creer->setObjectName(QStringLiteral("creerConsignation"));
    v.creer->setProperty("variante", QStringLiteral("rempli"));
    dv->addWidget(v.creer);
    return droite;
}

// Copies the basket's selection to the widgets. It also overwrites the quantity field with the
// basket's own text, so a typed quantity must be stored in the basket before this is called, as
// ajouterSelection does.
void majSelection(const VueConsignation& v) {
    const bool choisi = v.panier.selection.has_value();
    v.nomSelection->setText(choisi ? v.panier.selection->nom : QStringLiteral("← Cliquer sur un produit"));
    v.qte->setEnabled(choisi);
    v.ajouter->setEnabled(choisi);
    v.qte->setText(v.panier.texteQuantite);
}

void majProduits(const VueConsignation& v) {
    v.modele->recharger();
    v.table->setVisible(v.modele->rowCount() > 0);
    v.aucun->setVisible(v.modele->rowCount() == 0);
}

// Rebuilds every row from the basket instead of patching them. It takes the shared pointer, unlike
// the other two refreshers, because the handlers of the new rows must keep the view alive.
void majPanier(const std::shared_ptr<VueConsignation>& v) {
    QVBoxLayout* lignesV = v->lignesV;
    while (QLayoutItem* it = lignesV->takeAt(0)) {
        // deleteLater and not delete: this can run inside the click of a row's own remove button,
        // which must survive until its signal has returned. The layout item is freed apart, as
        // deleting it does not delete its widget; the final stretch has no widget at all.
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    v->entetePanier->setText(QStringLiteral("Panier (%1)").arg(v->panier.lignes.size()));
    if (v->panier.lignes.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Cliquez sur un produit\nà gauche pour l'ajouter"), v->lignes);
        l->setAlignment(Qt::AlignCenter);
        apparence::ton(l, apparence::Ton::secondaire);
        lignesV->addWidget(l);
    }
    for (const auto& ligne : v->panier.lignes) {
        auto* rang = new QWidget(v->lignes);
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
        // The handlers keep the product's id, not a reference to the line, which would dangle once
        // the basket's list changes.
        const qint64 id = ligne.produit.id;
        // editingFinished comes on Enter or on loss of focus, so the basket receives a finished
        // quantity and not each keystroke.
        QObject::connect(champ, &QLineEdit::editingFinished, champ,
                         [v, champ, id] { v->panier.changerQuantite(id, champ->text()); });
        h->addWidget(champ);
        auto* retirer = new QToolButton(rang);
        retirer->setObjectName(QStringLiteral("retirerLigneConsignation"));
        retirer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
        QObject::connect(retirer, &QToolButton::clicked, rang, [v, id] {
            v->panier.retirer(id);
            majPanier(v);
        });
        h->addWidget(retirer);
        lignesV->addWidget(rang);
    }
    lignesV->addStretch(1);
}

// Reached from the button and from Enter in the quantity field. The typed text goes to the basket
// first, since the basket does the checking. An invalid quantity raises the warning and leaves the
// field as typed; any result other than a successful addition changes nothing on screen.
void ajouterSelection(const std::shared_ptr<VueConsignation>& v) {
    v->panier.texteQuantite = v->qte->text();
    const auto r = v->panier.ajouterSelection();
    if (r == avoirsboissons::PanierConsignation::Ajout::quantiteInvalide)
        return alerteConsignation(v->d, QStringLiteral("Quantité invalide"), QStringLiteral("Quantité invalide"));
    if (r == avoirsboissons::PanierConsignation::Ajout::ajoute) {
        majSelection(*v);
        majPanier(v);
    }
}

// Refuses an empty basket, locks the buttons, then launches the creation and treats its answer in
// the second function. The database, session and clock come as plain pointers and must remain
// valid until the task has ended.
void creerConsignation(const std::shared_ptr<VueConsignation>& v, DatabaseService* base, const SessionUtilisateur* s,
                       const Horloge* h) {
    if (v->enregistrement) return;
    DialogueSuperpose* d = v->d;
    if (v->panier.lignes.isEmpty())
        return alerteConsignation(d, QStringLiteral("Panier vide"),
                                  QStringLiteral("Ajoutez au moins un produit au panier"));
    v->enregistrement = true;
    v->creer->setText(QStringLiteral("Enregistrement…"));
    v->creer->setEnabled(false);
    v->fermer->setEnabled(false);
    // Everything the task needs is copied out of the basket and the widgets here, so its body
    // touches neither. A client left blank is passed on as an empty string.
    const QList<LigneConsignation> l = v->panier.lignesService();
    const QString nom = v->client->text().trimmed(), note = v->notes->toPlainText().trimmed();
    tache::lancer(
        d, [base, s, h, l, nom, note] { return AvoirsBoissonsService(*base, *s, *h).creerConsignation(nom, l, note); },
        [v, d](tache::Issue<std::optional<AvoirBoissonConsignation>> r) {
            // The lock is lifted before looking at the outcome, so after a failure the basket is
            // still there and the user can try again.
            v->enregistrement = false;
            v->creer->setText(QStringLiteral("Créer l'avoir"));
            v->creer->setEnabled(true);
            v->fermer->setEnabled(true);
            // Two ways to fail: the task itself did not succeed, or it did and returned an empty
            // optional. Past this test both layers hold a value, hence the double dereference
            // below.
            if (!r.ok() || !*r)
                return alerteConsignation(
                    d, QStringLiteral("Erreur"),
                    tache::texteEchec(r, QStringLiteral("Erreur lors de la création de la consignation")));
            v->resultat = **r;
            // The result must be stored before this call, because the ferme handler reads it to
            // answer the caller.
            if (v->garde) v->garde->fermer();
        });
}

}  // namespace

// Builds the view, connects it, fills it and opens it. `db`, `session` and `horloge` are kept by
// address, so they must outlive the dialog and any creation it has launched; `fini` is copied into
// the handler that runs on closing.
void AvoirBoissonDialog::show(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                              DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                              std::function<void(const std::optional<AvoirBoissonConsignation>&)> fini) {
    const int largeurFenetre = contexte->window()->width();
    // At most 780 pixels, with 48 left free in a narrower window: a window of 1000 gives 780, one
    // of 700 gives 652.
    auto* d = new DialogueSuperpose(contexte, std::min(780, largeurFenetre - 48));
    d->setObjectName(QStringLiteral("dialogAvoirBoisson"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::bouteille, QStringLiteral("Avoir boisson"));
    auto v = std::make_shared<VueConsignation>(produits, modeStock);
    // Has to be set before the two construire functions, which create their widgets on this
    // dialog's card.
    v->d = d;

    auto* corps = new QHBoxLayout;
    corps->setSpacing(12);
    corps->addLayout(construireProduits(*v), 1);
    corps->addWidget(construirePanier(*v));
    d->contenu()->addLayout(corps);
    v->fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    v->fermer->setObjectName(QStringLiteral("fermerConsignation"));
    d->ajouterAction(v->fermer);

    v->garde = d;
    QObject::connect(v->recherche, &QLineEdit::textChanged, d, [v](const QString& t) {
        v->panier.recherche = t;
        majProduits(*v);
    });
    QObject::connect(v->table, &QTableView::clicked, d, [v](const QModelIndex& i) {
        if (!i.isValid()) return;
        // The row is turned into a product id at once, as a later search can put another product
        // on the same row.
        v->panier.selectionner(v->modele->produit(i.row()).id);
        majSelection(*v);
        // After majSelection, which enables the field and resets its text: a disabled field cannot
        // take the focus, and a new text would clear the selection. With all of it selected,
        // typing replaces the quantity.
        v->qte->setFocus();
        v->qte->selectAll();
    });
    QObject::connect(v->ajouter, &QPushButton::clicked, d, [v] { ajouterSelection(v); });
    QObject::connect(v->qte, &QLineEdit::returnPressed, d, [v] { ajouterSelection(v); });
    QObject::connect(v->fermer, &QPushButton::clicked, d, [v] {
        if (v->garde && !v->enregistrement) v->garde->fermer();
    });
    QObject::connect(d, &DialogueSuperpose::ferme, d, [v, fini] { fini(v->resultat); });
    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    const Horloge* h = &horloge;
    QObject::connect(v->creer, &QPushButton::clicked, d, [v, base, s, h] { creerConsignation(v, base, s, h); });
    // First fill, from a basket with no line yet: this gives the widgets built above their
    // starting texts, rows and enabled states before the dialog opens.
    majSelection(*v);
    majProduits(*v);
    majPanier(v);
    d->ouvrir();
    v->recherche->setFocus();
}
