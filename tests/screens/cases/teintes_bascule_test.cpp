// The pieces that paint with a theme's colours (pictograms of labels, section headers, pills, a dialog's
// title, the till's tiles and basket rows, switches, chips, title strips, state marks of cards and rows,
// a colour written into rich text) follow a theme switch: built in
// the light theme then switched to dark, each is exactly the piece built in dark. A colour fixed when the
// piece was built would keep the light shade.

#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/interrupteur.h"
#include "main/tolvane_app.h"
#include "screens/aide/composants_aide.h"
#include "screens/clients/lignes_liste.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/shared/widgets/composants_impression.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/statistiques/composants_stats.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/vente_delegues.h"
#include "screens/vente/vente_etat.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case's builder fills an empty window through its layout, or directly on the window. The
// fixture's one test calls rendu twice for each entry of kCas, each time with a new window, and
// compares the two images pixel by pixel. A builder therefore runs twice in one test and must give
// the same content both times: fixed texts, fixed clock, nothing carried over from the first run.
struct CasTeinte {
    const char* nom;
    std::function<void(QWidget* fenetre, QVBoxLayout* v)> construire;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasTeinte. Without it a failure would print the parameter's raw bytes instead of the case's
// name.
void PrintTo(const CasTeinte& c, std::ostream* os) { *os << c.nom; }

// Price and quantities go in as whole units, and fields not set here keep their defaults. Stock
// may be zero or negative: boisson(3, "Heineken 33cl", 600, -2, 0, 4) gives a stock of -2, no
// crate size and 4 set aside.
StockProduit boisson(qint64 id, const char* nom, int64_t prix, int stock, int casier, int reserve = 0) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.pvStandard = Montant::unites(prix);
    p.stockActuel = Quantite::entiere(stock);
    p.qteParCasier = Quantite::entiere(casier);
    p.stockReserve = Quantite::entiere(reserve);
    return p;
}

// The unit price is the product's standard one whether or not the line is a crate: the basket's
// first row is quantity 1 at 500 with venteEnLot true. The line holds its own copy of the product,
// so a temporary can be passed.
LigneVente ligne(const StockProduit& p, int quantite, bool lot) {
    LigneVente l;
    l.produit = p;
    l.quantite = Quantite::entiere(quantite);
    l.prixUnitaire = p.pvStandard;
    l.venteEnLot = lot;
    return l;
}

const CasTeinte kCas[] = {
    {"fichier_sauvegarde",
     [](QWidget* f, QVBoxLayout* v) {
         // The two tiles take opposite arguments: this one has the first two callbacks and an
         // empty third, the next has its first flag true and only the third callback.
         v->addWidget(new donnees::FichierTile(
             QFileInfo(QStringLiteral("/nulle/part/sauvegarde_auto.sql")), false, false, [] {}, [] {}, {}, f));
         v->addWidget(new donnees::FichierTile(
             QFileInfo(QStringLiteral("/nulle/part/manuelle.sql")), true, false, {}, {}, [] {}, f));
     }},
    {"banniere_serveur", [](QWidget* f, QVBoxLayout* v) { v->addWidget(new donnees::BanniereServeurRequis(f)); }},
    {"carte_statistique",
     [](QWidget* f, QVBoxLayout* v) {
         v->addWidget(stats::_KpiCard(QStringLiteral("CA Période"), QStringLiteral("125 000 FCFA"), icones::graphique,
                                      stats::Accent::vert, std::nullopt, f));
     }},
    {"section_et_pastille",
     [](QWidget* f, QVBoxLayout* v) {
         auto* s = new SectionCard(QStringLiteral("Remises sur vente"), icones::etiquette, RoleCouleur::primaire, f);
         // Nothing is added inside the card here, so the minimum height is what gives it a body
         // under its header.
         s->setMinimumHeight(90);
         v->addWidget(s);
         v->addWidget(new StatPill(QStringLiteral("3 actifs"), icones::coche, RoleCouleur::vert, f));
     }},
    // The till's tiles: in stock, sold out, short with some set aside, and one in the basket.
    {"tuiles_de_la_caisse",
     [](QWidget* f, QVBoxLayout* v) {
         // Static, so both renders read the same time, 2 March 2026 at 10:00, and the clock
         // outlives the state built on it, which goes with its window.
         static const HorlogeFixe horloge(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
         auto* etat = new VenteEtat(nullptr, nullptr, nullptr, horloge, f);
         // The state is given three null pointers, so the case lowers the loading flag and
         // supplies the products by hand.
         etat->_donnees()._chargement = false;
         const QList<StockProduit> produits{boisson(1, "Castel 65cl", 500, 60, 24), boisson(2, "Flag 33cl", 400, 0, 6),
                                            boisson(3, "Heineken 33cl", 600, -2, 0, 4)};
         etat->_definirProduits(produits);
         // Two units of the first product, whose stock is 60, so one tile is drawn for a product
         // already in the basket.
         etat->_panier()->ajouter(ligne(produits.first(), 2, false));
         auto* grille = new GrilleProduits(etat, f);
         grille->setFixedHeight(130);
         v->addWidget(grille);
     }},
    // The basket's rows, alternating, with a crate line's badge.
    {"lignes_du_panier",
     [](QWidget* f, QVBoxLayout* v) {
         auto* modele = new PanierModel(f);
         modele->ajouter(ligne(boisson(1, "Castel 65cl", 500, 60, 24), 1, true));
         modele->ajouter(ligne(boisson(2, "Flag 33cl", 400, 10, 6), 3, false));
         modele->ajouter(ligne(boisson(3, "Heineken 33cl", 600, 20, 0), 1, false));
         auto* table = new QTableView(f);
         table->setModel(modele);
         table->setItemDelegate(new PanierDelegue(table));
         table->setAlternatingRowColors(true);
         table->verticalHeader()->hide();
         table->setFixedHeight(170);
         v->addWidget(table);
     }},
    {"interrupteurs",
     [](QWidget* f, QVBoxLayout* v) {
         // Created without a parent: addLayout below hands it to the window's layout, which then
         // owns it. The switches already belong to the window.
         auto* h = new QHBoxLayout;
         for (bool oui : {true, false}) {
             auto* i = new Interrupteur(f);
             i->setChecked(oui);
             h->addWidget(i);
         }
         h->addStretch(1);
         v->addLayout(h);
     }},
    {"puces_et_bandeau",
     [](QWidget* f, QVBoxLayout* v) {
         auto* h = new QHBoxLayout;
         for (bool choisie : {true, false}) {
             auto* c = new FiltreChip(RoleCouleur::encre, f);
             c->definir(QStringLiteral("Ruptures (3)"), choisie);
             h->addWidget(c);
         }
         h->addStretch(1);
         v->addLayout(h);
         v->addWidget(new TitreBarAide(icones::livre, QStringLiteral("Manuel d'utilisation"), RoleCouleur::ardoise, f));
     }},
    // A print job's card in each state: its mark is a label's pictogram.
    {"cartes_de_file",
     [](QWidget* f, QVBoxLayout* v) {
         for (RoleCouleur etat : {RoleCouleur::succes, RoleCouleur::erreur, RoleCouleur::avertissement}) {
             impressionecrans::ContenuCarte c;
             // Only success takes the tick; the error and warning cards share one pictogram and
             // differ by their colour alone.
             c.statut = etat == RoleCouleur::succes ? icones::coche : icones::erreur;
             c.couleurStatut = etat;
             c.titre = QStringLiteral("Ticket de caisse");
             c.sousTitre = QStringLiteral("Vente n° 12");
             QToolButton* imprimer = nullptr;
             // The pointer is an output of creerCarte; the button it may receive is not used here,
             // since only the drawing counts.
             v->addWidget(impressionecrans::creerCarte(c, f, &imprimer));
         }
     }},
    // A client's purchases and payments: a paid line, one still owed, a payment.
    {"lignes_de_fiche",
     [](QWidget* f, QVBoxLayout* v) {
         auto* modele = new LignesListeModel(f);
         // The first and third rows leave the amount empty, while the second shows 1 500 FCFA in
         // the error colour. The third also colours its title, so titles are drawn in two roles.
         modele->definir({{icones::coche,
                           RoleCouleur::succes,
                           QStringLiteral("Achat du 3 mars"),
                           RoleCouleur::texte,
                           QStringLiteral("2 articles"),
                           {},
                           RoleCouleur::texte},
                          {icones::attente, RoleCouleur::erreur, QStringLiteral("Achat du 5 mars"), RoleCouleur::texte,
                           QStringLiteral("1 article"), QStringLiteral("1 500 FCFA"), RoleCouleur::erreur},
                          {icones::portefeuille,
                           RoleCouleur::succes,
                           QStringLiteral("Versement"),
                           RoleCouleur::succes,
                           QStringLiteral("Espèces"),
                           {},
                           RoleCouleur::texte}});
         auto* liste = new QListView(f);
         liste->setModel(modele);
         liste->setItemDelegate(new LignesListeDelegue(liste));
         liste->setFixedHeight(200);
         v->addWidget(liste);
     }},
    // Written twice, as a screen does at each new selection: the switch writes the last text again.
    {"texte_riche",
     [](QWidget* f, QVBoxLayout* v) {
         auto* l = new QLabel(f);
         for (const char* montant : {"3 000", "12 500"})
             apparence::aChaqueTheme(l, [l, montant] {
                 // The colour's name is written into the HTML, where a palette change cannot reach
                 // it, so the text itself has to be set again. Capturing montant as a bare pointer
                 // holds because it points to a string literal, still there when the switch runs
                 // this after the loop.
                 l->setText(QStringLiteral("Ardoise : <b style=\"color:%1\">%2 FCFA</b>")
                                .arg(AppTheme::couleur(RoleCouleur::erreur).name(), QLatin1String(montant)));
             });
         v->addWidget(l);
     }},
    {"formulaire_produit", [](QWidget* f, QVBoxLayout* v) { v->addWidget(new NouveauProduitScreen({}, f)); }},
    {"titre_de_dialogue",
     [](QWidget* f, QVBoxLayout*) {
         // The dialogue is built on the window and not put in the layout. It is opened while the
         // window is still hidden, as rendu shows the window only once the builder has returned.
         auto* d = new DialogueSuperpose(f, 360);
         d->definirTitre(icones::coche, QStringLiteral("Import terminé"), RoleCouleur::succes);
         d->contenu()->addWidget(new QLabel(QStringLiteral("12 clients importés"), d->carte()));
         d->ouvrir();
     }},
};

class TeinteSuitLeTheme : public ::testing::TestWithParam<CasTeinte> {};

// With basculer false the piece is built and grabbed in dark. With true it is built in light,
// shown, then switched to dark before the grab, so both images end in the same theme.
QImage rendu(const CasTeinte& c, bool basculer) {
    // Declared before the window, so the window and its pieces are destroyed while this object
    // still stands.
    testsupport::ThemeApplique theme(!basculer);
    QWidget fenetre;
    fenetre.resize(520, 320);
    auto* v = new QVBoxLayout(&fenetre);
    c.construire(&fenetre, v);
    v->addStretch(1);
    fenetre.show();
    // The piece settles in the light theme before the switch; otherwise it could be painted for
    // the first time in dark, and a colour fixed at the first paint would go unnoticed.
    testsupport::attendreRepos();
    if (basculer) {
        TolvaneApp::appliquerTheme(true);
        testsupport::attendreRepos();
    }
    // One common format without alpha, so that the comparison bears on the visible colours only.
    return fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Equality is exact: a single pixel of another shade fails the case. The images are written out
// only when they differ, under the case's name, to show which part kept its colour.
TEST_P(TeinteSuitLeTheme, BasculeeCommeConstruiteEnSombre) {
    const QImage direct = rendu(GetParam(), false);
    const QImage bascule = rendu(GetParam(), true);
    if (bascule != direct) {
        testsupport::capturer(direct, QStringLiteral("teinte_directe_") + QLatin1String(GetParam().nom));
        testsupport::capturer(bascule, QStringLiteral("teinte_basculee_") + QLatin1String(GetParam().nom));
    }
    EXPECT_TRUE(bascule == direct);
}

// GoogleTest accepts only letters, digits and underscores in these names, and no duplicates, so a
// new entry in kCas needs its own nom in that form.
INSTANTIATE_TEST_SUITE_P(Pieces, TeinteSuitLeTheme, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasTeinte>& i) { return std::string(i.param.nom); });

}  // namespace
