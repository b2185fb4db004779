/*
 * Shows one recorded till closing in an overlay dialog, without changing the record. The functions
 * of `detailarret` each turn part of an `ArretHistorique` into widgets, and `construire` stacks
 * them in a scrolling body between the title and the row of buttons. The constructor keeps the
 * record and the two callbacks, decides whether cancelling is offered, then builds everything from
 * the window's size at that moment. Reprinting and cancelling are left to the caller: their
 * buttons close the dialog first and run the matching callback afterwards.
 */
#include "screens/caisse/dialog_detail_arret.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "screens/caisse/formats_arret.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace detailarret {

// A null `contexte` gives null, which the constructor replaces by an assumed window of 1280 by
// 800.
QWidget* fenetreDe(QWidget* contexte) { return contexte ? contexte->window() : nullptr; }

QFrame* diviseur(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFixedHeight(1);
    f->setObjectName(QStringLiteral("diviseurDetailArret"));
    return f;
}

// An underlined group heading, in the text's colour unless a tint is given.
QLabel* entete(const QString& texte, std::optional<arretecran::Teinte> teinte, QWidget* parent, int taille = 12) {
    // The underline is not drawn here: the `enteteDetailArret` property marks the label so that a
    // style rule can select it.
    auto* l = new QLabel(texte, parent);
    l->setProperty("enteteDetailArret", true);
    apparence::texte(l, taille, 800);
    arretecran::teinter(l, teinte);
    return l;
}

QLabel* pastille(icones::Glyphe g, const QString& texte, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setProperty("pastilleArret", true);
    l->setTextFormat(Qt::RichText);
    // The label is rich text because the glyph needs the icon font while the name keeps the normal
    // one. The name is data, so it is escaped, otherwise a "<" in it would be read as markup. The
    // single `arg` call with three values replaces all markers in one pass, so a name containing
    // "%2" stays as typed.
    l->setText(QStringLiteral("<span style=\"font-family:'%1'; font-size:14px;\">%2</span>&nbsp;%3")
                   .arg(icones::police(14).family(), icones::texte(g), texte.toHtmlEscaped()));
    return l;
}

// One amount line: the label cut with "…" at the left, the amount at the right, without sign prefix.
QWidget* lig(QWidget* parent, const QString& libelle, const Montant& m, bool gras = false,
             std::optional<arretecran::Teinte> teinte = std::nullopt) {
    // A bold line with no tint becomes indigo, so a bold line cannot be requested in the plain
    // text colour. An explicit tint takes precedence, as for the red "Total Sortie".
    if (!teinte && gras) teinte = arretecran::Teinte::indigo;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("ligneDetailArret"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    auto* l = new arretecran::EtiquetteCoupee(libelle, w);
    l->setObjectName(QStringLiteral("libelle"));
    auto* v = new QLabel(Formatters::fcfa(m), w);
    v->setObjectName(QStringLiteral("valeur"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cast gives both elements the same type, which a braced list in a range loop requires.
    // Label and amount then share size, weight and tint: 15 and 800 when bold, 13 and 400
    // otherwise.
    for (QLabel* x : {static_cast<QLabel*>(l), v}) {
        apparence::texte(x, gras ? 15 : 13, gras ? 800 : 400);
        arretecran::teinter(x, teinte);
    }
    // Only the label stretches, so a long one is cut while the amount keeps its full width.
    h->addWidget(l, 1);
    h->addWidget(v);
    return w;
}

// A counting line: label, counted amount (semi-bold), and the signed difference in a column of 110.
QWidget* ligComptage(QWidget* parent, const QString& libelle, const Montant& compte, const Montant& ecart) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("ligneComptage"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    auto* l = new arretecran::EtiquetteCoupee(libelle, w);
    l->setObjectName(QStringLiteral("libelle"));
    apparence::texte(l, 13);
    auto* c = new QLabel(Formatters::fcfa(compte), w);
    c->setObjectName(QStringLiteral("compte"));
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(c, 13, 600);
    auto* e = new QLabel(arretecran::signe(Formatters::fcfa(ecart), ecart), w);
    // The raw amount goes along with its formatted text, so that `signe` can decide on the prefix
    // from the number rather than from the string.
    e->setObjectName(QStringLiteral("ecart"));
    // The fixed width makes the counted amounts end at the same place on every line, whatever the
    // length of the difference. It must stay equal to the width of the "Écart" heading in
    // `comptage`.
    e->setFixedWidth(110);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(e, 13, 700);
    arretecran::teinter(e, arretecran::teinteEcart(ecart));
    h->addWidget(l, 1);
    h->addWidget(c);
    h->addWidget(e);
    return w;
}

// 1. Period.
QFrame* periode(QWidget* corps, const ArretHistorique& a) {
    auto* cadre = new QFrame(corps);
    cadre->setObjectName(QStringLiteral("periodeArret"));
    auto* ph = new QHBoxLayout(cadre);
    ph->setContentsMargins(10, 6, 10, 6);
    auto* horloge = new QLabel(cadre);
    icones::poser(horloge, icones::horloge, RoleCouleur::texteSecondaire, 16);
    // The period takes the free width and is the part that gets cut when space runs out; the icon
    // and the transaction badge are added without stretch.
    auto* texteP =
        new arretecran::EtiquetteCoupee(QStringLiteral("Période couverte : ") + Formatters::dateHeure(a.periodeDebut) +
                                            QStringLiteral(" → ") + Formatters::dateHeure(a.periodeFin),
                                        cadre);
    texteP->setObjectName(QStringLiteral("textePeriode"));
    apparence::texte(texteP, 12);
    auto* tx = new QLabel(QStringLiteral("%1 tx").arg(a.nbTransactions), cadre);
    tx->setObjectName(QStringLiteral("badgeTransactions"));
    ph->addWidget(horloge);
    ph->addWidget(texteP, 1);
    ph->addWidget(tx);
    return cadre;
}

// 2–3. System summary: inflows and outflows, side by side when wide.
void resumeSysteme(QVBoxLayout* v, QWidget* corps, const ArretHistorique& a, bool large) {
    v->addSpacing(6);
    v->addWidget(entete(QStringLiteral("RÉSUMÉ SYSTÈME"), std::nullopt, corps, 13));
    auto* entrees = new QWidget(corps);
    entrees->setObjectName(QStringLiteral("entrees"));
    auto* ev = new QVBoxLayout(entrees);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(0);
    ev->addWidget(entete(QStringLiteral("ENTREES"), arretecran::Teinte::vert, entrees));
    ev->addWidget(lig(entrees, QStringLiteral("Avoirs créés"), a.avoirsCrees));
    ev->addWidget(lig(entrees, QStringLiteral("Versement compte"), a.versCompteClient));
    // One line gathers the exchange top-ups of the three means of payment: 3 000 in cash, 2 000 by
    // mobile and 1 000 by card show as 6 000. The "Retour échange" line among the outflows has a
    // cash amount only.
    ev->addWidget(lig(entrees, QStringLiteral("Ajout échange"),
                      a.echangeAjoutEspeces + a.echangeAjoutMobile + a.echangeAjoutCarte, false,
                      arretecran::Teinte::sarcelle));
    ev->addWidget(lig(entrees, QStringLiteral("Rembours. avance"), a.remboursementsAvanceCaisse, false,
                      arretecran::Teinte::vert));
    // This column has four amount lines against five in the outflows. Side by side, the stretch
    // absorbs the spare height at the bottom, which keeps the lines of both columns level.
    ev->addStretch(1);
    auto* sorties = new QWidget(corps);
    sorties->setObjectName(QStringLiteral("sorties"));
    auto* sv = new QVBoxLayout(sorties);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(0);
    sv->addWidget(entete(QStringLiteral("SORTIES"), arretecran::Teinte::rouge, sorties));
    sv->addWidget(
        lig(sorties, QStringLiteral("Avoirs payés"), a.avoirsPayesEspeces, false, arretecran::Teinte::orange));
    sv->addWidget(
        lig(sorties, QStringLiteral("Retours produits"), a.retoursProduitsEspeces, false, arretecran::Teinte::brun));
    sv->addWidget(lig(sorties, QStringLiteral("Dep. caisse"), a.depensesCaisse, false, arretecran::Teinte::rouge));
    sv->addWidget(
        lig(sorties, QStringLiteral("Avance salaire"), a.avancesSalaireCaisse, false, arretecran::Teinte::orangeFonce));
    sv->addWidget(
        lig(sorties, QStringLiteral("Retour échange"), a.echangeRetourEspeces, false, arretecran::Teinte::rose));
    // This is not the sum of the lines listed above it. It adds the system amounts of the three
    // means of payment and the repaid advances: 50 000 + 20 000 + 10 000 + 5 000 gives 85 000,
    // whatever "Avoirs créés" shows.
    const Montant totalEntree = a.sysEspeces + a.sysMobile + a.sysCarte + a.remboursementsAvanceCaisse;
    // Unlike the inflows, this total is exactly the sum of the five lines shown in its column, so
    // a new outflow line has to be added here as well.
    const Montant totalSortie = a.depensesCaisse + a.avoirsPayesEspeces + a.retoursProduitsEspeces +
                                a.avancesSalaireCaisse + a.echangeRetourEspeces;
    // Both totals are children of `corps`, not of their column, because each layout below places
    // them under the shared divider.
    QWidget* ligneEntree = lig(corps, QStringLiteral("Total Entrée"), totalEntree, true, arretecran::Teinte::vertFonce);
    // This replaces the name set by `lig`, so a style rule or a search on `ligneDetailArret` no
    // longer reaches the line. The other renamed lines behave the same way.
    ligneEntree->setObjectName(QStringLiteral("totalEntree"));
    QWidget* ligneSortie = lig(corps, QStringLiteral("Total Sortie"), totalSortie, true, arretecran::Teinte::rouge);
    ligneSortie->setObjectName(QStringLiteral("totalSortie"));
    if (large) {
        // Row 0 holds the two blocks, row 1 the divider across both columns, row 2 the totals.
        // Putting the totals in their own row aligns them even though the blocks differ in length,
        // and the equal stretches keep the columns balanced.
        auto* g = new QGridLayout();
        g->setHorizontalSpacing(20);
        g->setVerticalSpacing(4);
        g->addWidget(entrees, 0, 0);
        g->addWidget(sorties, 0, 1);
        g->addWidget(diviseur(corps), 1, 0, 1, 2);
        g->addWidget(ligneEntree, 2, 0);
        g->addWidget(ligneSortie, 2, 1);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        v->addLayout(g);
    } else {
        v->addWidget(entrees);
        v->addWidget(sorties);
        v->addWidget(diviseur(corps));
        v->addWidget(ligneEntree);
        v->addWidget(ligneSortie);
    }
}

// 4–5. Nets.
void nets(QVBoxLayout* v, QWidget* corps, const ArretHistorique& a) {
    v->addWidget(diviseur(corps));
    // The nets are computed by the record itself and are not derived from the totals displayed
    // above.
    QWidget* net = lig(corps, QStringLiteral("NET SYSTEME"), a.netSystemeGlobal(), true, arretecran::Teinte::indigo);
    net->setObjectName(QStringLiteral("netSysteme"));
    v->addWidget(net);
    v->addWidget(lig(corps, QStringLiteral("NET Espèces"), a.netEspeces(), false, arretecran::Teinte::vertFonce));
    v->addWidget(lig(corps, QStringLiteral("NET Mobile"), a.netMobile(), false, arretecran::Teinte::violet));
    v->addWidget(lig(corps, QStringLiteral("NET Carte"), a.netCarte(), false, arretecran::Teinte::bleu));
}

// 6–8. Physical count.
void comptage(QVBoxLayout* v, QWidget* corps, const ArretHistorique& a) {
    v->addSpacing(6);
    auto* ligneComptageEntete = new QHBoxLayout();
    ligneComptageEntete->addWidget(entete(QStringLiteral("COMPTAGE PHYSIQUE"), std::nullopt, corps, 13), 1);
    auto* colEcart = new QLabel(QStringLiteral("Écart"), corps);
    // Same 110 as the difference column of `ligComptage`, so the heading sits over the figures.
    colEcart->setFixedWidth(110);
    colEcart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(colEcart, 11, 700);
    apparence::ton(colEcart, apparence::Ton::secondaire);
    ligneComptageEntete->addWidget(colEcart);
    v->addLayout(ligneComptageEntete);
    v->addWidget(ligComptage(corps, QStringLiteral("Espèces comptées"), a.cntEspeces, a.ecartEspeces()));
    v->addWidget(ligComptage(corps, QStringLiteral("Mobile compté"), a.cntMobile, a.ecartMobile()));
    v->addWidget(ligComptage(corps, QStringLiteral("Carte comptée"), a.cntCarte, a.ecartCarte()));
    v->addWidget(diviseur(corps));
    QWidget* total = ligComptage(corps, QStringLiteral("TOTAL (Esp+Mob+Carte)"), a.totalCompte(), a.ecartGlobal());
    total->setObjectName(QStringLiteral("totalComptage"));
    v->addWidget(total);
}

// 9–10. Stock and general differences, without sign prefix.
void ecarts(QVBoxLayout* v, QWidget* corps, const ArretHistorique& a) {
    v->addWidget(diviseur(corps));
    // The tint is derived from the same amount as the text. Here `lig` is used instead of
    // `ligComptage`, since there is no counted amount to set beside the difference.
    QWidget* stock = lig(corps, QStringLiteral("Écart (stock)"), a.manqueSurplusStock, false,
                         arretecran::teinteEcart(a.manqueSurplusStock));
    stock->setObjectName(QStringLiteral("ecartStock"));
    v->addWidget(stock);
    QWidget* general = lig(corps, QStringLiteral("ÉCART GÉNÉRAL"), a.manqueSurplusGeneral(), true,
                           arretecran::teinteEcart(a.manqueSurplusGeneral()));
    general->setObjectName(QStringLiteral("ecartGeneral"));
    v->addWidget(general);
}

// 11. Notes.
void notes(QVBoxLayout* v, QWidget* corps, const ArretHistorique& a) {
    // Without notes, the heading and its spacing are left out too.
    if (a.notes.isEmpty()) return;
    v->addSpacing(6);
    auto* titreNotes = entete(QStringLiteral("NOTES"), std::nullopt, corps, 13);
    titreNotes->setObjectName(QStringLiteral("titreNotes"));
    v->addWidget(titreNotes);
    auto* texte = new QLabel(a.notes, corps);
    texte->setObjectName(QStringLiteral("notesArret"));
    texte->setWordWrap(true);
    // Notes are free text: by default a `QLabel` guesses the format and could render something
    // resembling markup instead of showing it as written.
    texte->setTextFormat(Qt::PlainText);
    texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(texte);
}

}  // namespace detailarret

// The base class receives 48 less than `largeurPour` returns: a window of 700 gives 620, then 572.
// `offreAnnulation` reads the member `arret_`, since the parameter has already been moved from;
// members are initialised in declaration order, so `arret_` must stay declared before
// `offreAnnulation_`.
DialogDetailArret::DialogDetailArret(QWidget* contexte, ArretHistorique arret, bool estDernierActif, bool peutAnnuler,
                                     std::function<void()> onReimprimer, std::function<void()> onAnnuler)
    : DialogueSuperpose(
          contexte,
          largeurPour(detailarret::fenetreDe(contexte) ? detailarret::fenetreDe(contexte)->width() : 1280) - 48),
      arret_(std::move(arret)),
      onReimprimer_(std::move(onReimprimer)),
      onAnnuler_(std::move(onAnnuler)),
      offreAnnulation_(offreAnnulation(arret_, estDernierActif, peutAnnuler)) {
    setObjectName(QStringLiteral("DialogDetailArret"));
    QWidget* f = detailarret::fenetreDe(contexte);
    // `construire` gets the size of the window, not of the dialog, so its 600 threshold matches
    // the one in `largeurPour`.
    construire(f ? f->width() : 1280, f ? f->height() : 800);
}

// Three ranges of window width. From 1000 the shared helper decides; from 600 to 999 a margin of
// 80 is kept up to a ceiling of 640, so 650 gives 570 and 900 gives 640; below 600 nearly the
// whole width is used, 400 giving 380.
int DialogDetailArret::largeurPour(int W) {
    if (W >= 1000) return responsiveDialogWidth(W, 480);
    if (W >= 600) return std::clamp(W - 80, 480, 640);
    return W - 20;
}

// Leaves 220 of the window's height outside the scrolling body, within bounds: 800 gives 580, 1000
// is capped at 680, and any window under 640 gets 420.
int DialogDetailArret::hauteurContenuPour(int H) { return std::clamp(H - 220, 420, 680); }

// All three conditions must hold: a closing already cancelled gets no button even if it is flagged
// as the last active one and the user may cancel.
bool DialogDetailArret::offreAnnulation(const ArretHistorique& a, bool estDernierActif, bool peutAnnuler) {
    return !a.estAnnule() && estDernierActif && peutAnnuler;
}

void DialogDetailArret::lancer(const std::function<void()>& action) {
    // `action` refers to a member of this dialog, so without the copy the call below could read a
    // destroyed function. After `fermer`, nothing here may touch a member.
    const std::function<void()> a = action;  // the dialog is gone once closed
    fermer(1);
    // An empty callback is allowed and merely closes the dialog; calling an empty `std::function`
    // would throw.
    if (a) a();
}

void DialogDetailArret::construire(int W, int H) {
    const bool large = W >= 600;
    // Narrow windows get tighter margins. This needs the card's layout to exist already, so it
    // cannot run before the base class is constructed.
    if (!large) carte()->layout()->setContentsMargins(10, 16, 10, 12);
    const ArretHistorique& a = arret_;
    construireTitre(large);

    auto* corps = new QWidget();
    corps->setObjectName(QStringLiteral("corpsDetailArret"));
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 8, 0);
    v->setSpacing(4);
    v->addWidget(detailarret::periode(corps, a));
    detailarret::resumeSysteme(v, corps, a, large);
    detailarret::nets(v, corps, a);
    detailarret::comptage(v, corps, a);
    detailarret::ecarts(v, corps, a);
    detailarret::notes(v, corps, a);
    // Keeps the lines packed at the top when the content is shorter than the scrolling area.
    v->addStretch(1);

    auto* defilement = new ScrollableAvecFleches(corps, QMargins(0, 0, 0, 0), carte());
    defilement->setObjectName(QStringLiteral("defilementDetailArret"));
    // Only the body scrolls; the title and the buttons are added outside this area and stay in
    // view.
    defilement->setFixedHeight(hauteurContenuPour(H));
    contenu()->addWidget(defilement);

    construireActions();
}

// Title: lock, number and date; the register and agent badges at its right, or below when narrow.
void DialogDetailArret::construireTitre(bool large) {
    const ArretHistorique& a = arret_;
    auto* titre = new QWidget(carte());
    titre->setObjectName(QStringLiteral("titreDetailArret"));
    auto* th = new QHBoxLayout(titre);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(10);
    auto* icone = new QLabel(titre);
    icones::poser(icone, icones::cadenas, RoleCouleur::titre, 22);
    th->addWidget(icone, 0, Qt::AlignTop);
    auto* tv = new QVBoxLayout();
    tv->setSpacing(0);
    auto* numero = new arretecran::EtiquetteCoupee(QStringLiteral("Arrêt de caisse #%1").arg(a.id), titre);
    numero->setObjectName(QStringLiteral("numeroArret"));
    apparence::texte(numero, 17, 700);
    auto* date = new QLabel(Formatters::dateHeure(a.createdAt), titre);
    date->setObjectName(QStringLiteral("dateArret"));
    apparence::texte(date, 11);
    apparence::ton(date, apparence::Ton::secondaire);
    tv->addWidget(numero);
    tv->addWidget(date);
    th->addLayout(tv, 1);
    QList<QLabel*> badges;
    if (!a.caisseNom.isEmpty()) {
        badges << detailarret::pastille(icones::caisse, a.caisseNom, titre);
        badges.last()->setObjectName(QStringLiteral("badgeCaisse"));
    }
    // The agent's name is optional, so its presence is tested before it is dereferenced; an empty
    // name gives no badge either.
    if (a.agentNom && !a.agentNom->isEmpty()) {
        badges << detailarret::pastille(icones::personne, *a.agentNom, titre);
        badges.last()->setObjectName(QStringLiteral("badgeAgent"));
    }
    // Added before the badges are placed, so that in a narrow window their row lands under the
    // title.
    contenu()->addWidget(titre);
    if (large) {
        for (QLabel* b : badges) th->addWidget(b, 0, Qt::AlignVCenter);
    } else if (!badges.isEmpty()) {
        // The badges were created as children of `titre`, but Qt gives widgets the parent of the
        // layout that holds them. In a narrow window they therefore leave `titre`, and a search
        // for them should start from the dialog.
        auto* ligneBadges = new QHBoxLayout();
        ligneBadges->setSpacing(6);
        for (QLabel* b : badges) ligneBadges->addWidget(b);
        ligneBadges->addStretch(1);
        contenu()->addLayout(ligneBadges);
    }
}

void DialogDetailArret::construireActions() {
    auto* fermerBouton = new QPushButton(QStringLiteral("Fermer"), carte());
    fermerBouton->setObjectName(QStringLiteral("fermerDetailArret"));
    fermerBouton->setProperty("variante", "texte");
    // Closes with 0 and runs no callback, whereas `lancer` closes with 1 before running its
    // action.
    connect(fermerBouton, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerBouton);
    reimprimer_ = new QPushButton(QStringLiteral("Réimprimer"), carte());
    reimprimer_->setObjectName(QStringLiteral("reimprimerArret"));
    reimprimer_->setProperty("variante", "contour");
    reimprimer_->setIcon(icones::icone(icones::imprimante, RoleCouleur::titre));
    connect(reimprimer_, &QPushButton::clicked, this, [this] { lancer(onReimprimer_); });
    ajouterAction(reimprimer_);
    // `annuler_` is assigned only in this branch, so code using it must first consider whether
    // cancelling was offered.
    if (offreAnnulation_) {
        annuler_ = new QPushButton(QStringLiteral("Annuler cet arrêt"), carte());
        annuler_->setObjectName(QStringLiteral("annulerArret"));
        annuler_->setProperty("variante", "danger");
        annuler_->setIcon(icones::icone(icones::annuler, RoleCouleur::surAccent));
        connect(annuler_, &QPushButton::clicked, this, [this] { lancer(onAnnuler_); });
        ajouterAction(annuler_);
    }
}
