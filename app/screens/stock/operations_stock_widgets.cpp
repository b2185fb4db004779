/*
 * Builds the widgets, item model and small flows that stock operation screens are assembled from.
 * The builders hand back plain pointers, sometimes through out-parameters or a small struct, while
 * the Qt parent passed in owns the widgets. In the product panel, data goes from a product list
 * into the model, which supplies text, tint and bold roles that the table's delegate turns into
 * colour and font. Clicks travel back through the model to a product id given to the caller's
 * callback. Panel and send button are built once, then brought up to date by calling their montrer
 * again after each change.
 */
#include "screens/stock/operations_stock_widgets.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/stock/stock_delegues.h"
#include "screens/shared/stock_regles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace operationsstock {

// The starting day is clamped into the allowed range, so a day before min opens on min and one
// after max opens on max. This needs min to be no later than max. The leading :: calls the global
// function of the same name; without it the call would look in this namespace first.
void choisirJour(QWidget* contexte, const QString& titre, const QDate& jour, const QDate& min, const QDate& max,
                 std::function<void(QDate)> choisi) {
    ::choisirJour(contexte,
                  {.glyphe = icones::calendrier,
                   .titre = titre,
                   .premier = min,
                   .dernier = max,
                   .selection = std::clamp(jour, min, max),
                   .nomObjet = QStringLiteral("choixJour"),
                   .nomCalendrier = QStringLiteral("calendrierJour"),
                   .annuler = true},
                  [choisi = std::move(choisi)](const QDate& j) { choisi(j); });
}

// Makes a read-only table where a click selects one whole row. Without a focus policy the table
// never takes the keyboard, so typing stays in the field that had it.
QTableView* tableOperations(QWidget* parent, const QString& nom, int hauteur) {
    auto* v = new QTableView(parent);
    v->setObjectName(nom);
    v->setProperty("operationStock", true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setShowGrid(false);
    v->setFocusPolicy(Qt::NoFocus);
    v->setWordWrap(false);
    v->verticalHeader()->hide();
    // Row height comes from the hidden vertical header's section size, which still applies while
    // the header is not shown.
    v->verticalHeader()->setDefaultSectionSize(hauteur);
    v->horizontalHeader()->setHighlightSections(false);
    // The view doesn't take ownership of a delegate, so it is made the parent to have the delegate
    // freed with it.
    v->setItemDelegate(new TeinteDelegate(v));
    return v;
}

// The validator only filters characters: empty text, "12,5" and "1.2,3" all pass. Whoever reads
// the field still has to parse the text and handle a result that is not a number.
void champQuantite(QLineEdit* champ) {
    champ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), champ));
    champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QLabel* etiquette(const QString& texte, QWidget* parent, int taille, int graisse) {
    auto* l = new QLabel(texte, parent);
    // With both values at zero the label keeps its default font. If just one is set, the other is
    // passed on as zero.
    if (taille || graisse) apparence::texte(l, taille, graisse);
    return l;
}

void choisirJourOperation(QWidget* ecran, const QString& titre, const QDate& jour, const Horloge& horloge,
                          std::function<void(QDate)> choisi) {
    // The latest day is the date 24 hours from the given clock, so in practice tomorrow: at 23:30
    // on 10 May the limit is 11 May. The clock is a parameter, so the limit follows it and not the
    // system time.
    choisirJour(ecran, titre, jour, QDate(2020, 1, 1), horloge.maintenant().addSecs(86400).date(), std::move(choisi));
}

QLabel* texteSecondaire(const QString& texte, QWidget* parent, const QString& nom) {
    auto* l = etiquette(texte, parent);
    if (!nom.isEmpty()) l->setObjectName(nom);
    l->setAlignment(Qt::AlignCenter);
    apparence::ton(l, apparence::Ton::secondaire);
    return l;
}

// The returned layout has no parent yet, and the caller has to add it to one. The title takes all
// the spare width, which pushes the close button to the right edge.
QHBoxLayout* ligneTitre(QWidget* ecran, icones::Glyphe g, const QString& titre, const QString& nomFermer,
                        std::function<void()> fermer) {
    auto* ligne = new QHBoxLayout();
    auto* icone = new QLabel(ecran);
    icone->setPixmap(icones::pixmap(g, stockdelegues::kOrange, 22, ecran->devicePixelRatioF()));
    ligne->addWidget(icone);
    ligne->addWidget(etiquette(titre, ecran, 18, 800), 1);
    auto* bouton = new QToolButton(ecran);
    bouton->setObjectName(nomFermer);
    bouton->setAutoRaise(true);
    bouton->setToolTip(QStringLiteral("Fermer"));
    bouton->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texte; }));
    // Using the screen as context drops the connection when the screen is destroyed, so the
    // callback can't run after that.
    QObject::connect(bouton, &QToolButton::clicked, ecran, [fermer = std::move(fermer)] { fermer(); });
    ligne->addWidget(bouton);
    return ligne;
}

// The field is handed back through champ, which must not be null; the block owns it.
QWidget* blocCodeBarre(QWidget* parent, const QString& nom, QLineEdit** champ) {
    auto* bloc = new QWidget(parent);
    auto* h = new QHBoxLayout(bloc);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(etiquette(QStringLiteral("Code barre"), bloc, 13, 600));
    *champ = new QLineEdit(bloc);
    (*champ)->setObjectName(nom);
    (*champ)->setPlaceholderText(QStringLiteral("Scanner un code barre…"));
    (*champ)->setClearButtonEnabled(true);
    h->addWidget(*champ, 1);
    return bloc;
}

QPushButton* boutonDate(QWidget* parent, const QString& nom) {
    auto* b = new QPushButton(parent);
    b->setObjectName(nom);
    b->setProperty("variante", "contour");
    b->setIcon(icones::icone(icones::calendrier, [] { return AppTheme::courant().texte; }));
    return b;
}

// The column layout is returned through colonne, which must not be null, and is already installed
// on the frame, so widgets added to it become the frame's children.
QFrame* carte(QWidget* parent, const QString& nom, QVBoxLayout** colonne, int marge) {
    auto* c = new QFrame(parent);
    c->setObjectName(nom);
    c->setProperty("role", "carte");
    *colonne = new QVBoxLayout(c);
    (*colonne)->setContentsMargins(marge, marge, marge, marge);
    return c;
}

QLineEdit* champRecherche(QWidget* parent, const QString& nom, const QString& invite) {
    auto* r = new QLineEdit(parent);
    r->setObjectName(nom);
    r->setPlaceholderText(invite);
    r->setClearButtonEnabled(true);
    return r;
}

// Rows have a layout of their own above the empty-basket label, so they can be added or removed
// without disturbing the label or the final stretch. Both out-parameters must be valid pointers.
// The label starts out displayed; hiding it once there are rows is left to the caller.
QScrollArea* zoneLignes(QWidget* parent, QVBoxLayout** lignes, QLabel** vide, const QString& texteVide,
                        int etirementVide) {
    auto* zone = miseenpage::zoneDefilante(nullptr, parent, Qt::ScrollBarAsNeeded);
    zone->setObjectName(QStringLiteral("zonePanierOperation"));
    auto* hote = new QWidget(zone);
    hote->setObjectName(QStringLiteral("hotePanierOperation"));
    auto* hv = new QVBoxLayout(hote);
    hv->setContentsMargins(0, 0, 0, 0);
    *lignes = new QVBoxLayout();
    (*lignes)->setSpacing(4);
    hv->addLayout(*lignes);
    *vide = texteSecondaire(texteVide, hote, QStringLiteral("panierVideOperation"));
    (*vide)->setWordWrap(true);
    // With a factor of 0 the label keeps its natural height and the stretch below takes the rest;
    // with 1 the two share the spare height.
    hv->addWidget(*vide, etirementVide);
    hv->addStretch(1);
    zone->setWidget(hote);
    return zone;
}

// The stack holds the invitation, then an optional waiting page, then the detail sheet. The
// invitation is added first and so is the page displayed at the start.
CarteDetail carteDetail(QWidget* parent, const QString& nom, const QString& entete, const QString& invite,
                        const QString& nomInvite, bool attente) {
    CarteDetail d;
    QVBoxLayout* dv = nullptr;
    d.carte = new QFrame(parent);
    d.carte->setObjectName(nom);
    d.carte->setProperty("role", "carte");
    dv = new QVBoxLayout(d.carte);
    dv->setContentsMargins(14, 12, 14, 12);
    auto* td = etiquette(entete, d.carte, 12, 800);
    apparence::ton(td, apparence::Ton::secondaire);
    dv->addWidget(td);
    d.pile = new QStackedWidget(d.carte);
    d.pile->addWidget(texteSecondaire(invite, d.pile, nomInvite));
    // This page shifts the sheet from index 1 to index 2, so switch to the sheet through its
    // pointer and not by a fixed number.
    if (attente) {
        auto* hote = new QWidget(d.pile);
        auto* ha = new QVBoxLayout(hote);
        ha->addWidget(new Indicateur(28, {}, hote), 0, Qt::AlignCenter);
        d.pile->addWidget(hote);
    }
    d.fiche = new QWidget(d.pile);
    d.colonne = new QVBoxLayout(d.fiche);
    d.colonne->setContentsMargins(0, 4, 0, 0);
    auto* th = new QHBoxLayout();
    d.titre = etiquette(QString(), d.fiche, 17, 800);
    // The cancelled badge is created with its text and not hidden here, so its visibility must be
    // set for each operation displayed.
    d.badge = etiquette(QStringLiteral("Annulé"), d.fiche, 11, 700);
    d.badge->setObjectName(QStringLiteral("badgeAnnule"));
    th->addWidget(d.titre);
    th->addWidget(d.badge);
    th->addStretch(1);
    d.colonne->addLayout(th);
    d.date = etiquette(QString(), d.fiche, 13);
    apparence::ton(d.date, apparence::Ton::secondaire);
    d.agent = etiquette(QString(), d.fiche, 13);
    d.colonne->addWidget(d.date);
    d.colonne->addWidget(d.agent);
    d.pile->addWidget(d.fiche);
    dv->addWidget(d.pile, 1);
    return d;
}

// The button goes at the end of the sheet's column, so its place depends on when this is called
// relative to ajouterLignes.
QPushButton* ajouterAnnulation(const CarteDetail& d, QObject* contexte, const QString& texte, const QString& nom,
                               std::function<void()> annuler) {
    auto* b = new QPushButton(texte, d.fiche);
    b->setObjectName(nom);
    b->setProperty("variante", "danger");
    QObject::connect(b, &QPushButton::clicked, contexte, std::move(annuler));
    d.colonne->addWidget(b, 0, Qt::AlignLeft);
    return b;
}

QTableView* ajouterLignes(const CarteDetail& d, const QString& nom, QAbstractItemModel* modele, int hauteur) {
    QTableView* t = tableOperations(d.fiche, nom, hauteur);
    // The model must be set first and have at least one column, because the header has no section
    // 0 to configure until then. The view does not take ownership of the model.
    t->setModel(modele);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    d.colonne->addWidget(t, 1);
    return t;
}

// Asks for confirmation, runs the cancellation as a task, then reports the outcome. A refusal ends
// it silently, and a failure shows its message without calling apres, so apres can rely on the
// cancellation having succeeded. The texts and callbacks are captured by value because they are
// used in later callbacks.
void annulerOperation(QWidget* ecran, const QString& titre, const QString& question, const QString& bouton,
                      std::function<ResultatAnnulation()> annuler, const QString& texteSucces,
                      std::function<void()> apres) {
    confirmer(ecran, {titre, question, bouton, QStringLiteral("Retour")},
              [ecran, annuler = std::move(annuler), texteSucces, apres = std::move(apres)](bool oui) {
                  if (!oui) return;
                  tache::lancer(ecran, annuler, [ecran, texteSucces, apres](tache::Issue<ResultatAnnulation> r) {
                      if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur lors de l'annulation"))) {
                          BarreMessage::erreur(ecran, *echec);
                          return;
                      }
                      BarreMessage::succes(ecran, texteSucces);
                      apres();
                  });
              });
}

// The width stays at 480 up to a window of 1495, then grows by 1 % for every 13 pixels. For 1820:
// 520 / 13 = 40, minus 15 gives 25, so 480 × 1.25 = 600.
int largeurPanneauProduits(int largeur) {
    const double p = (double(largeur) - 1300.0) / 13.0 - 15.0;
    return int(480.0 * (1.0 + std::max(0.0, p) / 100.0));
}

}  // namespace operationsstock

ProduitsOperationModel::ProduitsOperationModel(std::vector<Colonne> colonnes, QObject* parent)
    : QAbstractTableModel(parent), colonnes_(std::move(colonnes)) {}

void ProduitsOperationModel::definirColonnes(std::vector<Colonne> colonnes) {
    beginResetModel();
    colonnes_ = std::move(colonnes);
    endResetModel();
}

// A full reset makes attached views drop their selection, which is why PanneauProduits::montrer
// selects the row again afterwards.
void ProduitsOperationModel::definirProduits(const QList<StockProduit>& produits) {
    beginResetModel();
    produits_ = produits;
    endResetModel();
}

// Returns null for a row out of range. The pointer refers to the model's own list, so it must not
// be kept across a call to definirProduits.
const StockProduit* ProduitsOperationModel::produit(int ligne) const {
    return ligne >= 0 && ligne < produits_.size() ? &produits_.at(ligne) : nullptr;
}

int ProduitsOperationModel::ligneDe(qint64 produitId) const {
    for (int i = 0; i < produits_.size(); ++i)
        if (produits_.at(i).id == produitId) return i;
    return -1;
}

int ProduitsOperationModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, as Qt expects of a flat table.
    return parent.isValid() ? 0 : int(produits_.size());
}
int ProduitsOperationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(colonnes_.size());
}

QVariant ProduitsOperationModel::data(const QModelIndex& index, int role) const {
    const StockProduit* p = produit(index.row());
    // The row check also rejects an invalid index, whose row is -1, before the column is used as a
    // subscript.
    if (!p || index.column() >= int(colonnes_.size())) return {};
    const Colonne c = colonnes_[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Colonne::designation:
                    return p->nom;
                case Colonne::magasin:
                    return stockecran::fmtQ(p->stockMagasin);
                // The boutique and stock columns display the same quantity and differ only in
                // their heading.
                case Colonne::boutique:
                case Colonne::stock:
                    return stockecran::fmtQ(p->stockActuel);
            }
            return {};
        case Qt::TextAlignmentRole:
            return c == Colonne::designation ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        case operationsstock::kRoleTeinte:
            // The tint is computed at each request and not stored, and without a function every
            // cell gets aucune.
            return int(teinte ? teinte(c, *p) : operationsstock::Teinte::aucune);
        case operationsstock::kRoleGras:
            return c != Colonne::designation;
        case Qt::ToolTipRole:
            return c == Colonne::designation ? QVariant(p->nom) : QVariant();
    }
    return {};
}

QVariant ProduitsOperationModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(colonnes_.size())) return {};
    // The heading is aligned by position while the cells are aligned by column kind, so the two
    // match when designation is the first column.
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (colonnes_[size_t(section)]) {
        case Colonne::designation:
            return QStringLiteral("Désignation");
        case Colonne::magasin:
            return QStringLiteral("Magasin");
        case Colonne::boutique:
            return QStringLiteral("Boutique");
        case Colonne::stock:
            return QStringLiteral("Stock");
    }
    return {};
}

void TeinteDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the model and has to come first, or it would overwrite
    // the colour and font set below.
    QStyledItemDelegate::initStyleOption(option, index);
    QColor c;
    switch (operationsstock::Teinte(index.data(operationsstock::kRoleTeinte).toInt())) {
        case operationsstock::Teinte::positif:
            c = stockdelegues::kVert;
            break;
        case operationsstock::Teinte::nul:
        case operationsstock::Teinte::magasin:
            c = stockdelegues::kOrange;
            break;
        case operationsstock::Teinte::negatif:
            c = stockdelegues::kRouge;
            break;
        case operationsstock::Teinte::gris:
            c = stockdelegues::kGris;
            break;
        case operationsstock::Teinte::bleu:
            c = stockdelegues::kBleu;
            break;
        case operationsstock::Teinte::aucune:
            break;
    }
    // The aucune tint leaves the colour invalid and the palette untouched. Otherwise both text
    // roles are set, so the tint also shows on a selected row.
    if (c.isValid()) {
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
    }
    if (index.data(operationsstock::kRoleGras).toBool()) option->font.setBold(true);
}

namespace operationsstock {

PanneauProduits panneauProduits(QWidget* ecran, QWidget* parent, const QString& suffixe,
                                std::vector<ProduitsOperationModel::Colonne> colonnes,
                                std::function<Teinte(ProduitsOperationModel::Colonne, const StockProduit&)> teinte,
                                std::function<void(const QString&)> rechercher, std::function<void(qint64)> choisir) {
    PanneauProduits p;
    QVBoxLayout* pv = nullptr;
    p.carte = carte(parent, QStringLiteral("panneauProduitsOperation"), &pv);
    p.recherche = champRecherche(p.carte, QStringLiteral("recherche") + suffixe);
    // textChanged also fires when the text is cleared or set by code, so the search callback runs
    // then too.
    QObject::connect(p.recherche, &QLineEdit::textChanged, ecran, std::move(rechercher));
    pv->addWidget(p.recherche);
    p.modele = new ProduitsOperationModel(std::move(colonnes), ecran);
    p.modele->teinte = std::move(teinte);
    p.liste = tableOperations(p.carte, QStringLiteral("listeProduits") + suffixe);
    p.liste->setModel(p.modele);
    QObject::connect(p.liste, &QTableView::clicked, ecran,
                     [modele = p.modele, choisir = std::move(choisir)](const QModelIndex& i) {
                         // The row is turned into a product id at the moment of the click, so the
                         // callback does not depend on the row order.
                         if (const StockProduit* produit = modele->produit(i.row())) choisir(produit->id);
                     });
    pv->addWidget(p.liste, 1);
    p.aucun = texteSecondaire(QStringLiteral("Aucun produit"), p.carte, QStringLiteral("aucunProduitOperation"));
    pv->addWidget(p.aucun, 1);
    return p;
}

// Shows either the list or the "Aucun produit" label, then restores the selection lost in the
// model reset. A chosen product that the current search leaves out selects nothing.
void PanneauProduits::montrer(const QList<StockProduit>& produits, const StockProduit* choisi) const {
    modele->definirProduits(produits);
    liste->setVisible(!produits.isEmpty());
    aucun->setVisible(produits.isEmpty());
    // choisi is read after the list has been replaced, so it must point to a product held outside
    // the model.
    const int rang = choisi ? modele->ligneDe(choisi->id) : -1;
    if (rang >= 0)
        liste->selectRow(rang);
    else if (!choisi)
        liste->clearSelection();
}

// The text is kept in the struct because montrer blanks the button while sending and needs it to
// restore the label.
BoutonEnvoi boutonEnvoi(QWidget* parent, const QString& texte, const QString& nom) {
    BoutonEnvoi b;
    b.texte = texte;
    b.bouton = new QPushButton(texte, parent);
    b.bouton->setObjectName(nom);
    b.bouton->setProperty("variante", "rempli");
    b.bouton->setMinimumHeight(44);
    b.bouton->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    b.anneau = new Indicateur(20, AppTheme::couleur(RoleCouleur::surAccent), b.bouton);
    b.anneau->hide();
    return b;
}

// The button is enabled only with a non-empty basket and no sending in progress.
void BoutonEnvoi::montrer(bool panierVide, bool enCours) const {
    bouton->setEnabled(!panierVide && !enCours);
    bouton->setText(enCours ? QString() : texte);
    anneau->setVisible(enCours);
    // The ring is in no layout, so it is centred by hand from the button's size at this call: a
    // 20-pixel ring in a 200-pixel button goes to x = 90.
    anneau->move((bouton->width() - anneau->width()) / 2, (bouton->height() - anneau->height()) / 2);
}

}  // namespace operationsstock
