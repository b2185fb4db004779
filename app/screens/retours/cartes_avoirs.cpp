/*
 * Draws a list of credit notes as a scrolling column of cards and hands each click back to the
 * owner through callbacks. definir() drops the previous cards and builds a fresh one per note, in
 * the order received; no card is updated in place, so a changed note needs a new call. The amount
 * remaining and the right to pay or write off are asked of AvoirsEtat, and the widget itself
 * stores nothing. The session is kept by reference and must outlive the widget.
 */
#include "screens/retours/cartes_avoirs.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "screens/retours/avoirs_etat.h"
#include "screens/retours/retour_produit_etat.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by the creation, expiry and write-off dates, so that the three read alike on a card.
const QString kJour = QStringLiteral("dd/MM/yyyy");

// Plain text is forced because names and reasons are free text: under Qt's automatic detection, a
// name holding markup would be rendered instead of shown as typed.
QLabel* ligne(const QString& t, QWidget* parent, int taille = 12, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    apparence::texte(l, taille, graisse);
    return l;
}

// "Total : 5 000 FCFA": the label small and grey, the value bold in the chip's colour, on a wash of it.
QWidget* puce(const QString& libelle, const QString& valeur, const char* teinte, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(QStringLiteral("puceAvoir"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setProperty("teinte", teinte);
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(0);
    auto* l = ligne(libelle + QStringLiteral(" : "), p, 11);
    // ligne() wraps by default; the two halves of a chip must each stay on one line.
    l->setWordWrap(false);
    apparence::ton(l, apparence::Ton::secondaire);
    auto* v = ligne(valeur, p, 12, 700);
    v->setObjectName(QStringLiteral("valeurPuce"));
    // Set on the value as well as on the chip: a stylesheet property selector matches only the
    // widget that carries the property.
    v->setProperty("teinte", teinte);
    v->setWordWrap(false);
    h->addWidget(l);
    h->addWidget(v);
    return p;
}

// A default-constructed glyph means no icon, as the payout button asks. The variant is set before
// the button is first shown, since a property changed later does not restyle a widget until it is
// polished again.
QPushButton* action(const QString& texte, icones::Glyphe g, const char* nom, const char* variante, RoleCouleur role,
                    QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("variante", variante);
    b->setCursor(Qt::PointingHandCursor);
    if (g != icones::Glyphe{}) b->setIcon(icones::icone(g, role));
    return b;
}

}  // namespace

// All four actions must be filled in: they are called without a test, and an empty std::function
// throws when called.
CartesAvoirs::CartesAvoirs(const SessionUtilisateur& session, Actions actions, QWidget* parent)
    : QWidget(parent), session_(session), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("cartesAvoirs"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* interieur = new QWidget;
    colonne_ = new QVBoxLayout(interieur);
    colonne_->setContentsMargins(0, 0, 4, 0);
    colonne_->setSpacing(8);
    colonne_->addStretch(1);
    v->addWidget(miseenpage::zoneDefilante(interieur, this, Qt::ScrollBarAlwaysOff));
}

// One instant serves the whole list, so two notes with the same expiry cannot be judged
// differently in one pass. An empty list leaves nombre() at 0.
void CartesAvoirs::definir(const QList<Avoir>& liste, const QDateTime& maintenant) {
    miseenpage::vider(colonne_);
    // Forgotten together with the old cards, or carte() would hand back a widget of the previous
    // list.
    cartes_.clear();
    for (const Avoir& a : liste) {
        QWidget* c = construireCarte(a, maintenant);
        colonne_->addWidget(c);
        cartes_ << c;
    }
    // The stretch takes the spare height, which keeps a short list at the top instead of spreading
    // it out.
    colonne_->addStretch(1);
}

QWidget* CartesAvoirs::construireCarte(const Avoir& a, const QDateTime& maintenant) {
    auto* carte = new QWidget(colonne_->parentWidget());
    carte->setObjectName(QStringLiteral("carteAvoir"));
    carte->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(carte);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(3);
    const Montant reste = AvoirsEtat::restant(a);

    auto* tete = new QHBoxLayout;
    tete->addWidget(ligne(a.clientNom, carte, 14, 600), 1);
    // A write-off wins over the settled mark, whatever amount remains. A note not written off gets
    // the tick at a remainder of zero or below; with 3 000 still to pay it gets no mark.
    if (a.declasseAt || reste <= Montant()) {
        auto* etat = new QLabel(carte);
        etat->setObjectName(a.declasseAt ? QStringLiteral("avoirDeclasse") : QStringLiteral("avoirSolde"));
        etat->setPixmap(a.declasseAt ? icones::icone(icones::interdit, RoleCouleur::erreur).pixmap(18, 18)
                                     : icones::icone(icones::coche, RoleCouleur::succes).pixmap(18, 18));
        tete->addWidget(etat, 0, Qt::AlignTop);
    }
    v->addLayout(tete);

    auto* numero = ligne(a.numeroTicket(), carte, 12, 600);
    numero->setObjectName(QStringLiteral("numeroCarteAvoir"));
    v->addWidget(numero);
    if (!a.motif.isEmpty()) v->addWidget(ligne(a.motif, carte));
    auto* date = ligne(
        a.createdAt.toString(kJour) + (a.agentNom.isEmpty() ? QString() : QStringLiteral(" — ") + a.agentNom), carte);
    apparence::ton(date, apparence::Ton::secondaire);
    v->addWidget(date);
    // The expiry line depends on the date alone, so a settled or written-off note keeps it too.
    if (a.dateExpiration) {
        const bool expire = a.estExpire(maintenant);
        auto* l =
            ligne(QStringLiteral("Valable jusqu'au ") + a.dateExpiration->toString(kJour), carte, 12, expire ? 700 : 0);
        apparence::ton(l, expire ? apparence::Ton::erreur : apparence::Ton::secondaire);
        v->addWidget(l);
    }
    if (a.declasseAt) {
        QString t = QStringLiteral("Déclassé le ") + a.declasseAt->toString(kJour);
        if (!a.declasseAgentNom.isEmpty()) t += QStringLiteral(" — ") + a.declasseAgentNom;
        if (!a.declasseMotif.isEmpty()) t += QStringLiteral(" (") + a.declasseMotif + u')';
        auto* l = ligne(t, carte);
        apparence::ton(l, apparence::Ton::erreur);
        v->addWidget(l);
    }

    auto* puces = new QWidget(carte);
    auto* fp = new FluxCentre(puces, 6, 6);
    fp->setContentsMargins(0, 4, 0, 4);
    fp->addWidget(puce(QStringLiteral("Total"), texteMontant(a.montant, StyleMontant::ecran), "primaire", puces));
    fp->addWidget(puce(QStringLiteral("Réglé"), texteMontant(a.montantRegle, StyleMontant::ecran), "succes", puces));
    // A remainder of 3 000 gives the orange chip, a remainder of 0 the same tint as the amount
    // settled.
    fp->addWidget(puce(QStringLiteral("Restant"), texteMontant(reste, StyleMontant::ecran),
                       reste > Montant() ? "orange" : "succes", puces));
    v->addWidget(puces);

    auto* pied = new QHBoxLayout;
    pied->setSpacing(6);
    auto* voir =
        action(QStringLiteral("Voir le ticket"), icones::oeil, "voirTicketAvoir", "texte", RoleCouleur::texte, carte);
    auto* imprimer = action(QStringLiteral("Imprimer sur le ticket"), icones::imprimante, "imprimerTicketAvoir",
                            "texte", RoleCouleur::texte, carte);
    // The note is captured by value because a refers to the caller's list, which may be gone by
    // the time of a click. The callback therefore receives the note as it was when the card was
    // drawn.
    connect(voir, &QPushButton::clicked, this, [this, a] { actions_.voir(a); });
    connect(imprimer, &QPushButton::clicked, this, [this, a] { actions_.imprimer(a); });
    pied->addWidget(voir);
    pied->addWidget(imprimer);
    pied->addStretch(1);
    // The write-off button sits inside the payable test: a note that payable() refuses shows
    // neither button, whatever the session's rights.
    if (AvoirsEtat::payable(a)) {
        if (AvoirsEtat::peutDeclasser(session_, a, maintenant)) {
            auto* declasser = action(QStringLiteral("Déclasser"), icones::corbeille, "declasserAvoir", "danger",
                                     RoleCouleur::surAccent, carte);
            connect(declasser, &QPushButton::clicked, this, [this, a] { actions_.declasser(a); });
            pied->addWidget(declasser);
        }
        auto* payer =
            action(QStringLiteral("Payer"), icones::Glyphe{}, "payerAvoir", "rempli", RoleCouleur::surAccent, carte);
        connect(payer, &QPushButton::clicked, this, [this, a] { actions_.payer(a); });
        pied->addWidget(payer);
    }
    v->addLayout(pied);
    return carte;
}
