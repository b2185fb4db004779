/*
 * Draws consignations as a scrolling column of cards, plus a separate read-only detail for a
 * closed one. A new list, selection or time reaches the column through definir, which empties it
 * and builds fresh cards through construireCarte. A card keeps its own copy of its consignation
 * and emits it through choisie when activated, so the owner decides what a choice does. The detail
 * function shares no state with the column, just the label helper.
 */
#include "screens/avoirs_boissons/cartes_consignations.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Upper-case MM is the month in Qt's format; lower-case mm would print minutes.
const QString kJour = QStringLiteral("dd/MM/yyyy");

// Plain text is forced because names and reasons are typed by people: a "<b>" in one must show as
// typed, not as formatting. Labels wrap by default, and callers turn that off for short values
// such as dates and quantities.
QLabel* texte(const QString& t, QWidget* parent, int taille, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    apparence::texte(l, taille, graisse);
    return l;
}

}  // namespace

// The column's layout exists from here on, so definir can be called right after construction;
// construireCarte also finds the parent of its cards through that layout.
CartesConsignations::CartesConsignations(Genre genre, QWidget* parent) : QWidget(parent), genre_(genre) {
    setObjectName(QStringLiteral("cartesConsignations"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* interieur = new QWidget;
    interieur->setObjectName(QStringLiteral("colonneCartesConsignations"));
    colonne_ = new QVBoxLayout(interieur);
    colonne_->setContentsMargins(0, 0, 4, 0);
    colonne_->setSpacing(8);
    colonne_->addStretch(1);
    v->addWidget(miseenpage::zoneDefilante(interieur, this, Qt::ScrollBarAlwaysOff));
}

void CartesConsignations::definir(const QList<AvoirBoissonConsignation>& liste, std::optional<qint64> selection,
                                  const QDateTime& maintenant) {
    miseenpage::vider(colonne_);
    // Emptied together with the layout, so that nombre and carte(i) describe the cards on show and
    // not removed ones.
    cartes_.clear();
    for (const AvoirBoissonConsignation& c : liste) {
        // With no selection, or an id that is not in the list, no card is highlighted.
        QWidget* carte = construireCarte(c, selection && *selection == c.id, maintenant);
        colonne_->addWidget(carte);
        cartes_ << carte;
    }
    // Goes in after the cards to take the spare height; otherwise a short list would spread over
    // the column.
    colonne_->addStretch(1);
}

QWidget* CartesConsignations::construireCarte(const AvoirBoissonConsignation& c, bool choisieDeja,
                                              const QDateTime& maintenant) {
    auto* carte = new ZoneCliquable(colonne_->parentWidget());
    carte->setObjectName(QStringLiteral("carteConsignation"));
    carte->setAttribute(Qt::WA_StyledBackground);
    carte->setCursor(Qt::PointingHandCursor);
    // The highlight is fixed when the card is built, so a changed selection needs another call to
    // definir.
    carte->setProperty("choisie", choisieDeja);
    carte->setProperty("declassee", genre_ == Genre::declassees);
    // Captures the consignation by value: the list given to definir may be gone by the time of the
    // tap.
    carte->basculer = [this, c] { Q_EMIT choisie(c); };
    auto* v = new QVBoxLayout(carte);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(3);

    auto* tete = new QHBoxLayout;
    tete->addWidget(texte(c.clientNom, carte, 14, 700), 1);
    auto* date = texte(c.createdAt.toString(kJour), carte, 12);
    date->setWordWrap(false);
    apparence::ton(date, apparence::Ton::secondaire);
    tete->addWidget(date, 0, Qt::AlignTop);
    v->addLayout(tete);

    const QString produits = QStringLiteral("%1 produit(s)").arg(c.nbProduits());
    // Closed consignations stop here: their cards carry neither a validity date nor a remaining
    // quantity.
    if (genre_ != Genre::enCours) {
        auto* l = texte(c.numero() + QStringLiteral(" · ") + produits, carte, 12);
        apparence::ton(l, apparence::Ton::secondaire);
        v->addWidget(l);
        if (genre_ == Genre::declassees && c.declasseAt) {
            auto* d = texte(QStringLiteral("Déclassé le ") + Formatters::dateHeure(*c.declasseAt), carte, 12, 600);
            apparence::ton(d, apparence::Ton::erreur);
            v->addWidget(d);
        }
        return carte;
    }
    auto* numero = texte(c.numero(), carte, 12, 600);
    numero->setObjectName(QStringLiteral("numeroCarteConsignation"));
    v->addWidget(numero);
    if (c.dateExpiration) {
        // Judged at the instant the caller passed, so the cards of one rebuild agree even if the
        // clock moves on meanwhile.
        const bool expiree = c.estExpire(maintenant);
        auto* l = texte(QStringLiteral("Valable jusqu'au ") + c.dateExpiration->toString(kJour), carte, 12,
                        expiree ? 700 : 0);
        apparence::ton(l, expiree ? apparence::Ton::erreur : apparence::Ton::secondaire);
        v->addWidget(l);
    }
    auto* pied = new QHBoxLayout;
    pied->setSpacing(8);
    auto* reste = texte(QStringLiteral("Reste ") + texteQuantite(c.quantiteRestanteTotale()), carte, 12, 700);
    reste->setObjectName(QStringLiteral("resteCarteConsignation"));
    reste->setWordWrap(false);
    pied->addWidget(reste);
    auto* nb = texte(produits, carte, 12);
    nb->setWordWrap(false);
    apparence::ton(nb, apparence::Ton::secondaire);
    pied->addWidget(nb);
    pied->addStretch(1);
    v->addLayout(pied);
    return carte;
}

// Returns a new widget owned by `parent`. The write-off box needs both `declassee` and a write-off
// date; the agent and the reason are each left out when empty.
QWidget* detailConsignationHistorique(const AvoirBoissonConsignation& c, bool declassee, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detailConsignationHistorique"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(texte(c.clientNom, w, 15, 800));
    auto* numero = texte(c.numero(), w, 12, 600);
    v->addWidget(numero);
    auto* date = texte(Formatters::dateHeure(c.createdAt), w, 12);
    apparence::ton(date, apparence::Ton::secondaire);
    v->addWidget(date);
    if (declassee && c.declasseAt) {
        auto* boite = new QWidget(w);
        boite->setObjectName(QStringLiteral("boiteDeclassement"));
        boite->setAttribute(Qt::WA_StyledBackground);
        auto* bv = new QVBoxLayout(boite);
        bv->setContentsMargins(10, 8, 10, 8);
        bv->setSpacing(2);
        auto* le = texte(QStringLiteral("Déclassé le ") + Formatters::dateHeure(*c.declasseAt), boite, 12, 700);
        apparence::ton(le, apparence::Ton::erreur);
        bv->addWidget(le);
        if (!c.declasseAgentNom.isEmpty()) bv->addWidget(texte(QStringLiteral("Par ") + c.declasseAgentNom, boite, 12));
        if (!c.declasseMotif.isEmpty()) {
            auto* m = texte(c.declasseMotif, boite, 12);
            apparence::italique(m);
            bv->addWidget(m);
        }
        v->addSpacing(4);
        v->addWidget(boite);
    }
    v->addSpacing(6);
    v->addWidget(texte(QStringLiteral("Produits (%1)").arg(c.nbProduits()), w, 13, 700));
    for (const AvoirBoisson& l : c.lignes) {
        auto* ligne = new QWidget(w);
        ligne->setObjectName(QStringLiteral("ligneConsignee"));
        ligne->setAttribute(Qt::WA_StyledBackground);
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(8, 6, 8, 6);
        h->addWidget(texte(l.boissonNom, ligne, 13, 600), 1);
        // The quantity of the line itself, not what remains of it, which is what the cards in
        // progress total.
        auto* q = texte(texteQuantite(l.quantite), ligne, 13, 700);
        q->setWordWrap(false);
        h->addWidget(q);
        v->addWidget(ligne);
    }
    v->addStretch(1);
    return w;
}
