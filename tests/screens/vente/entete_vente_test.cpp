// The till's header without the server: its three forms by width, what each setting shows or hides,
// the side actions behind their rights, the new credit note's amount, and the products-of-the-day
// dialog's selection, search and arrows.

#include "etat_vente_fixture.h"
#include "faux_session.h"
#include "core/widgets/pages_partagees.h"
#include "screens/dashboard/module_routes.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/shared/formats_vente.h"
#include "screens/vente/actions_vente.h"
#include "screens/vente/dialog_produits_du_jour.h"
#include "screens/vente/entete_vente.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <ostream>

namespace venteetat {
namespace {

// Puts a real header over a real state, with only the session and the devices faked. The header,
// the actions and the state share data through bare pointers, so the fixture fixes the order in
// which they are built and destroyed. Tests change the state's data directly, then call
// rafraichir() on the header and read what its widgets show.
class EnteteFixture : public EtatVente {
protected:
    void SetUp() override {
        EtatVente::SetUp();
        // Connected before the state is built over it, so that the state finds a user with rights
        // from the start.
        session.connecterComme(QStringLiteral("caissier"));
        // The state reads the session's rights; the fixture's state has none, so make one over it.
        etat = std::make_unique<VenteEtat>(nullptr, &session, periph, horloge);
        // The state built by the base fixture has just been destroyed, and its catalogue, shop
        // name and message connections with it. The loading flag must be lowered again on this
        // one, and a test that wants messages must connect to them itself.
        etat->_donnees()._chargement = false;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1280, 800);
        // The router's openings, as the till gets them, over a database never connected (no credentials).
        db.init(std::nullopt);
        sv.db = &db;
        sv.session = &session;
        actions = new ActionsVente(etat.get(), fenetre.get(), ouverturesCaisse(sv));
        entete = new EnteteVente(etat.get(), actions, false, fenetre.get());
    }
    // The window goes first, while the state its header and actions point to is still alive. The
    // base then drops the state before the members of this class are destroyed, since the state
    // holds the address of session.
    void TearDown() override {
        fenetre.reset();
        EtatVente::TearDown();
    }
    // Call it once the window is shown: Qt holds back the resize event of a hidden widget until it
    // appears, so the form would not follow the new width yet.
    void largeur(int w) {
        entete->resize(w, 300);
        QApplication::processEvents();
    }
    // Asks whether the widget would be seen if the window were, so a hidden parent between the two
    // counts as hidden, while the state of the window itself does not matter.
    bool montre(QWidget* w) const { return w->isVisibleTo(fenetre.get()); }

    FauxSession session;
    DatabaseService db;
    ServicesDeTest sv;
    std::unique_ptr<QWidget> fenetre;
    ActionsVente* actions = nullptr;
    EnteteVente* entete = nullptr;
};

TEST_F(EnteteFixture, TroisFormesSelonLaLargeur) {
    fenetre->show();
    // Both thresholds belong to the wider form: 900 is still large and 899 medium, 600 still
    // medium and 599 narrow. The last case jumps from 599 to 1000 on the same header, which checks
    // that the narrow form can be left again.
    const std::pair<int, EnteteVente::Forme> cas[] = {
        {1200, EnteteVente::Forme::large},  {900, EnteteVente::Forme::large},   {899, EnteteVente::Forme::moyenne},
        {600, EnteteVente::Forme::moyenne}, {599, EnteteVente::Forme::etroite}, {1000, EnteteVente::Forme::large}};
    for (auto [w, f] : cas) {
        largeur(w);
        EXPECT_EQ(entete->forme(), f) << w;
    }
    // Labels of each form.
    largeur(1000);
    EXPECT_EQ(entete->boutons().consigner->text(), QStringLiteral("Consigner"));
    EXPECT_EQ(entete->boutons().listeAvoirs->text(), QStringLiteral("Liste Avoirs"));
    // Only the medium form shortens these labels. The narrow one goes back to the full
    // "Consigner", so the text can't be taken to shrink steadily with the width.
    largeur(700);
    EXPECT_EQ(entete->boutons().consigner->text(), QStringLiteral("Consig."));
    EXPECT_EQ(entete->boutons().deconsigner->text(), QStringLiteral("Déconsig."));
    EXPECT_EQ(entete->boutons().echanger->text(), QStringLiteral("Échang."));
    largeur(500);
    EXPECT_EQ(entete->boutons().listeAvoirs->text(), QStringLiteral("Avoirs Monnaie"));
    EXPECT_EQ(entete->boutons().consigner->text(), QStringLiteral("Consigner"));
}

// The extra width of a wide screen reaches the barcode block and the client search the same way,
// whether the band learns it before its first arrangement or once arranged.
TEST_F(EnteteFixture, LeSurplusDeLargeurDonneLesMemesLargeursAvantOuApresLaDisposition) {
    fenetre->show();
    // This header gets its surplus before it is shown or sized, the fixture's one after being laid
    // out at 1450. A child created under a window already on screen stays hidden until its own
    // show().
    auto* avant = new EnteteVente(etat.get(), actions, false, fenetre.get());
    avant->definirSurplus(300);
    avant->show();
    avant->resize(1450, 300);
    largeur(1450);
    entete->definirSurplus(300);
    QApplication::processEvents();
    for (EnteteVente* e : {avant, entete}) {
        EXPECT_EQ(e->forme(), EnteteVente::Forme::large);
        // Minimum and maximum are equal, so the block has a fixed width. With 300 of surplus it is
        // 350 and with 50, further down, 225: both fit 200 plus half the surplus.
        EXPECT_EQ(e->blocCodeBarre()->minimumWidth(), 350);
        EXPECT_EQ(e->blocCodeBarre()->maximumWidth(), 350);
        EXPECT_EQ(e->champRechercheClient()->maximumWidth(), 470);
    }
    // Narrower, the block gives its share back.
    largeur(1200);
    // The second call replaces the first surplus instead of adding to it; otherwise the block
    // would grow past 350 here.
    entete->definirSurplus(50);
    EXPECT_EQ(entete->blocCodeBarre()->maximumWidth(), 225);
}

TEST_F(EnteteFixture, LaFormeEtroiteGardeLesActionsDerrierePlusDOptions) {
    fenetre->show();
    largeur(500);
    EXPECT_TRUE(montre(entete->lienPlusOptions()));
    EXPECT_FALSE(montre(entete->boutons().nouvelAvoir));
    EXPECT_FALSE(montre(entete->champNomClient()));
    // A credit sale always shows where to choose the client.
    etat->definirModePaiement(QStringLiteral("credit"));
    entete->rafraichir();
    EXPECT_TRUE(montre(entete->champNomClient()));
    EXPECT_FALSE(montre(entete->boutons().nouvelAvoir));
    // Back to cash before the options are opened, so that the client field seen below is due to
    // the options and no longer to the credit sale.
    etat->definirModePaiement(QStringLiteral("cash"));
    entete->lienPlusOptions()->click();
    entete->rafraichir();
    EXPECT_TRUE(etat->_donnees()._plusOptions);
    for (QPushButton* b : {entete->boutons().nouvelAvoir, entete->boutons().listeAvoirs, entete->boutons().consigner,
                           entete->boutons().deconsigner, entete->boutons().echanger})
        EXPECT_TRUE(montre(b)) << b->text().toStdString();
    EXPECT_TRUE(montre(entete->champNomClient()));
    // Wider again, the options flag stays as the cashier left it.
    largeur(1000);
    EXPECT_TRUE(etat->_donnees()._plusOptions);
    EXPECT_FALSE(montre(entete->lienPlusOptions()));
}

// One shop setting and sale mode, with the expected answer in offert. The box is offered when
// activee is true and either visiblePour is "tous" or the sale is not in standard mode.
struct CasLot {
    const char* nom;
    bool activee;
    const char* visiblePour;
    bool standard;
    bool offert;
};
// Found by GoogleTest through the argument's type; without it a failure would print the struct as
// raw bytes.
void PrintTo(const CasLot& c, std::ostream* os) { *os << c.nom; }

// Takes WithParamInterface and not TestWithParam, because the fixture already descends from
// ::testing::Test and a second copy of that base would be ambiguous.
class CaseVenteEnLot : public EnteteFixture, public ::testing::WithParamInterface<CasLot> {};

TEST_P(CaseVenteEnLot, OffertSelonLaBoutiqueEtLeMode) {
    const CasLot& c = GetParam();
    fenetre->show();
    etat->_donnees()._venteLotActivee = c.activee;
    etat->_donnees()._venteLotVisiblePour = QString::fromLatin1(c.visiblePour);
    etat->_donnees()._modeStandard = c.standard;
    for (int w : {1000, 700, 500}) {
        largeur(w);
        // The narrow form keeps the box behind the options. The call is a toggle, hence the test
        // of the flag first: a blind call would close options that are already open.
        if (w == 500 && !etat->_donnees()._plusOptions) etat->basculerPlusOptions();
        entete->rafraichir();
        EXPECT_EQ(montre(entete->caseVenteEnLot()), c.offert) << w;
    }
}

// The disabled case uses "tous" outside standard mode, where the box would otherwise be offered,
// so only activee can explain the refusal. The lambda turns nom into the test's name, so each nom
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cas, CaseVenteEnLot,
                         ::testing::Values(CasLot{"TousStandard", true, "tous", true, true},
                                           CasLot{"TousCompte", true, "tous", false, true},
                                           CasLot{"CompteSeulementStandard", true, "compte", true, false},
                                           CasLot{"CompteSeulementCompte", true, "compte", false, true},
                                           CasLot{"DesactiveeJamais", false, "tous", false, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EnteteFixture, SansCodeBarreNiChampNiLibelle) {
    fenetre->show();
    // Options open from the start, so that at 500 a hidden block can be put down to
    // _codeBarreActif alone.
    etat->_donnees()._plusOptions = true;
    for (bool actif : {true, false}) {
        etat->_donnees()._codeBarreActif = actif;
        for (int w : {1000, 700, 500}) {
            largeur(w);
            entete->rafraichir();
            EXPECT_EQ(montre(entete->blocCodeBarre()), actif) << w;
        }
    }
}

TEST_F(EnteteFixture, LesActionsSuiventLesDroitsDesEcransQuEllesOuvrent) {
    fenetre->show();
    largeur(1000);
    // The cashier's role holds them.
    for (QPushButton* b : {entete->boutons().nouvelAvoir, entete->boutons().listeAvoirs, entete->boutons().consigner,
                           entete->boutons().deconsigner, entete->boutons().echanger, entete->boutonCaisse()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // Without the credit-note, drink-credit and cashing-in rights, the buttons are refused and so are
    // the operations themselves.
    session.connecterComme(QStringLiteral("caissier"), {1, 101});
    entete->rafraichir();
    for (QPushButton* b : {entete->boutons().nouvelAvoir, entete->boutons().listeAvoirs, entete->boutons().consigner,
                           entete->boutons().deconsigner, entete->boutons().echanger, entete->boutonCaisse()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    QStringList messages;
    QObject::connect(etat.get(), &VenteEtat::message, [&messages](const QString& t) { messages << t; });
    // Called directly, as a click on a disabled button would do nothing and prove nothing about
    // the check inside the operation. Each of the two calls must leave one message and open
    // neither window nor dialog.
    actions->_nouvelAvoir();
    actions->_voirVentesEnAttente();
    EXPECT_TRUE(FenetreFlottante::ouvertes(fenetre.get()).isEmpty());
    EXPECT_TRUE(DialogueSuperpose::ouverts(fenetre.get()).isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Accès refusé")));
    // A third barrier, in the state itself. The amount of 500 is above zero, so the refusal comes
    // from the missing right and not from the amount.
    etat->creerAvoirManuel({}, Montant::unites(500), {}, {});
    EXPECT_EQ(messages.last(), QStringLiteral("Vous n'avez pas le droit de créer un avoir."));
}

// The till's other screens open in a window over it, built by their route with their own key.
TEST_F(EnteteFixture, LesAutresEcransDeLaCaisseSOuvrentDansUneFenetre) {
    fenetre->show();
    actions->_voirAvoirsMonnaie();
    auto f = FenetreFlottante::ouvertes(fenetre.get());
    // Fatal on purpose: f[0] below would read past an empty list if no window had opened.
    ASSERT_EQ(f.size(), 1);
    EXPECT_STREQ(f[0]->ecran()->metaObject()->className(), "AvoirsScreen");
    EXPECT_EQ(f[0]->ecran()->property("cle").toString(), QStringLiteral("flottant_1_12"));
    f[0]->findChild<QToolButton*>(QStringLiteral("fermerFlottante"))->click();
    EXPECT_TRUE(FenetreFlottante::ouvertes(fenetre.get()).isEmpty());
}

// "Caisse" opens the cashing-in screen over the till, which closes its window once a cashing is done.
TEST_F(EnteteFixture, LesVentesEnAttenteSOuvrentSurLaCaisseEtFermentLeurFenetre) {
    fenetre->show();
    actions->_voirVentesEnAttente();
    auto f = FenetreFlottante::ouvertes(fenetre.get());
    ASSERT_EQ(f.size(), 1);
    auto* e = qobject_cast<CaisseEncaissementScreen*>(f[0]->ecran());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->embedded());
    // The signal is emitted by hand because no cashing can be completed without a database. The
    // window must leave the list of open ones at once, with no wait for the event loop.
    Q_EMIT e->fermetureDemandee();
    EXPECT_TRUE(FenetreFlottante::ouvertes(fenetre.get()).isEmpty());
}

TEST_F(EnteteFixture, ServeursPresentsSeulsEtBoutonCaisseToujours) {
    fenetre->show();
    largeur(1000);
    entete->rafraichir();
    // No waiter account: only "Caisse".
    EXPECT_FALSE(montre(entete->choixServeur()));
    EXPECT_TRUE(montre(entete->boutonCaisse()));
    Utilisateur a, b;
    a.id = 11;
    a.prenom = QStringLiteral("Koffi");
    a.nom = QStringLiteral("Yao");
    b.id = 12;
    b.prenom = QStringLiteral("Ama");
    b.nom = QStringLiteral("Kone");
    etat->_donnees()._serveurs = {a, b};
    // Both waiters have an account but only id 12 is present, so the list holds the dash for "no
    // waiter" and "Ama Kone", without Koffi Yao.
    etat->_donnees()._serveursPresents = {12};
    entete->rafraichir();
    ASSERT_TRUE(montre(entete->choixServeur()));
    ASSERT_EQ(entete->choixServeur()->count(), 2);
    EXPECT_EQ(entete->choixServeur()->itemText(0), QStringLiteral("—"));
    EXPECT_EQ(entete->choixServeur()->itemText(1), QStringLiteral("Ama Kone"));
    EXPECT_TRUE(montre(entete->boutonPresence()));
    session.connecterComme(QStringLiteral("caissier"), {1, 101});
    entete->rafraichir();
    EXPECT_FALSE(montre(entete->boutonPresence()));
}

// An empty centimes means that the text must be refused; otherwise it is the amount in hundredths,
// so "1500" gives 150000.
struct CasMontant {
    const char* nom;
    const char* texte;
    std::optional<qint64> centimes;
};
void PrintTo(const CasMontant& c, std::ostream* os) { *os << c.nom; }
class MontantAvoir : public ::testing::TestWithParam<CasMontant> {};

TEST_P(MontantAvoir, SeulUnNombreAuDessusDeZero) {
    const auto r = vente::lireMontantAvoir(QString::fromUtf8(GetParam().texte));
    // The two outcomes are checked apart because an empty optional must not be dereferenced.
    if (!GetParam().centimes)
        EXPECT_FALSE(r);
    else
        EXPECT_EQ(r, Montant::centimes(*GetParam().centimes));
}

// Comma and point both separate decimals: "12,5" and "12.5" give 1250 hundredths. Spaces around
// the number are dropped but one inside it refuses the text, unlike Montant::lireSaisieCaisse,
// which reads "12 500" as 12500.
INSTANTIATE_TEST_SUITE_P(Cas, MontantAvoir,
                         ::testing::Values(CasMontant{"Vide", "", std::nullopt}, CasMontant{"Zero", "0", std::nullopt},
                                           CasMontant{"Negatif", "-500", std::nullopt},
                                           CasMontant{"PasUnNombre", "abc", std::nullopt},
                                           CasMontant{"EspaceDesMilliers", "1 500", std::nullopt},
                                           CasMontant{"Entier", "1500", 150000}, CasMontant{"Virgule", "12,5", 1250},
                                           CasMontant{"Point", "12.5", 1250},
                                           CasMontant{"EspacesAutour", " 700 ", 70000}),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---- Products of the day ----

QList<StockProduit> catalogueJour(int n) {
    QList<StockProduit> r;
    // Ids run from 1 to n, the stock is i % 5 and even ids are available today. Product 5
    // therefore has a stock of 0 and is not ticked at first, while product 4 has 4 and is.
    for (int i = 1; i <= n; ++i)
        r.append(produit({i,
                          QStringLiteral("Bière %1").arg(i, 2, 10, QChar(u'0')),
                          500,
                          double(i % 5),
                          0,
                          {},
                          false,
                          false,
                          {},
                          0,
                          i % 2 == 0}));
    // The first two names are replaced so that a search can tell them from the "Bière" rows; n
    // must be at least 2.
    r[0].nom = QStringLiteral("Castel Beer");
    r[1].nom = QStringLiteral("Flag Spéciale");
    return r;
}

TEST(ProduitsDuJour, SelectionRechercheEtCochesEnMasse) {
    ProduitsDuJourModel m(catalogueJour(6));
    // Ticked: those available today (even ids), all listed.
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.selection(), (QSet<qint64>{2, 4, 6}));
    EXPECT_EQ(m.index(0, ProduitsDuJourModel::coche).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // toggle() takes a row, not an id: row 0 is product 1, which gets ticked, and row 1 is product
    // 2, which loses its tick.
    m.toggle(0);
    m.toggle(1);
    EXPECT_EQ(m.selection(), (QSet<qint64>{1, 4, 6}));
    // "Tout décocher" with a search unticks only what is shown.
    m.definirRecherche(QStringLiteral("BIÈRE"));
    EXPECT_EQ(m.rowCount(), 4);
    m.toutDecocher();
    EXPECT_EQ(m.selection(), (QSet<qint64>{1}));
    m.definirRecherche(QString());
    m.toutCocher();
    EXPECT_EQ(m.selection(), (QSet<qint64>{1, 2, 3, 4, 5, 6}));
    // The search text counts as typed, spaces included.
    m.definirRecherche(QStringLiteral("l b"));
    EXPECT_EQ(m.rowCount(), 1);
    m.definirRecherche(QStringLiteral("   "));
    EXPECT_EQ(m.rowCount(), 6);
    // A stock of 0 or less in red.
    EXPECT_TRUE(m.index(4, ProduitsDuJourModel::stock).data(ProduitsDuJourModel::stockNegatifRole).toBool());
    EXPECT_FALSE(m.index(3, ProduitsDuJourModel::stock).data(ProduitsDuJourModel::stockNegatifRole).toBool());
}

TEST(ProduitsDuJour, LesFlechesSuiventLaLongueurDeLaListe) {
    QWidget fenetre;
    fenetre.resize(1000, 800);
    fenetre.show();
    auto* d = new DialogProduitsDuJour(&fenetre, catalogueJour(40));
    d->ouvrir();
    // The overflow is known only once the dialog has been laid out, hence the wait. Forty rows are
    // more than a window 800 high can show.
    ASSERT_TRUE(testsupport::attendre([d] { return d->debordement(); }));
    EXPECT_TRUE(d->flecheHaut()->isVisible());
    EXPECT_TRUE(d->flecheBas()->isVisible());
    // The up arrow at the top stays at the top.
    d->flecheHaut()->click();
    EXPECT_EQ(d->liste()->verticalScrollBar()->value(), 0);
    d->flecheBas()->click();
    // One press of the down arrow moves the list by 60. The value is waited for, as it need not be
    // reached when click() returns.
    ASSERT_TRUE(testsupport::attendre([d] { return d->liste()->verticalScrollBar()->value() == 60; }));
    // Leaves a single row, so nothing overflows any more and the arrows must go.
    d->champRecherche()->setText(QStringLiteral("Castel"));
    ASSERT_TRUE(testsupport::attendre([d] { return !d->debordement(); }));
    EXPECT_FALSE(d->flecheHaut()->isVisible());
    // A tap on a row toggles it; "Annuler" gives no result.
    int resultat = -1;
    QObject::connect(d, &CoucheModale::ferme, [&resultat](int r) { resultat = r; });
    d->fermer(0);
    EXPECT_EQ(resultat, 0);
}

// The client drop-down floats on the window: it is hidden with the header and goes when it goes.
TEST_F(EnteteFixture, LaListeDesClientsPartAvecLEntete) {
    Client awa;
    awa.id = 3;
    awa.nom = QStringLiteral("Awa");
    etat->_client().definirClients({awa});
    fenetre->show();
    largeur(1200);
    etat->changerMode(false);
    entete->rafraichir();
    QApplication::processEvents();
    auto* recherche = entete->findChild<QLineEdit*>(QStringLiteral("rechercheClient"));
    ASSERT_TRUE(recherche);
    ASSERT_TRUE(testsupport::attendre([&] { return recherche->isVisible(); }));
    // Used twice: the second opening, after hide() and show(), checks that the header can build
    // its list again once the first one is gone.
    auto ouvrir = [&] {
        QTest::mouseClick(recherche, Qt::LeftButton);
        return testsupport::attendre([&] { return entete->listeClients() && entete->listeClients()->isVisible(); });
    };
    ASSERT_TRUE(ouvrir());
    entete->hide();
    // The list is looked for under the window, since it is not a child of the header. It may go at
    // once or on a later turn of the event loop, so the wait runs only if it is still there.
    EXPECT_TRUE(fenetre->findChildren<QListWidget*>(QStringLiteral("listeClients")).isEmpty() ||
                testsupport::attendre(
                    [&] { return fenetre->findChildren<QListWidget*>(QStringLiteral("listeClients")).isEmpty(); }));
    entete->show();
    ASSERT_TRUE(ouvrir());
    // Deleting the header takes it out of its parent's children, so the window won't delete it
    // again in TearDown. As the list belongs to the window, the header has to remove it itself,
    // and here without any wait.
    delete entete;
    entete = nullptr;
    EXPECT_TRUE(fenetre->findChildren<QListWidget*>(QStringLiteral("listeClients")).isEmpty());
}

}  // namespace
}  // namespace venteetat
