/*
 * Builds the count sheet and passes user actions between its widgets, one model and the save
 * operation received from the caller. Search, sort and typed text go straight to the model, which
 * holds the lines; the view and the headings read from it. When the view reports a confirmed line,
 * _saveLigne takes the quantity from the model, hands it to the save operation and gives the
 * answer back to the model, whose signal refreshes the footer. The window's width decides between
 * table and cards, and each switch rebuilds the headings. construire() has to run before the other
 * widget methods, which use its pointers without testing them.
 */
#include "screens/stock/saisie_inventaire.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "screens/stock/saisie_inventaire_modele.h"
#include "screens/stock/saisie_inventaire_vue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventaires;

namespace {

const char* teinteStockage(bool boutique) { return boutique ? "boutique" : "magasin"; }

// A width of 0 or less leaves the label free to size itself. Vertical centring is added whatever
// horizontal alignment is passed.
QLabel* cellule(const QString& t, int largeur, QWidget* parent, Qt::Alignment a = Qt::AlignCenter) {
    auto* l = new QLabel(t, parent);
    if (largeur > 0) l->setFixedWidth(largeur);
    l->setAlignment(a | Qt::AlignVCenter);
    return l;
}

}  // namespace

// The model comes first, because construire() already reads the title, the headings and the footer
// from it. As a child of the sheet it is deleted with it.
SaisieInventaire::SaisieInventaire(StockInventaire inventaire, std::optional<StockInventaire> magasin,
                                   Enregistrer enregistrer, std::function<void()> fermer, QWidget* parent)
    : QWidget(parent),
      modele_(new SaisieInventaireModele(std::move(inventaire), std::move(magasin), this)),
      enregistrer_(std::move(enregistrer)),
      fermer_(std::move(fermer)) {
    setObjectName(QStringLiteral("SaisieInventaire"));
    construire();
}

bool SaisieInventaire::combine() const { return modele_->combine(); }
const StockInventaire& SaisieInventaire::inventaire() const { return modele_->inventaire(); }
const std::optional<StockInventaire>& SaisieInventaire::magasin() const { return modele_->magasin(); }

QString SaisieInventaire::titre() const {
    return combine() ? QStringLiteral("Saisie inventaire — Boutique + Magasin")
                     : QStringLiteral("Saisie inventaire — ") + libelleOrigine(inventaire().origineStock);
}

void SaisieInventaire::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* tete = new QHBoxLayout();
    auto* icone = new QLabel(this);
    icones::poser(icone, icones::listeControle, RoleCouleur::titrePage, 22);
    auto* titre = new QLabel(this->titre(), this);
    apparence::texte(titre, 17, 700);
    auto* croix = new QToolButton(this);
    croix->setObjectName(QStringLiteral("fermerSaisie"));
    croix->setProperty("variante", "icone");
    croix->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
    connect(croix, &QToolButton::clicked, this, [this] {
        // The callback may be empty; the button then does nothing.
        if (fermer_) fermer_();
    });
    tete->addWidget(icone);
    tete->addWidget(titre, 1);
    tete->addWidget(croix);
    v->addLayout(tete);

    auto* recherches = new QHBoxLayout();
    produit_ = new QLineEdit(this);
    produit_->setObjectName(QStringLiteral("rechercheProduitInventaire"));
    produit_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    produit_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    categorie_ = new QLineEdit(this);
    categorie_->setObjectName(QStringLiteral("rechercheCategorieInventaire"));
    categorie_->setPlaceholderText(QStringLiteral("Catégorie…"));
    categorie_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    produit_->setMaximumWidth(200);
    categorie_->setMaximumWidth(160);
    // Each field sends its new text with the other criterion as the model holds it, so typing in
    // one does not clear the other.
    connect(produit_, &QLineEdit::textChanged, this,
            [this](const QString& s) { definirRecherche(s, modele_->rechercheCategorie()); });
    connect(categorie_, &QLineEdit::textChanged, this,
            [this](const QString& s) { definirRecherche(modele_->rechercheProduit(), s); });
    recherches->addWidget(produit_);
    recherches->addWidget(categorie_);
    recherches->addStretch(1);
    v->addLayout(recherches);
    auto* tri = new QHBoxLayout();
    tri->addWidget(new QLabel(QStringLiteral("Trier par :"), this));
    auto* alpha = new QRadioButton(QStringLiteral("Ordre alphabétique"), this);
    auto* cat = new QRadioButton(QStringLiteral("Catégorie"), this);
    // Checked before its signal is connected, so this first check sends no sort to the model.
    alpha->setChecked(true);
    // A switch makes both radio buttons emit toggled, one with false and one with true; the test
    // keeps only the newly chosen one.
    connect(alpha, &QRadioButton::toggled, this, [this](bool b) {
        if (b) definirTri(QStringLiteral("alpha"));
    });
    connect(cat, &QRadioButton::toggled, this, [this](bool b) {
        if (b) definirTri(QStringLiteral("categorie"));
    });
    tri->addWidget(alpha);
    tri->addWidget(cat);
    tri->addStretch(1);
    v->addLayout(tri);

    entetes_ = new QWidget(this);
    v->addWidget(entetes_);

    vue_ = new SaisieInventaireVue(modele_, this);
    v->addWidget(vue_, 1);
    connect(vue_, &SaisieInventaireVue::validationDemandee, this, &SaisieInventaire::_saveLigne);
    // The headings stand over the rows, the scroll bar's width aside.
    connect(vue_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { majMargeEntetes(); });

    auto* bas = new QHBoxLayout();
    pied_ = new QLabel(this);
    pied_->setObjectName(QStringLiteral("piedSaisie"));
    pied_->setProperty("role", "secondaire");
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setObjectName(QStringLiteral("fermerSaisieBouton"));
    fermer->setProperty("variante", "contour");
    connect(fermer, &QPushButton::clicked, this, [this] {
        if (fermer_) fermer_();
    });
    bas->addWidget(pied_, 1);
    bas->addWidget(fermer);
    v->addLayout(bas);
    // The footer counts stored quantities, so it follows this signal rather than the typing.
    connect(modele_, &SaisieInventaireModele::comptesChanges, this, [this] { pied_->setText(pied()); });
    pied_->setText(pied());
    // Comes after the view is created, since the heading margins are computed from its scroll bar.
    majEntetes();
}

void SaisieInventaire::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The room the window leaves inside the sheet's margins decides, not the sheet's own width.
    const QWidget* w = window();
    // Takes 48 off the window's width before comparing. For a single count a window of 747 leaves
    // 699, below 700, so cards; 748 leaves 700 and keeps the table. A combined count switches
    // between 807 and 808. The event's own width serves only when the sheet is itself the window.
    const bool c = (w && w != this ? w->width() : e->size().width()) - 48 < seuil();
    // Acts only when the limit is crossed, so an ordinary resize does not rebuild the headings.
    if (c != compact_) {
        compact_ = c;
        vue_->definirCompact(c);
        majEntetes();
    }
}

QList<StockInventaireLigne> SaisieInventaire::_lignesAffichees() const { return modele_->lignesAffichees(); }
QList<Paire> SaisieInventaire::_pairesAffichees() const { return modele_->pairesAffichees(); }

// The model must be set before the fields. Each setText fires textChanged and comes back here,
// with the other criterion read from the model: going from empty to "a" and "b", the first setText
// returns with "a" and the "b" already stored, and the model sees no change. Fields first would
// bring back the old category.
void SaisieInventaire::definirRecherche(const QString& produit, const QString& categorie) {
    modele_->definirRecherche(produit, categorie);
    if (produit_->text() != produit) produit_->setText(produit);
    if (categorie_->text() != categorie) categorie_->setText(categorie);
}

void SaisieInventaire::definirTri(const QString& cle) { modele_->definirTri(cle); }

void SaisieInventaire::saisir(qint64 ligneId, const QString& texte) {
    modele_->saisir(ligneId, texte);
    // The line's text is kept in the model in any case; the view's field is touched only if it is
    // on this line and differs, which leaves the cursor alone while the user types.
    if (vue_->ligneActive() == ligneId && vue_->champ()->text() != texte) vue_->champ()->setText(texte);
}

QString SaisieInventaire::texteChamp(qint64 ligneId) const { return modele_->texteChamp(ligneId); }
bool SaisieInventaire::enregistrementEnCours(qint64 ligneId) const { return modele_->enCours(ligneId); }
QString SaisieInventaire::apercu(qint64 ligneId) const { return modele_->apercu(ligneId); }
QString SaisieInventaire::pied() const { return modele_->pied(); }

void SaisieInventaire::_saveLigne(qint64 ligneId) {
    // Tested before the model marks the line as being saved, because without a save operation
    // nothing would ever clear that mark.
    if (!enregistrer_) return;
    const auto valeur = modele_->commencerEnregistrement(ligneId);
    // Nothing comes back when the text is not a readable quantity, the line is already being saved
    // or its id is unknown.
    if (!valeur) return;
    // The answer may arrive after the sheet is closed. QPointer turns null when the widget is
    // destroyed, and the late answer is then dropped.
    QPointer<SaisieInventaire> garde(this);
    // The quantity is copied at sending time. If 12 is sent and the user types 15 while waiting,
    // 12 is what the model records.
    enregistrer_(ligneId, *valeur, [garde, ligneId, v = *valeur](std::optional<Quantite> ecart) {
        if (garde) garde->modele_->terminerEnregistrement(ligneId, ecart, v);
    });
}

void SaisieInventaire::majMargeEntetes() {
    const QScrollBar* barre = vue_->verticalScrollBar();
    // In compact mode the headings have no layout and there is nothing to adjust. Otherwise a
    // maximum above 0 means that the rows overflow, and the bar's width is added on the right.
    if (QLayout* h = entetes_->layout())
        h->setContentsMargins(saisievue::kMarge, 0,
                              saisievue::kMarge + (barre->maximum() > 0 ? barre->sizeHint().width() : 0), 0);
}

void SaisieInventaire::majEntetes() {
    // Column headings of the wide layout, from the model's.
    delete entetes_->layout();
    // Deleting a layout leaves its widgets alive as children of entetes_. Direct children are
    // enough, since a group takes its own labels with it.
    for (QWidget* w : entetes_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();  // gone from sight at once, deleted on the next turn
        w->deleteLater();
    }
    entetes_->setVisible(!compact_);
    if (compact_) return;
    // Possible only because the former layout was deleted above: Qt does not accept a second
    // layout on a widget.
    auto* h = new QHBoxLayout(entetes_);
    h->setSpacing(0);
    // Needs the layout just created, and covers the case where the scroll bar's range does not
    // change afterwards.
    majMargeEntetes();
    auto texte = [this](int colonne) { return modele_->headerData(colonne, Qt::Horizontal).toString(); };
    // A heading: bold 12 px, secondary unless it names a storage.
    auto gras = [](QLabel* l, const char* stockage = nullptr) {
        apparence::texte(l, 12, 700);
        if (stockage)
            l->setProperty("teinteInventaire", QString::fromLatin1(stockage));
        else
            apparence::ton(l, apparence::Ton::secondaire);
        return l;
    };
    // The product heading takes the free width; the others keep fixed widths.
    h->addWidget(gras(new QLabel(texte(SaisieInventaireModele::produit), entetes_)), 1);
    if (!combine()) {
        h->addWidget(gras(cellule(texte(SaisieInventaireModele::systeme), saisievue::kSysteme, entetes_)));
        h->addWidget(gras(cellule(texte(SaisieInventaireModele::compte), saisievue::kCompte, entetes_)));
        h->addWidget(gras(cellule(texte(SaisieInventaireModele::ecart), saisievue::kEcart, entetes_)));
        return;
    }
    const int largeur = saisievue::kSystemeC + saisievue::kCompteC + saisievue::kEcartC;
    for (int g = 0; g < 2; ++g) {
        // Relies on the model's column order: expected, counted, difference, for the shop and then
        // for the warehouse. base + 1 and base + 2 therefore reach the counted quantity and the
        // difference of the same storage.
        const int base = g == 0 ? SaisieInventaireModele::systeme : SaisieInventaireModele::systemeMagasin;
        auto* groupe = new QWidget(entetes_);
        groupe->setFixedWidth(largeur);
        auto* gv = new QVBoxLayout(groupe);
        gv->setContentsMargins(0, 0, 0, 0);
        gv->setSpacing(0);
        gv->addWidget(gras(cellule(g == 0 ? QStringLiteral("Boutique") : QStringLiteral("Magasin"), largeur, groupe),
                           teinteStockage(g == 0)));
        auto* sous = new QHBoxLayout();
        sous->setSpacing(0);
        sous->addWidget(gras(cellule(texte(base), saisievue::kSystemeC, groupe)));
        sous->addWidget(gras(cellule(texte(base + 1), saisievue::kCompteC, groupe)));
        sous->addWidget(gras(cellule(texte(base + 2), saisievue::kEcartC, groupe)));
        gv->addLayout(sous);
        h->addWidget(groupe);
        if (g == 0) h->addSpacing(saisievue::kEntreGroupes);
    }
}
