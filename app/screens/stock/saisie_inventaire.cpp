#include "screens/stock/saisie_inventaire.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace inventaires;

namespace {

// A gap preview in bold, tinted by its sign: secondary while nothing is typed, then short, over or exact.
void teinterApercu(QLabel* e, std::optional<int> signe) {
    apparence::texte(e, 0, 700);
    if (!signe)
        apparence::ton(e, apparence::Ton::secondaire);
    else
        e->setProperty("teinteInventaire", *signe < 0   ? QStringLiteral("negatif")
                                           : *signe > 0 ? QStringLiteral("positif")
                                                        : QStringLiteral("juste"));
}

const char* teinteStockage(bool boutique) { return boutique ? "boutique" : "magasin"; }

QLabel* cellule(const QString& t, int largeur, QWidget* parent, Qt::Alignment a = Qt::AlignCenter) {
    auto* l = new QLabel(t, parent);
    if (largeur > 0) l->setFixedWidth(largeur);
    l->setAlignment(a | Qt::AlignVCenter);
    return l;
}

}  // namespace

SaisieInventaire::SaisieInventaire(StockInventaire inventaire, std::optional<StockInventaire> magasin,
                                   Enregistrer enregistrer, std::function<void()> fermer, QWidget* parent)
    : QWidget(parent),
      inventaire_(std::move(inventaire)),
      magasin_(std::move(magasin)),
      enregistrer_(std::move(enregistrer)),
      fermer_(std::move(fermer)) {
    setObjectName(QStringLiteral("SaisieInventaire"));
    auto garder = [this](const StockInventaire& inv) {
        for (const StockInventaireLigne& l : inv.lignes) {
            ctrl_.insert(l.id, l.stockReel ? fmtQSaisie(*l.stockReel) : QString());
            theoriqueCharge_.insert(l.id, l.stockTheorique);
        }
    };
    garder(inventaire_);
    if (magasin_) garder(*magasin_);
    construire();
}

QString SaisieInventaire::titre() const {
    return combine() ? QStringLiteral("Saisie inventaire — Boutique + Magasin")
                     : QStringLiteral("Saisie inventaire — ") + libelleOrigine(inventaire_.origineStock);
}

StockInventaireLigne* SaisieInventaire::ligne(qint64 id) {
    for (StockInventaireLigne& l : inventaire_.lignes)
        if (l.id == id) return &l;
    if (magasin_)
        for (StockInventaireLigne& l : magasin_->lignes)
            if (l.id == id) return &l;
    return nullptr;
}
const StockInventaireLigne* SaisieInventaire::ligne(qint64 id) const {
    return const_cast<SaisieInventaire*>(this)->ligne(id);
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
    connect(produit_, &QLineEdit::textChanged, this,
            [this](const QString& s) { definirRecherche(s, rechercheCategorie_); });
    connect(categorie_, &QLineEdit::textChanged, this,
            [this](const QString& s) { definirRecherche(rechercheProduit_, s); });
    recherches->addWidget(produit_);
    recherches->addWidget(categorie_);
    recherches->addStretch(1);
    v->addLayout(recherches);
    auto* tri = new QHBoxLayout();
    tri->addWidget(new QLabel(QStringLiteral("Trier par :"), this));
    auto* alpha = new QRadioButton(QStringLiteral("Ordre alphabétique"), this);
    auto* cat = new QRadioButton(QStringLiteral("Catégorie"), this);
    alpha->setChecked(true);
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

    auto* zone = new QScrollArea(this);
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    listeHote_ = new QWidget();
    liste_ = new QVBoxLayout(listeHote_);
    liste_->setContentsMargins(0, 0, 6, 0);
    zone->setWidget(listeHote_);
    v->addWidget(zone, 1);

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
    reconstruireListe();
}

void SaisieInventaire::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The room the window leaves inside the sheet's margins decides, not the sheet's own width.
    const QWidget* w = window();
    const bool c = (w && w != this ? w->width() : e->size().width()) - 48 < seuil();
    if (c != compact_) {
        compact_ = c;
        reconstruireListe();
    }
}

QList<StockInventaireLigne> SaisieInventaire::_lignesAffichees() const {
    const QString p = rechercheProduit_.trimmed().toLower(), c = rechercheCategorie_.trimmed().toLower();
    QList<StockInventaireLigne> r;
    for (const StockInventaireLigne& l : inventaire_.lignes)
        if ((p.isEmpty() || l.produitNom.toLower().contains(p)) && (c.isEmpty() || l.categorie.toLower().contains(c)))
            r << l;
    const bool alpha = tri_ == QLatin1String("alpha");
    std::stable_sort(r.begin(), r.end(), [alpha](const StockInventaireLigne& a, const StockInventaireLigne& b) {
        return alpha ? a.produitNom < b.produitNom : a.categorie < b.categorie;
    });
    return r;
}

QList<Paire> SaisieInventaire::_pairesAffichees() const {
    if (!magasin_) return {};
    const QString p = rechercheProduit_.trimmed().toLower(), c = rechercheCategorie_.trimmed().toLower();
    QList<Paire> r;
    for (const Paire& x : _fusionnerLignes(inventaire_, *magasin_))
        if ((p.isEmpty() || x.b.produitNom.toLower().contains(p)) &&
            (c.isEmpty() || x.b.categorie.toLower().contains(c)))
            r << x;
    const bool alpha = tri_ == QLatin1String("alpha");
    std::stable_sort(r.begin(), r.end(), [alpha](const Paire& a, const Paire& b) {
        return alpha ? a.b.produitNom < b.b.produitNom : a.b.categorie < b.b.categorie;
    });
    return r;
}

void SaisieInventaire::definirRecherche(const QString& produit, const QString& categorie) {
    rechercheProduit_ = produit;
    rechercheCategorie_ = categorie;
    if (produit_->text() != produit) produit_->setText(produit);
    if (categorie_->text() != categorie) categorie_->setText(categorie);
    reconstruireListe();
}

void SaisieInventaire::definirTri(const QString& cle) {
    tri_ = cle;
    reconstruireListe();
}

void SaisieInventaire::saisir(qint64 ligneId, const QString& texte) { ctrl_[ligneId] = texte; }

QString SaisieInventaire::apercu(qint64 ligneId) const {
    return apercuEcart(ctrl_.value(ligneId), theoriqueCharge_.value(ligneId));
}

QString SaisieInventaire::pied() const {
    if (!magasin_)
        return QStringLiteral("%1/%2 produit(s) saisi(s)")
            .arg(inventaire_.nbLignesSaisies())
            .arg(inventaire_.lignes.size());
    return QStringLiteral("Boutique : %1/%2 saisi(s)    Magasin : %3/%4 saisi(s)")
        .arg(inventaire_.nbLignesSaisies())
        .arg(inventaire_.lignes.size())
        .arg(magasin_->nbLignesSaisies())
        .arg(magasin_->lignes.size());
}

void SaisieInventaire::_saveLigne(qint64 ligneId) {
    const auto valeur = lireSaisie(ctrl_.value(ligneId));
    if (!valeur || enCours_.value(ligneId) || !enregistrer_) return;
    enCours_[ligneId] = true;
    reconstruireListe();
    QPointer<SaisieInventaire> garde(this);
    enregistrer_(ligneId, *valeur, [garde, ligneId, v = *valeur](std::optional<Quantite> ecart) {
        if (!garde) return;
        garde->enCours_[ligneId] = false;
        if (ecart)
            if (StockInventaireLigne* l = garde->ligne(ligneId)) l->stockReel = v;
        garde->reconstruireListe();
    });
}

QWidget* SaisieInventaire::champSaisie(const StockInventaireLigne& l, int largeur, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* champ = new QLineEdit(ctrl_.value(l.id), w);
    champ->setObjectName(QStringLiteral("champ_%1").arg(l.id));
    champ->setFixedWidth(largeur);
    champ->setAlignment(Qt::AlignCenter);
    champ->setProperty("champInventaire", true);
    champ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), champ));
    champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(champ, &QLineEdit::textEdited, this, [this, id = l.id](const QString& s) { ctrl_[id] = s; });
    h->addWidget(champ);
    if (enCours_.value(l.id)) {
        h->addWidget(new Indicateur(20, {}, w));
    } else {
        auto* ok = new QToolButton(w);
        ok->setObjectName(QStringLiteral("valider_%1").arg(l.id));
        ok->setProperty("variante", "icone");
        ok->setIcon(icones::icone(icones::coche, couleurs::succes));
        ok->setIconSize(QSize(22, 22));
        connect(ok, &QToolButton::clicked, this, [this, id = l.id] { _saveLigne(id); });
        h->addWidget(ok);
    }
    return w;
}

QWidget* SaisieInventaire::rangee(const StockInventaireLigne& l) {
    auto* r = new QFrame(listeHote_);
    r->setObjectName(QStringLiteral("rangeeInventaire"));
    if (l.stockReel) r->setProperty("compte", true);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(8, 2, 8, 2);
    auto* nom = new QLabel(l.produitNom, r);
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(nom, 1);
    h->addWidget(cellule(fmtQSaisie(l.stockTheorique), 90, r));
    auto* c = champSaisie(l, 64, r);
    c->setFixedWidth(100);
    h->addWidget(c);
    auto* e = cellule(apercu(l.id), 70, r);
    e->setObjectName(QStringLiteral("apercu_%1").arg(l.id));
    teinterApercu(e, signeApercu(ctrl_.value(l.id), theoriqueCharge_.value(l.id)));
    h->addWidget(e);
    return r;
}

QWidget* SaisieInventaire::carte(const StockInventaireLigne& l) {
    auto* r = new QFrame(listeHote_);
    r->setObjectName(QStringLiteral("carteInventaire"));
    r->setProperty("role", "carte");
    if (l.stockReel) r->setProperty("compte", true);
    auto* v = new QVBoxLayout(r);
    auto* nom = new QLabel(l.produitNom, r);
    nom->setWordWrap(true);
    apparence::texte(nom, 0, 600);
    v->addWidget(nom);
    auto* sys = new QLabel(QStringLiteral("Système (%1) : %2")
                               .arg(inventaire_.origineStock == QLatin1String("magasin") ? QStringLiteral("magasin")
                                                                                         : QStringLiteral("boutique"),
                                    fmtQSaisie(l.stockTheorique)),
                           r);
    sys->setProperty("role", "secondaire");
    v->addWidget(sys);
    auto* h = new QHBoxLayout();
    h->addWidget(champSaisie(l, 90, r));
    auto* ec = new QVBoxLayout();
    auto* cap = new QLabel(QStringLiteral("Écart"), r);
    cap->setProperty("role", "secondaire");
    auto* e = new QLabel(apercu(l.id), r);
    e->setObjectName(QStringLiteral("apercu_%1").arg(l.id));
    teinterApercu(e, signeApercu(ctrl_.value(l.id), theoriqueCharge_.value(l.id)));
    ec->addWidget(cap);
    ec->addWidget(e);
    h->addLayout(ec);
    h->addStretch(1);
    v->addLayout(h);
    return r;
}

QWidget* SaisieInventaire::_lignePaireLarge(const Paire& p) {
    auto* r = new QFrame(listeHote_);
    r->setObjectName(QStringLiteral("rangeeInventaire"));
    const StockInventaireLigne* b = ligne(p.b.id);
    const StockInventaireLigne* m = ligne(p.m.id);
    if (b && m && b->stockReel && m->stockReel) r->setProperty("compte", true);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(8, 2, 8, 2);
    auto* nom = new QLabel(p.b.produitNom, r);
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(nom, 1);
    for (const StockInventaireLigne* l : {b, m}) {
        if (!l) continue;
        h->addWidget(cellule(fmtQSaisie(l->stockTheorique), 56, r));
        auto* c = champSaisie(*l, 46, r);
        c->setFixedWidth(74);
        h->addWidget(c);
        auto* e = cellule(apercu(l->id), 52, r);
        e->setObjectName(QStringLiteral("apercu_%1").arg(l->id));
        teinterApercu(e, signeApercu(ctrl_.value(l->id), theoriqueCharge_.value(l->id)));
        h->addWidget(e);
        if (l == b) h->addSpacing(8);
    }
    return r;
}

QWidget* SaisieInventaire::_cartePaireCompacte(const Paire& p) {
    auto* r = new QFrame(listeHote_);
    r->setObjectName(QStringLiteral("carteInventaire"));
    r->setProperty("role", "carte");
    const StockInventaireLigne* b = ligne(p.b.id);
    const StockInventaireLigne* m = ligne(p.m.id);
    if (b && m && b->stockReel && m->stockReel) r->setProperty("compte", true);
    auto* v = new QVBoxLayout(r);
    auto* nom = new QLabel(p.b.produitNom, r);
    nom->setWordWrap(true);
    apparence::texte(nom, 0, 600);
    v->addWidget(nom);
    for (const StockInventaireLigne* l : {b, m}) {
        if (!l) continue;
        const bool btq = l == b;
        auto* marque =
            new QLabel((btq ? QStringLiteral("Boutique — système : ") : QStringLiteral("Magasin — système : ")) +
                           fmtQSaisie(l->stockTheorique),
                       r);
        marque->setProperty("teinteInventaire", QString::fromLatin1(teinteStockage(btq)));
        apparence::texte(marque, 0, 600);
        v->addWidget(marque);
        auto* h = new QHBoxLayout();
        h->addWidget(champSaisie(*l, 90, r));
        auto* e = new QLabel(apercu(l->id), r);
        e->setObjectName(QStringLiteral("apercu_%1").arg(l->id));
        teinterApercu(e, signeApercu(ctrl_.value(l->id), theoriqueCharge_.value(l->id)));
        h->addWidget(e);
        h->addStretch(1);
        v->addLayout(h);
    }
    return r;
}

void SaisieInventaire::reconstruireListe() {
    while (QLayoutItem* it = liste_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();  // gone from sight at once, deleted on the next turn
            w->deleteLater();
        }
        delete it;
    }
    // Column headings of the wide layout.
    delete entetes_->layout();
    for (QWidget* w : entetes_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    entetes_->setVisible(!compact_);
    if (!compact_) {
        auto* h = new QHBoxLayout(entetes_);
        h->setContentsMargins(8, 0, 8, 0);
        // A heading: bold 12 px, secondary unless it names a storage.
        auto gras = [](QLabel* l, const char* stockage = nullptr) {
            apparence::texte(l, 12, 700);
            if (stockage)
                l->setProperty("teinteInventaire", QString::fromLatin1(stockage));
            else
                apparence::ton(l, apparence::Ton::secondaire);
            return l;
        };
        h->addWidget(gras(new QLabel(QStringLiteral("Produit"), entetes_)), 1);
        if (!combine()) {
            h->addWidget(gras(cellule(inventaire_.origineStock == QLatin1String("magasin") ? QStringLiteral("Sys. Mag.")
                                                                                           : QStringLiteral("Sys. Btq"),
                                      90, entetes_)));
            h->addWidget(gras(cellule(QStringLiteral("Qté comptée"), 100, entetes_)));
            h->addWidget(gras(cellule(QStringLiteral("Écart"), 70, entetes_)));
        } else {
            for (int g = 0; g < 2; ++g) {
                auto* groupe = new QWidget(entetes_);
                groupe->setFixedWidth(182);
                auto* gv = new QVBoxLayout(groupe);
                gv->setContentsMargins(0, 0, 0, 0);
                gv->setSpacing(0);
                gv->addWidget(
                    gras(cellule(g == 0 ? QStringLiteral("Boutique") : QStringLiteral("Magasin"), 182, groupe),
                         teinteStockage(g == 0)));
                auto* sous = new QHBoxLayout();
                sous->setSpacing(0);
                sous->addWidget(gras(cellule(QStringLiteral("Sys."), 56, groupe)));
                sous->addWidget(gras(cellule(QStringLiteral("Compté"), 74, groupe)));
                sous->addWidget(gras(cellule(QStringLiteral("Écart"), 52, groupe)));
                gv->addLayout(sous);
                h->addWidget(groupe);
                if (g == 0) h->addSpacing(8);
            }
        }
    }
    liste_->setSpacing(compact_ ? 8 : 2);
    int n = 0;
    if (combine()) {
        for (const Paire& p : _pairesAffichees()) {
            liste_->addWidget(compact_ ? _cartePaireCompacte(p) : _lignePaireLarge(p));
            ++n;
        }
    } else {
        for (const StockInventaireLigne& l : _lignesAffichees()) {
            const StockInventaireLigne* actuelle = ligne(l.id);
            liste_->addWidget(compact_ ? carte(*actuelle) : rangee(*actuelle));
            ++n;
        }
    }
    if (n == 0) {
        auto* vide = new QLabel(QStringLiteral("Aucun produit ne correspond à la recherche"), listeHote_);
        vide->setObjectName(QStringLiteral("aucunProduit"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setProperty("role", "secondaire");
        liste_->addWidget(vide);
    }
    liste_->addStretch(1);
    pied_->setText(pied());
}
