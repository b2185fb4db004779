/*
 * Draws the stock inventory page: a tab of inventory cards, and the screen that loads the data and
 * runs the actions. A load copies the service into a task, stores products, inventories and the
 * store flag in the screen, then builds a new tab from them. The tab holds no service; its buttons
 * report through the ActionsInventaires callbacks, which the screen wires to its dialogs and the
 * PDF export. Creating, closing or cancelling an inventory runs as a task too, and on success
 * triggers a silent reload that replaces the tab. Combined shop and store inventories travel as
 * one Entree, with e.m read only when combine() is true.
 */
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/stock/inventaire_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/feuille_bas.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "platform/plugins.h"
#include "screens/shared/session_shell.h"
#include "screens/stock/saisie_inventaire.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "tolvane/pdf_printing.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventaires;

namespace {

// Carries both results of a load back from the task in one value, so the screen updates its lists
// and its store flag together.
struct Chargement {
    std::optional<DonneesStock> donnees;
    bool magasin = false;
};

// A chip of an inventory card: "enCours", "cloture" or "origine" (the sheet's colours).
QLabel* puce(const QString& texte, const char* sorte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("puceInventaire", QString::fromLatin1(sorte));
    return l;
}

// The gap's tint: secondary when not counted, then short, over or exact.
const char* teinteGap(const StockInventaireLigne& l) {
    // The uncounted case must come first, since there is no gap to test. The negative test comes
    // next, so a non-zero gap that reaches the third test is positive: -2 gives "negatif", 3 gives
    // "positif", 0 gives "juste". The results are string literals, so callers may keep the
    // pointer.
    const auto e = ecart(l);
    if (!e) return "secondaire";
    if (e->estNegative()) return "negatif";
    if (!e->estNulle()) return "positif";
    return "juste";
}

}  // namespace

// ---------------------------------------------------------------- the tab

InventairesTab::InventairesTab(QList<StockInventaire> inventaires, bool magasinActif, ActionsInventaires actions,
                               QWidget* parent)
    : QWidget(parent),
      inventaires_(std::move(inventaires)),
      entrees_(_entreesAffichees(inventaires_)),
      magasinActif_(magasinActif),
      actions_(std::move(actions)) {
    // The entries are computed from the member inventaires_, not from the constructor's parameter,
    // which has already been moved from. Members are initialised in the order the class declares
    // them, so inventaires_ has to stay declared before entrees_.
    setObjectName(QStringLiteral("InventairesTab"));
    construire();
}

// The namespace must be spelled out: inside the class the bare name finds this method, which takes
// no arguments and hides the free function.
bool InventairesTab::creationBloquee() const { return inventaires::creationBloquee(inventaires_, magasinActif_); }

// Runs once, from the constructor. A tab is not refreshed in place: when the data changes the
// screen builds another one, so the widgets made here can rely on entrees_ as it stands.
void InventairesTab::construire() {
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* zone = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    auto* fond = new QWidget();
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(12, 8, 12, 16);
    auto* contenu = new QWidget(fond);
    // The 1:100:1 stretch gives the column nearly the whole width until it reaches 640 pixels.
    // Beyond that the surplus goes to the two side stretches, which keeps the column centred on a
    // wide window.
    contenu->setMaximumWidth(640);
    centre->addStretch(1);
    centre->addWidget(contenu, 100);
    centre->addStretch(1);
    zone->setWidget(fond);
    racine->addWidget(zone);

    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // Entries in progress become cards on the page, while closed ones only feed the header
    // button's count here; their cards are built when the history sheet opens.
    QList<Entree> enCours, clotures;
    for (const Entree& e : entrees_) (_entreeEnCours(e) ? enCours : clotures) << e;

    auto* entete = new QHBoxLayout();
    compteur_ = new QLabel(QStringLiteral("%1 en cours").arg(enCours.size()), contenu);
    compteur_->setObjectName(QStringLiteral("compteurEnCours"));
    apparence::texte(compteur_, 0, 700);
    entete->addWidget(compteur_);
    // The button exists only when there is a closed entry, which is why disposerEntete tests the
    // pointer before using it.
    if (!clotures.isEmpty()) {
        historique_ = miseenpage::bouton(QStringLiteral("Historique (%1)").arg(clotures.size()),
                                         {.nom = "boutonHistorique", .variante = "contour"}, contenu);
        historique_->setIcon(icones::icone(icones::horlogeRetour, RoleCouleur::titrePage));
        // Both labels are stored on the button so disposerEntete can switch between them without
        // rebuilding the text. With three closed entries, "Historique (3)" shrinks to "3" beside
        // the icon.
        historique_->setProperty("complet", historique_->text());
        historique_->setProperty("court", QString::number(clotures.size()));
        connect(historique_, &QPushButton::clicked, this, [this] { _voirHistorique(); });
        entete->addWidget(historique_);
    }
    entete->addStretch(1);
    // The header gets either the badge or the creation button. When creation is blocked nouvel_ is
    // not created here, so code that uses it has to check for null.
    if (creationBloquee()) {
        badge_ = new QLabel(QStringLiteral("⌛ Inventaire en cours"), contenu);
        badge_->setObjectName(QStringLiteral("badgeInventaireEnCours"));
        entete->addWidget(badge_);
    } else {
        nouvel_ = miseenpage::bouton(QStringLiteral("Nouvel inventaire"),
                                     {.nom = "boutonNouvelInventaire", .variante = "rempli"}, contenu);
        nouvel_->setIcon(icones::icone(icones::listeControle, RoleCouleur::surAccent));
        nouvel_->setProperty("complet", nouvel_->text());
        // An empty short label leaves just the icon on a narrow page.
        nouvel_->setProperty("court", QString());
        connect(nouvel_, &QPushButton::clicked, this, [this] {
            // The callbacks may be left unset; the test then makes the click do nothing instead of
            // calling an empty function.
            if (actions_.creer) actions_.creer();
        });
        entete->addWidget(nouvel_);
    }
    v->addLayout(entete);

    if (enCours.isEmpty()) {
        auto* vide = new QWidget(contenu);
        auto* vv = new QVBoxLayout(vide);
        auto* icone = new QLabel(vide);
        icones::poser(icone, icones::listeControle, RoleCouleur::texteSecondaire, 64);
        icone->setAlignment(Qt::AlignCenter);
        // The wording tells a page with no inventory at all from one whose inventories are closed
        // and can still be reached through the history button.
        auto* texte = new QLabel(
            clotures.isEmpty() ? QStringLiteral("Aucun inventaire") : QStringLiteral("Aucun inventaire en cours"),
            vide);
        texte->setObjectName(QStringLiteral("texteVide"));
        texte->setAlignment(Qt::AlignCenter);
        texte->setProperty("role", "secondaire");
        auto* creer = miseenpage::bouton(QStringLiteral("Créer un inventaire"),
                                         {.nom = "boutonCreerInventaire", .variante = "rempli"}, vide);
        creer->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
        connect(creer, &QPushButton::clicked, this, [this] {
            if (actions_.creer) actions_.creer();
        });
        vv->addSpacing(30);
        vv->addWidget(icone);
        vv->addWidget(texte);
        vv->addWidget(creer, 0, Qt::AlignHCenter);
        v->addWidget(vide);
    }
    for (const Entree& e : enCours) v->addWidget(_carteEntree(e, contenu));
    // Takes up the spare height so that a few cards stay at the top instead of spreading down the
    // page.
    v->addStretch(1);
}

// Builds the card for both the page and the history sheet. The parent decides where the card
// lives, but the buttons stay connected to this tab. A card in progress gets a progress bar and
// the three working actions; a closed one with a closing date gets the detail and PDF buttons.
QWidget* InventairesTab::_carteEntree(const Entree& e, QWidget* parent) {
    const bool enCours = _entreeEnCours(e);
    auto* f = new QFrame(parent);
    f->setObjectName(e.combine() ? QStringLiteral("InvCardCombine") : QStringLiteral("InvCard"));
    f->setProperty("role", "carte");
    if (enCours) f->setProperty("inventaireEnCours", true);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 10, 14, 10);
    auto* haut = new QHBoxLayout();
    haut->addWidget(enCours ? puce(QStringLiteral("En cours"), "enCours", f)
                            : puce(QStringLiteral("Clôturé"), "cloture", f));
    haut->addWidget(
        puce(e.combine() ? QStringLiteral("Boutique + Magasin") : libelleOrigine(e.b.origineStock), "origine", f));
    auto* date = new QLabel(_fmtDate(e.b.dateDebut), f);
    date->setProperty("role", "secondaire");
    haut->addWidget(date);
    haut->addStretch(1);
    auto* compte = new QLabel(QStringLiteral("%1/%2 articles").arg(lignesSaisies(e)).arg(lignes(e)), f);
    compte->setObjectName(QStringLiteral("compteArticles"));
    haut->addWidget(compte);
    v->addLayout(haut);
    if (!e.b.notes.isEmpty()) {
        auto* n = new QLabel(e.b.notes, f);
        n->setProperty("role", "secondaire");
        v->addWidget(n);
    }
    if (enCours) {
        // A QProgressBar whose range is 0 to 0 shows a busy animation, so an inventory without
        // lines gets no bar. With 3 of 12 lines counted the range is 0 to 12 and the bar is a
        // quarter full.
        if (lignes(e) > 0) {
            auto* barre = new QProgressBar(f);
            barre->setRange(0, lignes(e));
            barre->setValue(lignesSaisies(e));
            barre->setTextVisible(false);
            barre->setFixedHeight(6);
            barre->setObjectName(QStringLiteral("avancementInventaire"));
            v->addWidget(barre);
        }
        auto* actions = new QWidget(f);
        actions->setObjectName(QStringLiteral("actionsCarte"));
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(0, 4, 0, 0);
        auto* annuler =
            miseenpage::bouton(QStringLiteral("Annuler"), {.nom = "annulerInventaire", .variante = "contour"}, actions);
        auto* saisir = miseenpage::bouton(QStringLiteral("Saisir les quantités"),
                                          {.nom = "saisirInventaire", .variante = "contour"}, actions);
        saisir->setProperty("complet", saisir->text());
        saisir->setProperty("court", QStringLiteral("Saisir"));
        auto* cloturer = miseenpage::bouton(QStringLiteral("Clôturer"),
                                            {.nom = "cloturerInventaire", .variante = "rempli"}, actions);
        // Closing stays disabled until at least one line has been counted. The state is set when
        // the card is built, so it changes with the tab rebuilt after a reload.
        cloturer->setEnabled(lignesSaisies(e) > 0);
        // The handlers keep their own copy because e refers to an element of a list local to the
        // caller, gone by the time of a click. Only the e.b half is passed on; for a grouped
        // inventory the entry dialog finds the other half again by groupeId.
        const StockInventaire b = e.b;
        connect(annuler, &QPushButton::clicked, this, [this, b] {
            if (actions_.annuler) actions_.annuler(b);
        });
        connect(saisir, &QPushButton::clicked, this, [this, b] {
            if (actions_.saisir) actions_.saisir(b);
        });
        connect(cloturer, &QPushButton::clicked, this, [this, b] {
            if (actions_.cloturer) actions_.cloturer(b);
        });
        h->addWidget(annuler);
        h->addStretch(1);
        h->addWidget(saisir);
        h->addWidget(cloturer);
        // Remembered so disposerEntete can shorten the entry button of this row. Rows are added
        // only for entries in progress, and those cards belong to the page, so the pointers last
        // as long as the tab's content.
        rangeesActions_ << actions;
        v->addWidget(actions);
    } else if (e.b.clotureAt) {
        // Reached only with a closing date present, so the dereference is sound. A closed entry
        // without one gets neither this line nor the two buttons.
        auto* c = new QLabel(QStringLiteral("Clôturé le ") + _fmtDate(*e.b.clotureAt), f);
        c->setProperty("role", "secondaire");
        v->addWidget(c);
        auto* h = new QHBoxLayout();
        auto* detail =
            miseenpage::bouton(QStringLiteral("Détail"), {.nom = "detailInventaire", .variante = "contour"}, f);
        detail->setIcon(icones::icone(icones::liste, RoleCouleur::titrePage));
        auto* pdf = miseenpage::bouton(QStringLiteral("PDF"), {.nom = "pdfInventaire", .variante = "rempli"}, f);
        pdf->setIcon(icones::icone(icones::fichierPdf, RoleCouleur::surAccent));
        // The whole entry is captured, not just e.b, because the detail sheet and the PDF need
        // both halves of a combined inventory.
        connect(detail, &QPushButton::clicked, this, [this, e] { _voirDetail(e); });
        connect(pdf, &QPushButton::clicked, this, [this, e] {
            if (actions_.exporter) actions_.exporter(e);
        });
        h->addWidget(detail, 1);
        h->addWidget(pdf, 1);
        v->addLayout(h);
    }
    return f;
}

// Qt delivers a resize event before a widget is first shown, so the labels are already chosen for
// the real width when the tab appears, and again at later size changes.
void InventairesTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposerEntete();
}

void InventairesTab::disposerEntete() {
    const bool c = compact();
    // Either header button may be missing: the history one without closed entries, the creation
    // one while creation is blocked.
    for (QPushButton* b : {historique_, nouvel_})
        if (b) b->setText(b->property(c ? "court" : "complet").toString());
    for (QWidget* r : rangeesActions_)
        if (auto* s = r->findChild<QPushButton*>(QStringLiteral("saisirInventaire")))
            s->setText(s->property(c ? "court" : "complet").toString());
}

// Filters entrees_ again at each opening, because construire keeps its list of closed entries
// local. The cards come from _carteEntree, so their detail and PDF buttons work as they would on
// the page.
void InventairesTab::_voirHistorique() {
    auto* f = new FeuilleBas(this, 0.85, FeuilleBas::Hauteur::fixe);
    f->setObjectName(QStringLiteral("historiqueInventaires"));
    QList<Entree> clotures;
    for (const Entree& e : entrees_)
        if (!_entreeEnCours(e)) clotures << e;
    f->definirTitre(QStringLiteral("Historique des inventaires (%1)").arg(clotures.size()));
    auto* zone = miseenpage::zoneDefilante(nullptr, f, Qt::ScrollBarAsNeeded);
    auto* contenu = new QWidget();
    auto* v = new QVBoxLayout(contenu);
    if (clotures.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucun inventaire clôturé"), contenu);
        vide->setProperty("role", "secondaire");
        v->addWidget(vide);
    }
    for (const Entree& e : clotures) v->addWidget(_carteEntree(e, contenu));
    v->addStretch(1);
    zone->setWidget(contenu);
    f->contenu()->addWidget(zone);
    f->ouvrir();
}

// Shows one closed entry in one of two layouts. A single inventory is a table with one row per
// line; a combined one lists each product once, with a shop row and a store row under it.
void InventairesTab::_voirDetail(const Entree& e) {
    auto* f = new FeuilleBas(this, 0.75, FeuilleBas::Hauteur::fixe);
    f->setObjectName(QStringLiteral("detailInventaire"));
    // e.m is dereferenced only on the combined branch, where the second inventory exists. A single
    // inventory leaves the list empty, and the code below reads e.b.lignes instead.
    const QList<Paire> paires = e.combine() ? _fusionnerLignes(e.b, *e.m) : QList<Paire>();
    f->definirTitre(e.combine()
                        ? QStringLiteral("Inventaire #%1 — Boutique + Magasin").arg(e.b.id)
                        : QStringLiteral("Inventaire #%1 — %2").arg(e.b.id).arg(libelleOrigine(e.b.origineStock)));
    auto* sous = new QHBoxLayout();
    // The closing date is optional here too: without one, _fmtDate receives an empty string
    // instead of an empty optional being dereferenced.
    auto* cloture = new QLabel(QStringLiteral("Clôturé le ") + _fmtDate(e.b.clotureAt.value_or(QString())), f);
    cloture->setProperty("role", "secondaire");
    sous->addWidget(cloture, 1);
    // The combined count is the number of pairs, so a product shown with a shop row and a store
    // row counts as one article, not two.
    sous->addWidget(new QLabel(e.combine() ? QStringLiteral("%1 article(s)").arg(paires.size())
                                           : QStringLiteral("%1 article(s)").arg(e.b.lignes.size()),
                               f));
    f->contenu()->addLayout(sous);
    auto* zone = miseenpage::zoneDefilante(nullptr, f, Qt::ScrollBarAsNeeded);
    auto* contenu = new QWidget();
    auto* v = new QVBoxLayout(contenu);
    v->setSpacing(4);
    // A cell's tint: "secondaire", one of the sheet's inventory tints, or none for the text colour.
    auto cell = [](const QString& s, int w, Qt::Alignment a, const char* teinte, bool gras, QWidget* p) {
        auto* l = new QLabel(s, p);
        // A width of 0 means no fixed width, which lets the cell follow the stretch given by its
        // layout.
        if (w) l->setFixedWidth(w);
        l->setAlignment(a | Qt::AlignVCenter);
        // The contents are compared because equal string literals need not share an address. A
        // null tint fails both tests and leaves the default text colour.
        if (teinte && qstrcmp(teinte, "secondaire") == 0)
            apparence::ton(l, apparence::Ton::secondaire);
        else if (teinte)
            l->setProperty("teinteInventaire", QString::fromLatin1(teinte));
        if (gras) apparence::texte(l, 0, 700);
        return l;
    };
    const char* secondaire = "secondaire";
    if (!e.combine()) {
        // The header and the rows are separate layouts, so the columns line up only because the
        // widths 60, 60, 60 and 100 are repeated in both. Change a width in both places.
        auto* h = new QHBoxLayout();
        h->addWidget(cell(QStringLiteral("Produit"), 0, Qt::AlignLeft, secondaire, true, contenu), 1);
        h->addWidget(cell(QStringLiteral("Sys."), 60, Qt::AlignCenter, secondaire, true, contenu));
        h->addWidget(cell(QStringLiteral("Compté"), 60, Qt::AlignCenter, secondaire, true, contenu));
        h->addWidget(cell(QStringLiteral("Écart"), 60, Qt::AlignCenter, secondaire, true, contenu));
        h->addWidget(cell(QStringLiteral("Montant écart"), 100, Qt::AlignRight, secondaire, true, contenu));
        v->addLayout(h);
        for (const StockInventaireLigne& l : e.b.lignes) {
            auto* r = new QWidget(contenu);
            r->setObjectName(QStringLiteral("ligneDetailInventaire"));
            auto* rh = new QHBoxLayout(r);
            rh->setContentsMargins(0, 2, 0, 2);
            auto* nom = new QVBoxLayout();
            nom->addWidget(cell(l.produitNom, 0, Qt::AlignLeft, nullptr, false, r));
            // The unit price line is added only for an amount above the default Montant(); other
            // products show their name alone.
            if (l.prixAchatMoyen > Montant()) {
                auto* prix =
                    cell(_nf(l.prixAchatMoyen) + QStringLiteral(" FCFA/u"), 0, Qt::AlignLeft, secondaire, false, r);
                apparence::texte(prix, 11);
                nom->addWidget(prix);
            }
            rh->addLayout(nom, 1);
            rh->addWidget(cell(_fmtQ(l.stockTheorique), 60, Qt::AlignCenter, secondaire, false, r));
            // An uncounted line shows a grey dash, which keeps it distinct from a line counted at
            // 0, whose quantity is printed in bold.
            rh->addWidget(l.stockReel ? cell(_fmtQ(*l.stockReel), 60, Qt::AlignCenter, nullptr, true, r)
                                      : cell(QStringLiteral("—"), 60, Qt::AlignCenter, secondaire, false, r));
            rh->addWidget(cell(texteEcart(l), 60, Qt::AlignCenter, teinteGap(l), true, r));
            rh->addWidget(cell(texteValeurEcart(l), 100, Qt::AlignRight, teinteGap(l), true, r));
            v->addWidget(r);
        }
    } else {
        for (const Paire& p : paires) {
            v->addWidget(cell(p.b.produitNom, 0, Qt::AlignLeft, nullptr, true, contenu));
            // Walks the two halves by address, so the comparison on the next line tells shop from
            // store without needing the line's own origin. The pointers stay valid because p
            // refers to an element of paires, which is not modified here.
            for (const StockInventaireLigne* l : {&p.b, &p.m}) {
                const bool btq = l == &p.b;
                auto* h = new QHBoxLayout();
                h->addWidget(cell(btq ? QStringLiteral("Boutique") : QStringLiteral("Magasin"), 80, Qt::AlignLeft,
                                  btq ? "boutique" : "magasin", true, contenu));
                h->addWidget(cell(QStringLiteral("Sys. ") + _fmtQ(l->stockTheorique), 0, Qt::AlignLeft, secondaire,
                                  false, contenu),
                             1);
                h->addWidget(
                    cell(l->stockReel ? QStringLiteral("Compté ") + _fmtQ(*l->stockReel) : QStringLiteral("Compté —"),
                         0, Qt::AlignLeft, nullptr, false, contenu),
                    1);
                h->addWidget(cell(texteEcart(*l), 70, Qt::AlignRight, teinteGap(*l), true, contenu));
                v->addLayout(h);
            }
        }
    }
    v->addStretch(1);
    zone->setWidget(contenu);
    f->contenu()->addWidget(zone);
    f->ouvrir();
}

// ---------------------------------------------------------------- the screen

InventaireScreen::InventaireScreen(DatabaseService* db, const SessionUtilisateur* session, QWidget* parent)
    : QWidget(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("InventaireScreen"));
    // Without a database service_ stays empty. The screen still works: loading ends at once with
    // an empty tab, and the actions that write check service_ before starting a task.
    if (db_) service_.emplace(*db_, session_);
    // Must come before the first load, which shows indicateur_ and may add a tab to corps_
    // straight away.
    construire();
    _charger(false);
}

void InventaireScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const BarreTitre entete = barreTitre(this, icones::listeControle, QStringLiteral("Inventaire"));
    QWidget* barre = entete.barre;
    entete.titre->setAlignment(Qt::AlignCenter);
    entete.disposition->addWidget(
        boutonActualiser(barre, QStringLiteral("actualiserInventaires"), [this] { _charger(false); }));
    v->addWidget(barre);
    // Holds the waiting indicator and the current tab side by side. Hidden widgets take no room in
    // a Qt layout, so whichever is visible fills the area.
    corps_ = new QVBoxLayout();
    v->addLayout(corps_, 1);
    indicateur_ = new QWidget(this);
    auto* iv = new QVBoxLayout(indicateur_);
    iv->addStretch(1);
    iv->addWidget(new Indicateur(36, {}, indicateur_), 0, Qt::AlignHCenter);
    iv->addStretch(1);
    corps_->addWidget(indicateur_, 1);
}

QString InventaireScreen::origineProposee() const {
    // Proposes the shop unless it already has an inventory in progress, in which case the store is
    // the one to try. The creation dialog uses this as its initial choice.
    return occupation(inventaires_).boutique ? QStringLiteral("magasin") : QStringLiteral("boutique");
}

// Reloads the data and rebuilds the tab. A non-silent load, used at start and by the refresh
// button, removes the tab and shows the indicator. A silent one, used after a change, leaves the
// old cards visible until the result arrives, so the page does not flash.
void InventaireScreen::_charger(bool silent) {
    if (!silent) {
        chargement_ = true;
        if (tab_) {
            tab_->hide();
            // Deletion waits for the event loop, so a handler still running in the tab can finish.
            // The pointer is cleared at once so that afficherTab does not handle the same tab a
            // second time.
            tab_->deleteLater();
            tab_ = nullptr;
        }
        indicateur_->show();
    }
    // Ends the load without a task, but with the same closing steps as the normal path: flag
    // lowered, counter advanced, tab built.
    if (!service_) {
        chargement_ = false;
        ++chargementsTermines_;
        afficherTab();
        return;
    }
    // The task gets its own copy of the service and does not reach into the screen while it runs;
    // the members are changed only in the result handler.
    StockService service = *service_;
    tache::lancer(
        this,
        [service]() mutable {
            Chargement c;
            c.donnees = service.getData();
            c.magasin = service.getMagasinActif();
            return c;
        },
        [this](tache::Issue<Chargement> r) {
            // The old lists are cleared before the result is examined, so a failed load gives an
            // empty tab rather than outdated cards. magasinActif_ likewise falls back to false.
            produits_.clear();
            inventaires_.clear();
            if (r.ok() && r->donnees) {
                produits_ = r->donnees->produits;
                inventaires_ = r->donnees->inventaires;
            }
            magasinActif_ = r.ok() && r->magasin;
            chargement_ = false;
            ++chargementsTermines_;
            afficherTab();
        });
}

// Puts a new tab in place of the old one using the screen's current members, so these must be
// filled first. The old tab is hidden before its delayed deletion, otherwise both would share the
// space for a moment.
void InventaireScreen::afficherTab() {
    indicateur_->hide();
    if (tab_) {
        tab_->hide();
        tab_->deleteLater();
    }
    ActionsInventaires a;
    // The callbacks capture the screen itself. That holds because the tab is created as its child
    // and is deleted with it.
    a.creer = [this] { _creerInventaire(); };
    a.saisir = [this](const StockInventaire& i) { _showSaisieInventaire(i); };
    a.cloturer = [this](const StockInventaire& i) { _cloturerInventaire(i); };
    a.annuler = [this](const StockInventaire& i) { _annulerInventaire(i); };
    a.exporter = [this](const Entree& e) { _exporterPdf(e); };
    tab_ = new InventairesTab(inventaires_, magasinActif_, a, this);
    corps_->addWidget(tab_, 1);
}

// Asks where to count and creates the inventory once the dialog closes with code 1. With no
// product loaded it stops at a message, without opening the dialog.
void InventaireScreen::_creerInventaire() {
    if (produits_.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Aucun produit en stock pour créer un inventaire"));
        return;
    }
    const Occupation o = occupation(inventaires_);
    // The choice is shared because the radio buttons write it and the closing handler reads it
    // after this function has returned; a local string would be gone by then.
    auto origine = std::make_shared<QString>(origineProposee());
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 400));
    d->setObjectName(QStringLiteral("nouvelInventaire"));
    d->definirTitre(icones::listeControle, QStringLiteral("Nouvel inventaire"));
    d->contenu()->addWidget(new QLabel(QStringLiteral("Créer un inventaire avec tous les produits actifs ?"), d));
    // Without an active store there is nothing to choose, and the proposed origin is used
    // unchanged.
    if (magasinActif_) {
        auto* legende = new QLabel(QStringLiteral("Stockage à inventorier"), d);
        apparence::texte(legende, 0, 700);
        d->contenu()->addWidget(legende);
        auto* groupe = new QButtonGroup(d);
        // A place that already has an inventory in progress cannot be picked, and the combined
        // choice needs both places free. With the shop busy and the store free, only "Magasin" is
        // enabled, and origineProposee has already preselected it.
        const struct {
            const char* libelle;
            const char* valeur;
            bool libre;
        } choix[] = {{"Boutique", "boutique", !o.boutique},
                     {"Magasin", "magasin", !o.magasin},
                     {"Boutique + Magasin", "combine", !o.boutique && !o.magasin}};
        for (const auto& c : choix) {
            auto* r = new QRadioButton(QString::fromUtf8(c.libelle), d);
            r->setObjectName(QStringLiteral("origine_%1").arg(QString::fromLatin1(c.valeur)));
            r->setEnabled(c.libre);
            // Set before the signal is connected; nothing is lost, since origine already holds the
            // proposed value.
            r->setChecked(*origine == QLatin1String(c.valeur));
            groupe->addButton(r);
            const QString v = QString::fromLatin1(c.valeur);
            connect(r, &QRadioButton::toggled, d, [origine, v](bool b) {
                // Changing the choice fires toggled twice, for the button released and for the one
                // pressed. Only the pressed one may write, or the result would depend on the order
                // of the signals.
                if (b) *origine = v;
            });
            d->contenu()->addWidget(r);
        }
        QString remarque;
        if (o.boutique && o.magasin)
            remarque = QStringLiteral("Boutique et Magasin ont déjà un inventaire en cours.");
        else if (o.boutique || o.magasin)
            remarque = (o.boutique ? QStringLiteral("Boutique") : QStringLiteral("Magasin")) +
                       QStringLiteral(" a déjà un inventaire en cours.");
        if (!remarque.isEmpty()) {
            auto* r = new QLabel(remarque, d);
            r->setObjectName(QStringLiteral("remarqueOrigine"));
            apparence::ton(r, apparence::Ton::avertissement);
            d->contenu()->addWidget(r);
        }
    }
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.variante = "texte"}, d);
    auto* creer = miseenpage::bouton(QStringLiteral("Créer"), {.nom = "creerInventaire", .variante = "rempli"}, d);
    d->ajouterAction(annuler);
    d->ajouterAction(creer);
    QPointer<DialogueSuperpose> garde(d);
    connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(0);
    });
    connect(creer, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(1);
    });
    // The creation hangs on the closing code: "Créer" closes with 1, "Annuler" with 0, and a code
    // other than 1 creates nothing. The origin is read at this point, so it reflects the last
    // radio button chosen.
    connect(d, &DialogueSuperpose::ferme, this, [this, origine](int r) {
        if (r != 1 || !service_) return;
        StockService service = *service_;
        tache::lancer(
            this, [service, o = *origine]() mutable { return service.creerInventaire(o); },
            [this](tache::Issue<qint64> r) {
                // A failure reports and returns without reloading, so the page stays as it was.
                // The cast to void lets the handler return from the same statement, whatever the
                // message call yields.
                if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("Erreur lors de la création")));
                _charger(true);
                BarreMessage::succes(this, QStringLiteral("Inventaire créé — saisissez les quantités comptées"));
            });
    });
    d->ouvrir();
}

// Opens the counting form for one inventory, or for both halves of a group. The card hands over a
// single inventory, so the other half is searched for in inventaires_, as last loaded.
void InventaireScreen::_showSaisieInventaire(const StockInventaire& inv) {
    std::optional<StockInventaire> partenaire;
    // The group must be tested first: two inventories without a group would compare equal and be
    // joined by mistake. The id test keeps inv from being its own partner.
    if (inv.groupeId)
        for (const StockInventaire& i : inventaires_)
            if (i.groupeId == inv.groupeId && i.id != inv.id) {
                partenaire = i;
                break;
            }
    // Puts a pair in shop, store order whichever half was clicked: if inv is the store half, the
    // two are swapped. Without a partner inv stays in this variable even when it comes from the
    // store, and magasin remains empty.
    StockInventaire boutique = inv;
    std::optional<StockInventaire> magasin;
    if (partenaire) {
        if (inv.origineStock == QLatin1String("magasin")) {
            boutique = *partenaire;
            magasin = inv;
        } else {
            magasin = *partenaire;
        }
    }
    // A pair gets a wider dialog, 760 against 600, since the form then receives two inventories.
    const int voulue = magasin ? 760 : 600;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, voulue));
    d->setObjectName(QStringLiteral("saisieInventaire"));
    // The reload is tied to the callback passed to the form below, so closing the dialog by
    // another route would leave the cards with their old counts.
    d->definirFermableDehors(false);
    QPointer<DialogueSuperpose> garde(d);
    QPointer<InventaireScreen> ecran(this);
    std::optional<StockService> service = service_;
    // Saves a single line and passes the resulting quantity to fini, or an empty value when there
    // is no service. No message is shown here, so reacting to the result is left to the form. The
    // task is attached to the dialog rather than the screen, since its answer concerns only the
    // form.
    auto enregistrer = [service, d](qint64 ligne, Quantite q,
                                    std::function<void(std::optional<Quantite>)> fini) mutable {
        if (!service) return fini(std::nullopt);
        StockService s = *service;
        tache::lancer(
            d, [s, ligne, q]() mutable { return s.majLigneInventaire(ligne, q); },
            [fini](tache::Issue<Quantite> r) { fini(r.valeur); });
    };
    auto* s = new SaisieInventaire(
        boutique, magasin, enregistrer,
        [garde, ecran] {
            // Dialog and screen are each checked, because either may have been destroyed by the
            // time the form calls back. The silent reload brings the new counts to the cards.
            if (garde) garde->fermer(0);
            if (ecran) ecran->_charger(true);
        },
        d);
    // Follows the window height less 96 pixels, kept between 320 and 640: a 600 pixel window gives
    // 504, an 800 pixel one is capped at 640, and a 400 pixel one is raised to 320.
    s->setFixedHeight(std::min(640, std::max(320, window()->height() - 96)));
    d->contenu()->addWidget(s);
    d->ouvrir();
}

void InventaireScreen::_cloturerInventaire(const StockInventaire& inv) {
    const int n = inv.nbLignesSaisies();
    // The suffix fills both %2 places, so 1 gives "1 article saisi" and 3 gives "3 articles
    // saisis".
    const QString s = n > 1 ? QStringLiteral("s") : QString();
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("cloturerInventaireDialogue"));
    d->definirTitre(icones::cadenas, QStringLiteral("Clôturer l'inventaire ?"));
    auto* texte =
        new QLabel(QStringLiteral("%1 article%2 saisi%2.\nLes écarts seront appliqués au stock.").arg(n).arg(s), d);
    texte->setObjectName(QStringLiteral("texteCloture"));
    d->contenu()->addWidget(texte);
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.variante = "texte"}, d);
    auto* cloturer =
        miseenpage::bouton(QStringLiteral("Clôturer"), {.nom = "confirmerCloture", .variante = "rempli"}, d);
    d->ajouterAction(annuler);
    d->ajouterAction(cloturer);
    QPointer<DialogueSuperpose> garde(d);
    connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(0);
    });
    // The id is copied because inv is a reference that may not outlast this call. Unlike creation,
    // the work starts from the button's click and not from the dialog's closing signal, so
    // cancelling needs no code to be checked.
    connect(cloturer, &QPushButton::clicked, this, [this, garde, id = inv.id] {
        if (garde) garde->fermer(1);
        if (!service_) return;
        StockService service = *service_;
        tache::lancer(
            this, [service, id]() mutable { return service.cloturerInventaire(id); },
            [this](tache::Issue<std::monostate> r) {
                if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("Erreur lors de la clôture")));
                // Reloaded only after success, so that the closed inventory leaves the cards in
                // progress and joins the history.
                _charger(true);
                BarreMessage::succes(this, QStringLiteral("Inventaire clôturé — stock mis à jour"));
            });
    });
    d->ouvrir();
}

void InventaireScreen::_annulerInventaire(const StockInventaire& inv) {
    confirmer(this,
              {QStringLiteral("Annuler l'inventaire ?"),
               QStringLiteral("L'inventaire sera supprimé définitivement.\nAucune modification de stock ne sera "
                              "appliquée."),
               QStringLiteral("Annuler l'inventaire"), QStringLiteral("Non")},
              [this, id = inv.id](bool oui) {
                  // Does nothing on a refusal or without a service. The service is copied at this
                  // point, as for the other writes, so the task does not depend on the screen's
                  // member.
                  if (!oui || !service_) return;
                  StockService service = *service_;
                  tache::lancer(
                      this, [service, id]() mutable { return service.annulerInventaire(id); },
                      [this](tache::Issue<std::monostate> r) {
                          if (!r.ok())
                              return void(BarreMessage::echec(this, r, QStringLiteral("Erreur lors de l'annulation")));
                          _charger(true);
                          BarreMessage::succes(this, QStringLiteral("Inventaire annulé"));
                      });
              })
        ->setObjectName(QStringLiteral("annulerInventaireDialogue"));
}

// Builds the PDF in a task and saves it in the result handler, where the screen can act as parent
// for the save. The entry is copied into the task, so a reload meanwhile does not affect the
// document.
void InventaireScreen::_exporterPdf(const Entree& e) {
    DatabaseService* db = db_;
    tache::lancer(
        this,
        [db, e]() -> std::pair<QByteArray, QString> {
            // Without a database the document is built with a default configuration instead of
            // failing.
            const ConfigCave config = db ? ParametresLecture(*db).getConfig() : ConfigCave();
            const auto nom = nomFichier(e.b);
            // The file name is settled before the document is built: if none can be derived from
            // the inventory, the exception ends the task and no PDF is produced.
            if (!nom) throw ErreurMetier(QStringLiteral("date de début illisible"));
            return {e.combine() ? _construireInventairePdfCombine(e.b, *e.m, config)
                                : _construireInventairePdf(e.b, config),
                    *nom};
        },
        [this](tache::Issue<std::pair<QByteArray, QString>> r) {
            // A plugin set in impression_ takes precedence over the registered one; p may still be
            // null, which leads to the error message below.
            tolvane::PdfPrintingPlugin* p = impression_ ? impression_ : plugins::obtenir<tolvane::PdfPrintingPlugin>();
            QString erreur;
            // A save that returns false but leaves erreur empty ends quietly, as it is not counted
            // as a failure. The message appears when the task failed, when there is no plugin, or
            // when the save returned false with an error text.
            if (r.ok() && p && (p->savePdf(this, r->first, r->second, &erreur) || erreur.isEmpty())) return;
            BarreMessage::erreur(this, QStringLiteral("Erreur lors de la génération du PDF"));
        });
}
